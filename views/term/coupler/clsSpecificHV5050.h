#pragma once
// Coupler parameter view of the DeviceNet coupler: the I/O data produced in poll mode (R0) and in
// change-of-state or cyclic mode (R4), the I/O data consumed (R1), and the production inhibit
// time (R5). 6 registers.
#include <array>

#include "views/term/coupler/CouplerViewBase.h"

namespace tvk::term {
class OptionGroup;
}

namespace tvk::term::coupler {

class clsSpecificHV5050 : public CouplerViewBase {
    Q_OBJECT
public:
    explicit clsSpecificHV5050(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    // The groups of R0, R4 and R1, in the order of their frames.
    std::array<OptionGroup*, 3> m_groups{};
};

} // namespace tvk::term::coupler
