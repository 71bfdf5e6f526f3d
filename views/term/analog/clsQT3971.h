#pragma once
// The bridge input view: five feature bits of R32, the voltage-output switch held in bits 12 to 15
// of R32, and the gain code in the low byte of R38.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3971 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3971(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_gain = nullptr;
};

} // namespace tvk::term
