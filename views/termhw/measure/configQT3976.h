#pragma once
// The page of the resistor-bridge input QT3976 that measures a load cell: the feature register
// R32 (scaling, watchdog, cyclic calibration, test and reference measurement, reference potential,
// calibration stabilisation, resolution of the nominal characteristic value, waiting for a stable
// value) and the user registers R35 to R49, all at channel 0 of the terminal whatever channel the
// page was opened for. R37 packs the filter constant (bits 4 to 15) and two filter bits.
//
// Apply reads R32 again inside the code-word bracket and keeps the bits the page does not show as
// the terminal holds them then; bits 2 and 3 of R37 go back as read. Firmware below 2B cannot wait
// for a stable value after calibration: its box then shows the bit and cannot be changed.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT3976 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT3976(QWidget* parent = nullptr);

    // The firmware characters of R9 read as one hexadecimal number, high character first, up to
    // the first character that is no hexadecimal digit (0 without a digit): "2B" gives 0x2B.
    static int firmwareNumber(int32_t r9);

    static constexpr int kFilterRow = 2;

protected:
    void readFirmware() override;
    void InitLanguage() override;
    void showExtra() override;
    void composeExtra() override;
    void afterCodeWord(int channel) override;
    QString fieldText(int row, const EditField& f) const override;
};

} // namespace tvk::termhw
