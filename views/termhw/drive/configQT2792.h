#pragma once
// The page of the DC motor output stage: ten operating-mode bits of R32 and thirteen rows between
// R33 and R46 (motor currents, resistance, mixed decay, speed controller); R39 and R47 to R50 are
// written back as read. The "QT279" types get lower motor-current maxima.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT2792 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT2792(QWidget* parent = nullptr);

protected:
    void applyVariants() override;
};

} // namespace tvk::termhw
