#pragma once
// The page of one channel of the precision analog input terminals QT3832, QT3892 and QT3842:
// twelve bits of R32 (bits 12 to 15 go back as read), user offset and gain, calibration
// intervals, stability criteria and the two thresholds (signed on QT3892 and QT3842) as edit
// fields, and the filter register R37 (constant and two switches). Apply writes R32 to R48 to the
// page's channel or to every channel of the terminal; the registers without a control go back as
// read.
#include "views/termhw/measure/MeasurePage.h"

namespace tvk::termhw {

class configQT3832 : public MeasurePage {
    Q_OBJECT
public:
    explicit configQT3832(QWidget* parent = nullptr);

    static constexpr int kFilterRow = 8;

protected:
    void applyVariants() override;
    void showExtra() override;
    void composeExtra() override;
    QString fieldText(int row, const EditField& f) const override;
};

} // namespace tvk::termhw
