#pragma once
// Coupler parameter views of the PROFIBUS couplers: the slave parameters with the DPV1 services
// (HV3580, 16 registers) and the operation mode with TSDR and diagnostic length (HV3550, 3
// registers).
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term {
class OptionGroup;
}

namespace tvk::term::coupler {

class clsSpecificHV3580 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV3580(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
};

class clsSpecificHV3550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV3550(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void followMode();
    OptionGroup* m_mode = nullptr;
};

} // namespace tvk::term::coupler
