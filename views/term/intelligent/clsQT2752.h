#pragma once
// The view of the PWM output terminals: three feature bits and the operating mode of R32, the
// period R35, the duty cycle R36 and the pulse duration R37 (in steps of 8 of the time unit). A
// device name ending in "0000" is the standard variant (times in µs), any other the fine variant
// (times in 0.25 µs, higher frequency ranges); the variant changes only the captions.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT2752 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT2752(QWidget* parent = nullptr);

    // True for a device name of the standard variant (its last four characters are "0000").
    static bool isStandardVariant(const QString& deviceName) { return deviceName.right(4) == QLatin1String("0000"); }

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_mode = nullptr;
};

} // namespace tvk::term
