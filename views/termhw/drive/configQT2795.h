#pragma once
// The page of the valve current output: seven bits of R32 and fourteen rows R33 to R46 (user
// scaling, switch-on value, maximum output current, dithering, valve characteristic, process-data
// ramps); R47 to R50 are written back as read. "QT2795" limits the output current to 1000 mA.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT2795 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT2795(QWidget* parent = nullptr);

protected:
    void applyVariants() override;
};

} // namespace tvk::termhw
