#pragma once
// The pages of one channel of the four- and eight-channel analog input terminals (QT32x4 and
// QT32x8): nine bits of R32, user offset and gain and two thresholds (signed on the model QT3254,
// and QT3258 of the eight-channel family) as edit fields, and the cut-off frequency of the IIR
// filter (R37) as a list of four codes. The two pages differ only in their frequencies and signed
// model. Apply writes R32 to R37 to the page's channel or to every channel; the bits of R32
// without a box, and an R37 that no entry stands for, go back as read.
#include <array>

#include "views/termhw/measure/MeasurePage.h"

namespace tvk::termhw {

class configQT32x4 : public MeasurePage {
    Q_OBJECT
public:
    explicit configQT32x4(QWidget* parent = nullptr);

    // The list position of an R37 code (0x0100 to 0x0400), -1 for any other value; and back.
    static int positionOfCode(int32_t r37);
    static int32_t codeOfPosition(int position) { return (position + 1) << 8; }

protected:
    configQT32x4(const QString& signedModel, const std::array<const char*, 4>& frequencies, QWidget* parent);
    void applyVariants() override;
    void showExtra() override;
    void composeExtra() override;

private:
    QString m_signedModel;
};

class configQT32x8 : public configQT32x4 {
    Q_OBJECT
public:
    explicit configQT32x8(QWidget* parent = nullptr);
};

} // namespace tvk::termhw
