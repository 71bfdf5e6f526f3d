#pragma once
// The page of the DC motor terminal with encoder (and, reduced, of the output stage QT2792): the
// operating mode (bits 0 to 3 of R33) as a list, four bits of R32 and two of R33 as boxes, and R34
// to R47 (motor data, speed controller, encoder). Apply keeps the bits of R32 and R33 the page does
// not show and opens its bracket with the terminal user code word. Opening the page selects the
// terminal-bus firmware in R1 for the firmware read and the normal view again after it.
#include "views/termhw/pagebase/HwPageBase.h"

namespace tvk::termhw {

class configQT2772 : public HwPageBase {
    Q_OBJECT
public:
    explicit configQT2772(QWidget* parent = nullptr);

    bool IsQT2792() const { return m_isQT2792; }
    // The mode code of bits 0 to 3 of R33 and the list position that shows it, and back.
    static int positionOfMode(int32_t r33, bool isQT2792);
    static int32_t modeOfPosition(int position, bool isQT2792);

protected:
    void applyVariants() override;
    void afterOffline() override;
    void readFirmware() override;
    void afterFirmware() override;
    void showExtra() override;
    void composeExtra() override;
    uint16_t bracketCodeWord() const override;

private:
    void FillOpModes();

    bool m_isQT2792 = false;
    bool m_modeChosen = false;
};

} // namespace tvk::termhw
