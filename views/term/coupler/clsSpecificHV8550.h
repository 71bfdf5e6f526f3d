#pragma once
// Coupler parameter view of the HV8550 family: watchdog, response delay and start delay
// (registers 0 to 2 of table 100).
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class clsSpecificHV8550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV8550(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
};

} // namespace tvk::term::coupler
