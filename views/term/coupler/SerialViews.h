#pragma once
// Coupler parameter views of the serial couplers: watchdog (R0), transmission mode RTU or ASCII
// (R1 bit 0), data format (R2), baud rate with its fixed flag (R3) and the end-of-frame times of
// the two modes (R4, R5). HV7950 picks the data format from a list, HV7970 from ten options, of
// which the 7-data-bit formats are offered only in ASCII mode.
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term {
class OptionGroup;
}

namespace tvk::term::coupler {

class CodeCombo;

class SerialViewBase : public CouplerViewBase {
    Q_OBJECT
protected:
    SerialViewBase(bool formatOptions, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;

private:
    void optModus_Click();
    bool ascii() const;

    bool m_formatOptions;
    QString m_prefix;   // "HV7950" or "HV7970" in the control names
    OptionGroup* m_mode = nullptr;
    CodeCombo* m_formatList = nullptr;
    OptionGroup* m_formatGroup = nullptr;
    CodeCombo* m_baud = nullptr;
};

class clsSpecificHV7950 : public SerialViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV7950(QWidget* parent = nullptr) : SerialViewBase(false, parent) {}
};

class clsSpecificHV7970 : public SerialViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV7970(QWidget* parent = nullptr) : SerialViewBase(true, parent) {}
};

} // namespace tvk::term::coupler
