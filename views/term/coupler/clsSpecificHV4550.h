#pragma once
// Coupler parameter view of the Interbus couplers: four operation-mode switches, the device
// diagnostic and, on the HV4580 only, the internal watchdog time.
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class clsSpecificHV4550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV4550(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
};

} // namespace tvk::term::coupler
