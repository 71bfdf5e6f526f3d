#pragma once
// Coupler parameter view of the CAN coupler: bit rate, node class with guard time and life-time
// factor, and the cycle times of four timers (17 registers).
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class CodeCombo;

class clsSpecificHV5550 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV5550(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void comboHV5x50_Click(int index);
    void enableGuarding(bool enabled);
    CodeCombo* m_bitRate = nullptr;
    CodeCombo* m_nodeClass = nullptr;
};

} // namespace tvk::term::coupler
