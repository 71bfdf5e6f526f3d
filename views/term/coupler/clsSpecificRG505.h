#pragma once
// Coupler parameter view of the fieldbus box modules: the I/O profile of the box (default or
// vendor profile, by box type; R0..R4) and the production inhibit time (R5). 10 registers.
#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term::coupler {

class clsSpecificRG505 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificRG505(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    bool m_userChose = false;
    bool m_showing = false;
};

} // namespace tvk::term::coupler
