#pragma once
// The page of the dimmer terminal QT2371 and, by its order number, of the variant QT2361 (a control
// value instead of a light value): three bits of R32 and R33 to R41 (user offset and gain, ramp
// time, watchdog time-out, output values at a time-out, dimmer mode, behaviour after a short
// circuit, mains frequency). Which rows show depends on the variant and the firmware.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT2371 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT2371(QWidget* parent = nullptr);

    bool IsControlVariant() const { return m_variant; }

protected:
    void applyVariants() override;
    void afterFirmware() override;
    void readFirmware() override;

private:
    bool m_variant = false;
    int32_t m_firmware = 0;
};

} // namespace tvk::termhw
