#pragma once
// The view of the RS485 serial interface terminal: baud rates from 4800 baud, nine feature flags,
// 3, 5 or 22 data bytes coupled with the extended interface, factory settings, and for the variant
// "QT6521-0100" a timeout (R36) held between 6 and 1536 ms.
#include "views/term/serialcomm/SerialViewBase.h"

namespace tvk::term {

class clsQT6521 : public serial::SerialViewBase {
    Q_OBJECT
public:
    explicit clsQT6521(QWidget* parent = nullptr);

protected:
    serial::SerialLayout layoutFor(const QString& displayName) const override;
    std::vector<serial::OrderRule> orderRules() const override;
    void moreDataToView() override;
    bool moreViewToData() override;
};

} // namespace tvk::term
