#pragma once
// The view of the RS232 serial interface terminal with factory settings: ten baud rates, nine
// feature flags, and 3, 5 or 22 data bytes, the 22 bytes going with the extended process data
// interface (R35 = 23, R34 bit 7).
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term {

class clsQT6591 : public serial::SerialViewBase {
    Q_OBJECT
public:
    explicit clsQT6591(QWidget* parent = nullptr);

protected:
    serial::SerialLayout layoutFor(const QString& displayName) const override;
    std::vector<serial::OrderRule> orderRules() const override;
};

} // namespace tvk::term
