#include "views/term/coupler/ProfibusViews.h"

#include <QGroupBox>
#include <QRadioButton>

#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/SpinButton.h"
#include "viewkit/RegisterEntry.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term::coupler {

// --- HV3580 ----------------------------------------------------------------------------------

namespace {

struct Row {
    int reg;                // the register the field shows
    const char* label;
    const char* german;
    int increment, min, max;
};
// Fields editReg(0) to (9), in the order of the control array.
const Row kRows[10] = {
    {0, "LabelReg0Bit0_7", "MSAC_C2-Verbindungen", 1, 0, 3},
    {1, "LabelReg1", "Min. TSDR [tBit]", 1, 11, 255},
    {2, "LabelReg2", "Max. Inputdatenlänge [Byte]", 1, 8, 244},
    {3, "LabelReg3", "Max. Outputdatenlänge [Byte]", 1, 8, 244},
    {4, "LabelReg4", "Max. Diagnosedatenlänge [Byte]", 1, 16, 64},
    {5, "LabelReg5", "Max. Konfigurationsdatenlänge [Byte]", 1, 8, 64},
    {6, "LabelReg6", "Max. DPV1-Datenlänge [Byte]", 1, 52, 240},
    {7, "LabelReg7", "Baudratenüberwachungsfaktor [s]", 1, 0, 65535},
    {8, "LabelReg8", "Anwenderüberwachungsfaktor [Dp-Zyklen]", 1, 0, 65535},
    {14, "LabelReg14", "Max. Parameterdatenlänge [Byte]", 1, 24, 64},
};

QString editReg(int i)
{
    return QStringLiteral("editReg_%1").arg(i);
}

} // namespace

clsSpecificHV3580::clsSpecificHV3580(QWidget* parent) : CouplerViewBase(16, parent)
{
    QGroupBox* frame = buildForm(6600, 4680);
    QGroupBox* dpv1 = addFrame(frame, QStringLiteral("Frame1"), -1, QStringLiteral("DPV1"), 120, 180, 6360, 1380);
    addCheck(dpv1, QStringLiteral("chkReg0Bit8"), -1, QStringLiteral("MSAC_C1-Verbindung aktiv"), 120, 300, 6000);
    // The fields of both frames stand in one column.
    auto row = [&](QWidget* parent, int i, int top, int indent) {
        const Row& r = kRows[i];
        // The watchdog factor in seconds takes up to 42948362,25: its field reaches further left.
        const int extra = i == 7 ? 600 : 0;
        addLabel(parent, QString::fromLatin1(r.label), -1, QString::fromUtf8(r.german), 120, top + 30,
                 4200 - indent - extra);
        addSpinField(parent, editReg(i), QStringLiteral("RegUpDown_%1").arg(i), 4440 - indent - extra, top,
                     1200 + extra, r.increment, r.min, r.max);
    };
    row(dpv1, 0, 630, 120);
    row(dpv1, 6, 990, 120);
    int top = 1680;
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9}) {
        row(frame, i, top, 0);
        top += 360;
    }
    // The watchdog factor's field shows seconds (R7 * R7 / 100): its arrows step R7, so that each
    // shows a number of seconds that Apply takes, never one between two of the register's steps.
    if (auto* spin = forms::findControl<forms::SpinButton>(this, QStringLiteral("RegUpDown_7"))) {
        spin->setTextMapping(
            [this](int r7) { return watchdogFactorText(r7, forms::interfaceLocale(languageId())); },
            [this](const QString& text) -> std::optional<int> {
                // Seconds typed between two steps: the arrows go on from the nearest.
                const auto r7 = watchdogFactorRegister(text, QLocale(), languageId());
                return r7 ? std::optional<int>(*r7) : std::nullopt;
            });
    }
    UserControl_Initialize();
}

void clsSpecificHV3580::InitControls()
{
    for (int i = 0; i < 10; ++i)
        showText(editReg(i), QStringLiteral("0"));
}

void clsSpecificHV3580::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"chkReg0Bit8", 3490},
                                    {"LabelReg0Bit0_7", 3491},
                                    {"LabelReg6", 3492},
                                    {"LabelReg2", 3493},
                                    {"LabelReg3", 3494},
                                    {"LabelReg4", 3495},
                                    {"LabelReg5", 3496},
                                    {"LabelReg7", 3497},
                                    {"LabelReg8", 3498},
                                    {"LabelReg14", 3499}});
}

void clsSpecificHV3580::DataToView()
{
    setTicked(QStringLiteral("chkReg0Bit8"), (cell(0) & 0x100) != 0);
    showNumber(editReg(0), cell(0) & 0xFF);
    for (int i = 1; i <= 6; ++i)
        showNumber(editReg(i), cell(i));
    showText(editReg(7), watchdogFactorText(cell(7), forms::interfaceLocale(languageId())));
    showNumber(editReg(8), cell(8));
    showNumber(editReg(9), cell(14));
}

bool clsSpecificHV3580::ViewToData()
{
    // Every entry is checked before the image changes.
    int64_t values[10] = {};
    for (int i = 0; i < 10; ++i) {
        if (i == 7)
            continue;
        // The low byte of R0 holds the number of C2 connections; a bigger number would spill
        // into the flags above it.
        if (const auto v = takeNumber(editReg(i), QString::fromLatin1(kRows[i].label), 0, i == 0 ? 255 : 65535))
            values[i] = *v;
    }
    // The field holds seconds (R7 * R7 / 100): its range is told in seconds.
    showValueAgainIfEmptied(editReg(7), captionOf(QStringLiteral("LabelReg7")));
    const QString text7 = fieldText(editReg(7));
    // Seconds beyond the largest factor (65535² / 100 s) are refused, not rounded down to it.
    const auto seconds7 = decimalNumber(text7, QLocale(), languageId());
    const bool beyond7 = seconds7 && *seconds7 > 65535.0 * 65535.0 / 100.0;
    const auto r7 = beyond7 ? std::nullopt : watchdogFactorRegister(text7, QLocale(), languageId());
    const QLocale locale = forms::interfaceLocale(languageId());
    // Seconds between two of the register's steps are refused naming them, never rounded to one.
    const auto beside7 = r7 ? watchdogFactorStepsBeside(*seconds7) : std::nullopt;
    if (!r7) {
        const QString caption = captionOf(QStringLiteral("LabelReg7"));
        const QString lo = watchdogFactorText(0, locale);
        const QString hi = watchdogFactorText(65535, locale);
        refuseField(editReg(7), seconds7 ? outOfRangeReason(caption, text7, lo, hi, languageId())
                                         : notANumberReason(caption, text7, lo, hi, languageId()));
    } else if (beside7) {
        refuseField(editReg(7), betweenStepsReason(captionOf(QStringLiteral("LabelReg7")), text7,
                                                   watchdogFactorText(beside7->first, locale),
                                                   watchdogFactorText(beside7->second, locale), languageId()));
    }
    // Every field is read first, so that all refused ones are named at once.
    if (!r7 || beside7 || anyRefused())
        return false;
    int32_t w = cell(0);
    w = isTicked(QStringLiteral("chkReg0Bit8")) ? (w | 0x100) : (w & 0xFEFF);
    cell(0) = (w & 0xFF00) | static_cast<int32_t>(values[0]);
    for (int i = 1; i <= 6; ++i)
        cell(i) = static_cast<int32_t>(values[i]);
    cell(7) = *r7;
    cell(8) = static_cast<int32_t>(values[8]);
    cell(14) = static_cast<int32_t>(values[9]);
    return true;
}

// --- HV3550 ----------------------------------------------------------------------------------

clsSpecificHV3550::clsSpecificHV3550(QWidget* parent) : CouplerViewBase(3, parent)
{
    QGroupBox* frame = buildForm(6600, 2700);
    QGroupBox* mode = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Betriebsart"), 120, 180, 6360, 1260);
    addOption(mode, QStringLiteral("OptTab100Reg0"), 0, QStringLiteral("DP und FMS Modus"), 240, 300, 5900);
    addOption(mode, QStringLiteral("OptTab100Reg0"), 1, QStringLiteral("Nur DP Modus"), 240, 600, 5900);
    addOption(mode, QStringLiteral("OptTab100Reg0"), 2, QStringLiteral("Nur FMS Modus"), 240, 900, 5900);
    addLabel(frame, QStringLiteral("lblTab100Reg1"), -1, QStringLiteral("Minimale Telegramm-Antwortzeit (min. TSDR)"),
             120, 1590, 4300);
    addSpinField(frame, QStringLiteral("editTab100Reg1"), QStringLiteral("Tab100Reg1UpDown"), 4600, 1560, 1100, 1, 11,
                 255);
    addLabel(frame, QStringLiteral("lblTab100Reg2"), -1, QStringLiteral("Maximale Länge der DP-Diagnosedaten"), 120,
             2010, 4300);
    addSpinField(frame, QStringLiteral("editTab100Reg2"), QStringLiteral("Tab100Reg2UpDown"), 4600, 1980, 1100, 8, 16,
                 64);
    m_mode = new OptionGroup(this, QStringLiteral("OptTab100Reg0"), CodeField(0x3, {0, 1, 2}, 0, 0xFFFC));
    m_mode->onChosen = [this](int) { followMode(); };
    UserControl_Initialize();
}

void clsSpecificHV3550::InitControls()
{
    showText(QStringLiteral("editTab100Reg1"), QStringLiteral("0"));
    showText(QStringLiteral("editTab100Reg2"), QStringLiteral("0"));
}

void clsSpecificHV3550::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 2575},
                                    {"lblTab100Reg1", 2577},
                                    {"lblTab100Reg2", 2576},
                                    {"OptTab100Reg0_0", 2590},
                                    {"OptTab100Reg0_1", 2591},
                                    {"OptTab100Reg0_2", 2592}});
}

void clsSpecificHV3550::followMode()
{
    setEnabledAll({"lblTab100Reg2", "editTab100Reg2", "Tab100Reg2UpDown"},
                  !isTicked(QStringLiteral("OptTab100Reg0_2")));
}

void clsSpecificHV3550::DataToView()
{
    // This coupler knows only the combined mode.
    if (deviceName().left(6) == QLatin1String("HV3550"))
        setEnabledAll({"OptTab100Reg0_1", "OptTab100Reg0_2"}, false);
    m_mode->show(cell(0));
    showNumber(QStringLiteral("editTab100Reg1"), cell(1));
    showNumber(QStringLiteral("editTab100Reg2"), cell(2));
    followMode();
}

bool clsSpecificHV3550::ViewToData()
{
    // Both fields are read, so that all refused ones are named at once.
    const auto r1 = takeNumber(QStringLiteral("editTab100Reg1"), QStringLiteral("lblTab100Reg1"));
    const auto r2 = takeNumber(QStringLiteral("editTab100Reg2"), QStringLiteral("lblTab100Reg2"));
    if (!r1 || !r2)
        return false;
    cell(0) = m_mode->apply(cell(0));
    cell(1) = static_cast<int32_t>(*r1);
    cell(2) = static_cast<int32_t>(*r2);
    return true;
}

} // namespace tvk::term::coupler
