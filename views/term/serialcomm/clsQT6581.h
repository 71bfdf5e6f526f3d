#pragma once
// The view of the TTY serial interface terminal: five feature flags (R34 bits 1 to 4 and 6); seven baud rates up to 19200 baud and 1 to 5 data bytes.
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term {

class clsQT6581 : public serial::SerialViewBase {
    Q_OBJECT
public:
    explicit clsQT6581(QWidget* parent = nullptr);

protected:
    serial::SerialLayout layoutFor(const QString& displayName) const override;
    std::vector<serial::OrderRule> orderRules() const override { return {}; }
};

} // namespace tvk::term
