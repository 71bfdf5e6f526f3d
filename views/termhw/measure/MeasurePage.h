#pragma once
// The frame of the measurement pages (encoder, precision and multi-channel analog inputs, power
// measurement): the page base reading R11 of its own channel on every page (its high byte the
// channel count), with the header's process-image offset of the terminal, kept in the hidden label
// lblValueOffset. The offset is the sum of the process-image bits of the terminals
// before this one, each terminal's from R11 of its channel 0 (channels x bits per channel); a
// terminal whose R11 cannot be read (a digital terminal) counts nothing.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class MeasurePage : public HwPageBase {
    Q_OBJECT
public:
    // The process-image bits that a layout word R11 gives: channels (bits 8 to 11) x bits (0 to 7).
    static int32_t layoutBits(int32_t r11) { return ((r11 & 0x0F00) >> 8) * (r11 & 0x00FF); }
    int32_t ProcessImageBits() const { return m_processImageBits; }

protected:
    explicit MeasurePage(RegisterMap map, QWidget* parent = nullptr);

    // Build the form, then the hidden offset labels.
    void UserControl_Initialize(bool captionsNow = true);
    void afterFirmware() override;

private:
    int32_t m_processImageBits = 0;
};

} // namespace tvk::termhw
