#pragma once
// The thermocouple view: nine feature bits of R32 and the element (or microvolt output) chosen by
// the code in bits 12 to 15.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT3952 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT3952(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_element = nullptr;
};

} // namespace tvk::term
