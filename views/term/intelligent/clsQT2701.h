#pragma once
// The view of the pulse train output terminal (frequency and pulse output with ramps, modulo
// counting and an incremental-decoder mode), of the first generation: its language is the thread
// language when it is created, and its type caption is the node's Name attribute. It shows the
// feature register R32, the output pattern (bits 13 and 14), R34, the base frequencies R36/R37 and
// R38/R39 (32-bit values, low word first) and R40 to R44; R33 and R35 go back as read. Only the
// view's channel is ever written.
#include "views/term/base/TermViewBase.h"

class QComboBox;

namespace tvk::term {

class OptionGroup;

class clsQT2701 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT2701(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void optOpMode_Click(int index);

    OptionGroup* m_counter = nullptr;   // optFeature: bit 10, clear or set the counter
    OptionGroup* m_mode = nullptr;      // optOpMode: bits 13 and 14
    QComboBox* m_opModeCombo = nullptr; // OpModeCombo: the selected mode, never shown
};

} // namespace tvk::term
