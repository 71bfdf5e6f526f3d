/*
 * Builds the settings page of one analog input channel from a table that ties boxes to bits of the
 * feature register and edit rows to registers, then adds a filter list whose codes the table does
 * not translate. Both page classes end in the protected constructor, which takes the signed model
 * and the four frequency texts. The list's value passes through the R37 cell: showExtra turns the
 * code into a list position, and composeExtra turns the position back into a code. The two
 * conversions have to stay inverse to each other.
 */
#include "views/termhw/measure/configQT32x4.h"

#include <QComboBox>

#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

constexpr int kFrequencyRegister = 37;

RegisterMap analogInputMap()
{
    using namespace parts;
    auto box = [](int index, int bit, const char* german, int id, const char* english) {
        return BoxDef{index, bit, false, {QString::fromUtf8(german), id, QLatin1String(english)}, 0};
    };
    auto row = [](int index, const char* german, int id, const char* english, FieldSpec f) {
        return RowDef{index, {QString::fromUtf8(german), id, QLatin1String(english)}, f};
    };
    RegisterMap m;
    m.lastRegister = 37;
    m.allChannels = true;
    m.emptyOnFocus = true;
    m.featureKeep = 0xF0E0;   // bits 5 to 7 and 12 to 15 have no box
    m.frames = {modeFrame(), registersFrame()};
    m.boxes = {
        box(0, 0, "Anwender Skalierung aktiv", 2900, ""),
        box(1, 1, "Hersteller Skalierung aktiv", 2901, ""),
        box(2, 2, "Watchdog Timer aktiv", 2902, ""),
        box(3, 3, "Betrags-Vorzeichen Darstellung", 2903, " active"),
        box(4, 4, "Siemens-Ausgabeformat", 2904, " active"),
        box(5, 8, "Begrenzung des Messbereichs aktiv", 2905, " active"),
        box(6, 9, "Grenzwert 1 aktiv", 4130, " 1 active"),
        box(7, 10, "Grenzwert 2 aktiv", 4130, " 2 active"),
        box(8, 11, "IIR-Filter aktiv", 0, "IIR filter active"),
    };
    // The field has register -1 because a list stands in for it: R37 goes through showExtra and
    // composeExtra instead.
    RowDef frequency = row(4, "IIR-Filter Grenzfrequenz", 0, "IIR filter cut-off frequency", plainField(-1));
    frequency.combo = QStringLiteral("cmbFrequenz");
    m.rows = {
        userOffsetRow(0),
        row(1, "Anwender Gain", 4160, "", plainField(34)),
        row(2, "Grenzwert 1", 4130, " 1", plainField(35)),
        row(3, "Grenzwert 2", 4130, " 2", plainField(36)),
        frequency,
    };
    return m;
}

} // namespace

configQT32x4::configQT32x4(QWidget* parent)
    : configQT32x4(QStringLiteral("QT3254"), {"200 Hz", "100 Hz", " 50 Hz", " 20 Hz"}, parent)
{
}

configQT32x4::configQT32x4(const QString& signedModel, const std::array<const char*, 4>& frequencies, QWidget* parent)
    : MeasurePage(analogInputMap(), parent), m_signedModel(signedModel)
{
    UserControl_Initialize();
    QComboBox* list = combo(QStringLiteral("cmbFrequenz"));
    for (const char* f : frequencies)
        list->addItem(QLatin1String(f));
    // Qt selects the first entry added to an empty list, so without this the first frequency would
    // look chosen before a register was shown.
    list->setCurrentIndex(-1);
}

int configQT32x4::positionOfCode(int32_t r37)
{
    // The high byte counts from 1 and the low byte must be zero: 0x0300 gives position 2, while
    // 0x0380 and 0x0500 give -1.
    return r37 >= 0x0100 && r37 <= 0x0400 && (r37 & 0xFF) == 0 ? (r37 >> 8) - 1 : -1;
}

void configQT32x4::applyVariants()
{
    const bool isSigned = parts::hasPrefix(DeviceDesc(), m_signedModel);
    // Rows 2 and 3 hold R35 and R36. Both cases set sign and limits, so a signed state set earlier
    // is undone.
    for (int row : {2, 3}) {
        setRowSigned(row, isSigned);
        if (isSigned)
            setSpinLimits(row, -32768, 32767);
        else
            setSpinLimits(row, 0, 65535);
    }
}

void configQT32x4::showExtra()
{
    // A code that no entry stands for selects nothing, and goes back as read; one not read shows nothing.
    QComboBox* list = combo(QStringLiteral("cmbFrequenz"));
    if (!wasRead(kFrequencyRegister)) {
        list->setCurrentIndex(-1);
        greyNotRead(list);
        return;
    }
    list->setCurrentIndex(positionOfCode(cell(kFrequencyRegister)));
}

void configQT32x4::composeExtra()
{
    const int position = combo(QStringLiteral("cmbFrequenz"))->currentIndex();
    // With nothing selected the cell keeps the code it holds; position 3 is stored as 0x0400.
    if (position >= 0)
        setCell(kFrequencyRegister, codeOfPosition(position));
}

// The codes are the same as on the other page but stand for other frequencies: 0x0100 is 100 Hz
// here and 200 Hz there.
configQT32x8::configQT32x8(QWidget* parent)
    : configQT32x4(QStringLiteral("QT3258"), {"100 Hz", " 50 Hz", " 25 Hz", " 10 Hz"}, parent)
{
}

} // namespace tvk::termhw
