#pragma once
// Coupler parameter view of the Raylink coupler: four IIO interrupts, each switched on or off and
// pointing at byte.bit (R0..R3), and the watchdog time (R9, 0: off). 10 registers. Apply builds
// each interrupt register anew from what the view shows (0 for an interrupt that is off).
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class clsSpecificHV2550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV2550(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void checkTab100Reg9_Click();
    void chkEnableInterupts_Click(int index);
};

} // namespace tvk::term::coupler
