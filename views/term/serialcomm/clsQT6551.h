#pragma once
// The view of the RS232 serial interface terminal: its order numbers pick a basic layout (seven
// baud rates, three-bit code) or the extended one (ten baud rates, the 22-byte process image, the
// extended interface and transfer rate optimisation).
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term {

class clsQT6551 : public serial::SerialViewBase {
    Q_OBJECT
public:
    explicit clsQT6551(QWidget* parent = nullptr);

protected:
    serial::SerialLayout layoutFor(const QString& displayName) const override;
    std::vector<serial::OrderRule> orderRules() const override;
};

} // namespace tvk::term
