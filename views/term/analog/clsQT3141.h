#pragma once
// The measuring terminal view: four feature bits and the presentation code (bits 12 to 14) of
// R32, and the zero-compensation interval code in the low byte of R33.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3141 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3141(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_presentation = nullptr;
    OptionGroup* m_interval = nullptr;
};

} // namespace tvk::term
