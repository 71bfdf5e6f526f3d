#pragma once
// The page of the motor-starter type power terminal QT8551: R32 (directions, watchdog, single
// phase analysis, fast switch-off faults) and R33 to R53 (per-phase current and voltage limits,
// current difference, trip class, measuring time), all at channel 0 of the terminal. Apply writes
// them and, when the user agrees, sends the terminal its software reset and checks that it took it.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT8551 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT8551(QWidget* parent = nullptr);

    // The pause between opening the command register and the reset command, milliseconds.
    static constexpr int kResetPauseMs = 500;

protected:
    bool confirmApply() override;
    void writesAfterRegisters(int channel) override;
    void afterApply() override;

private:
    bool m_resetWanted = false;
    QString m_resetReport;
    bool m_resetFailed = false;
    bool m_resetUnknown = false;   // the reset's command or its read-back got no usable answer
    bool m_resetTried = false;     // the Transfer came to the reset (its bracket's registers were written)
};

} // namespace tvk::termhw
