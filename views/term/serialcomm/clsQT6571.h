#pragma once
// The view of the timeout terminal: four feature flags in R32 (receive and transmit timeout
// enabled, poll state, consistent transfer) and the receive and transmit timeouts R34 and R35 in
// units of 10 ms, shown and entered in milliseconds (0 to 655350).
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT6571 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT6571(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    // The timeout groups follow their boxes.
    void enableTimeoutGroups();
    // A timeout field into its register (10 ms units); false when its text is no number.
    bool takeTimeout(const QString& field, int reg, const QString& label);
};

} // namespace tvk::term
