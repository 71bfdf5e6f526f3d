#pragma once
// Coupler parameter views of the CANopen couplers: the CAN bit rate for each position of the DIP
// switches 7 and 8. HV5880 (6 registers, R0..R3, with the automatic bit-rate detection in R5) and
// HV5850 (38 registers, R34..R37).
#include <array>

#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class CodeCombo;

class CanOpenViewBase : public CouplerViewBase {
    Q_OBJECT
protected:
    // firstCodeRegister: the register of DIP 7,8 = (0,0); the other three follow it.
    CanOpenViewBase(int presetCount, int firstCodeRegister, bool autoDetection, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;

private:
    void checkReg5_Click();

    int m_firstCode;
    bool m_auto;
    std::array<CodeCombo*, 4> m_rates{};
};

class clsSpecificHV5880 : public CanOpenViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV5880(QWidget* parent = nullptr) : CanOpenViewBase(6, 0, true, parent) {}
};

class clsSpecificHV5850 : public CanOpenViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV5850(QWidget* parent = nullptr) : CanOpenViewBase(38, 34, false, parent) {}
};

} // namespace tvk::term::coupler
