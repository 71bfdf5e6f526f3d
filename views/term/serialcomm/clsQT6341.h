#pragma once
// The view of the baud-rate terminal: the four-bit baud rate code of R32, 300 to 9600 baud.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT6341 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT6341(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_baud = nullptr;
};

} // namespace tvk::term
