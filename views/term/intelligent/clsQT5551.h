#pragma once
// The view of the SSI encoder terminal: five bits of R32, the SSI baud rate in the low byte of R33
// (codes 1 to 7) and the data length R34 in bits.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT5551 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT5551(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_baud = nullptr;
};

} // namespace tvk::term
