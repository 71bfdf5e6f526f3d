#pragma once
// The view of the RS485 serial interface terminal: seven feature flags (R34 bits 0 to 6), half duplex and the RS422 point-to-point connection among them; seven baud rates up to 19200 baud and 1 to 5 data bytes.
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term {

class clsQT6501 : public serial::SerialViewBase {
    Q_OBJECT
public:
    explicit clsQT6501(QWidget* parent = nullptr);

protected:
    serial::SerialLayout layoutFor(const QString& displayName) const override;
    std::vector<serial::OrderRule> orderRules() const override { return {}; }
};

} // namespace tvk::term
