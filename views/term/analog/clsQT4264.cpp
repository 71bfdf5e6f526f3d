/*
 * Shows a terminal with an analog input and an analog output: the operating modes of both in R32,
 * the user scaling of each, and a default value for the output. Three of the boxes decide which
 * fields can be edited, and EnableControls applies that after a load as well as after a click.
 * Enabling is for the user only, since ViewToData checks the disabled fields too. InitLanguage
 * also prepares the names by which ViewToData refers to the scaling fields.
 */
#include "views/term/analog/clsQT4264.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"

namespace tvk::term {

namespace {

// Here the box number equals the bit. The low bits belong to the input, the same four functions
// eight bits higher to the output, and bit 12 to the default value. R32 = 0x1101 ticks boxes 0, 8
// and 12.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};

// Used for both directions: entry k is the caption of box k and of box 8 + k.
const char* const kBoxCaptions[] = {"Anwender Skalierung aktiv", "Hersteller Skalierung aktiv", "Watchdog Timer aktiv",
                                    "Siemens Ausgabeformat"};
constexpr int kBoxIds[] = {2900, 2901, 2902, 2904};

// Names without a control are passed over, so a misspelt name changes nothing and gives no sign.
void enable(QWidget* root, std::initializer_list<const char*> names, bool on)
{
    for (const char* name : names) {
        if (auto* w = forms::findControl<QWidget>(root, QLatin1String(name)))
            w->setEnabled(on);
    }
}

} // namespace

clsQT4264::clsQT4264(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(8400, 4050);
    QGroupBox* input = addFrame(frame0, 1, QStringLiteral("Betriebsart (Analog Eingang)"), 120, 180, 4020, 1605);
    QGroupBox* output = addFrame(frame0, 2, QStringLiteral("Betriebsart (Analog Ausgang)"), 4260, 180, 4020, 2265);
    for (int k = 0; k < 4; ++k) {
        addCheck(input, QStringLiteral("chkFeature"), k, QString::fromUtf8(kBoxCaptions[k]), 120, 360 + 300 * k, 3780);
        addCheck(output, QStringLiteral("chkFeature"), 8 + k, QString::fromUtf8(kBoxCaptions[k]), 120, 360 + 300 * k,
                 3780);
    }
    addCheck(output, QStringLiteral("chkFeature"), 12, QStringLiteral("Anwender Default Wert aktiv"), 120, 1560, 3780);
    addLabel(output, QStringLiteral("lblWert"), QStringLiteral("Wert:"), 420, 1920, 1080);
    addField(output, QStringLiteral("txtReg35"), 1560, 1890, 1500);

    QGroupBox* inScale = addFrame(frame0, 3, QStringLiteral("Anwender Skalierung (Analog Eingang)"), 120, 2550, 4020, 1380);
    addLabel(inScale, QStringLiteral("lblInputOffset"), QStringLiteral("Offset:"), 120, 390, 1080);
    addField(inScale, QStringLiteral("txtInputOffset"), 1320, 360, 1500);
    addLabel(inScale, QStringLiteral("lblInputGain"), QStringLiteral("Gain:"), 120, 840, 1080);
    addField(inScale, QStringLiteral("txtInputGain"), 1320, 810, 1500);
    QGroupBox* outScale = addFrame(frame0, 4, QStringLiteral("Anwender Skalierung (Analog Ausgang)"), 4260, 2550, 4020, 1380);
    addLabel(outScale, QStringLiteral("lblOutputOffset"), QStringLiteral("Offset:"), 120, 390, 1080);
    addField(outScale, QStringLiteral("txtOutputOffset"), 1320, 360, 1500);
    addLabel(outScale, QStringLiteral("lblOutputGain"), QStringLiteral("Gain:"), 120, 840, 1080);
    addField(outScale, QStringLiteral("txtOutputGain"), 1320, 810, 1500);

    // Connected before UserControl_Initialize, so ticks set while data is loaded already update
    // the fields. The table supplies the box numbers, as these have a gap between 3 and 8.
    for (const BoxBit& b : kFeatureBoxes) {
        if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), b.box))
            connect(box, &QCheckBox::toggled, this, [this] { EnableControls(); });
    }
    UserControl_Initialize();
}

void clsQT4264::InitControls()
{
    // Six registers, R32 to R37: the mode word, then offset and gain of the input, the default
    // value, and offset and gain of the output.
    setRegisterWindow(32, 6);
}

void clsQT4264::InitLanguage(int32_t languageId)
{
    if (lang::isEnglish(languageId)) {
        setCaptionOf(QStringLiteral("lblWert"), QStringLiteral("Value:"));
        setCaptionOf(QStringLiteral("Frame_1"), QStringLiteral("Operating Mode (Analog Input)"));
        setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("Operating Mode (Analog Output)"));
        setCaptionOf(QStringLiteral("Frame_3"), QStringLiteral("User scaling (Analog Input)"));
        setCaptionOf(QStringLiteral("Frame_4"), QStringLiteral("User scaling (Analog Output)"));
        for (int k = 0; k < 4; ++k) {
            // One text serves the input box and the output box eight numbers higher.
            if (const auto text = stringOf(kBoxIds[k])) {
                setCaptionOf(forms::controlName(QStringLiteral("chkFeature"), k), *text);
                setCaptionOf(forms::controlName(QStringLiteral("chkFeature"), 8 + k), *text);
            }
        }
        setCaptionOf(QStringLiteral("chkFeature_12"), QStringLiteral("User default value active"));
    }
    // Outside the English branch because they are needed in either language. The labels on the
    // form read only Offset and Gain, twice each, so a message built from them would not tell
    // input from output.
    m_names[0] = pick(QStringLiteral("Analogeingang Offset:"), QStringLiteral("Analog Input Offset:"));
    m_names[1] = pick(QStringLiteral("Analogeingang Gain:"), QStringLiteral("Analog Input Gain:"));
    m_names[2] = pick(QStringLiteral("Analogausgang Offset:"), QStringLiteral("Analog Output Offset:"));
    m_names[3] = pick(QStringLiteral("Analogausgang Gain:"), QStringLiteral("Analog Output Gain:"));
}

// Sets each group both on and off from the present ticks, so it can be called at any time and in
// any order with clicks. Frames and their fields are listed together, which greys the titles as
// well.
void clsQT4264::EnableControls()
{
    const QString box = QStringLiteral("chkFeature");
    enable(this, {"txtReg35", "lblWert"}, isTicked(box, 12));
    enable(this, {"Frame_3", "lblInputOffset", "txtInputOffset", "lblInputGain", "txtInputGain"}, isTicked(box, 0));
    enable(this, {"Frame_4", "lblOutputOffset", "txtOutputOffset", "lblOutputGain", "txtOutputGain"}, isTicked(box, 8));
}

void clsQT4264::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // Called directly because toggled is sent only when a box changes: if R32 matches the ticks
    // already shown, no signal comes.
    EnableControls();
    showNumber(QStringLiteral("txtInputOffset"), cell(33));
    showNumber(QStringLiteral("txtInputGain"), cell(34));
    showNumber(QStringLiteral("txtReg35"), cell(35));
    showNumber(QStringLiteral("txtOutputOffset"), cell(36));
    showNumber(QStringLiteral("txtOutputGain"), cell(37));
}

bool clsQT4264::ViewToData()
{
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // Every field is checked, enabled or not, in this order.
    return takeField(QStringLiteral("txtReg35"), 35, captionOf(QStringLiteral("lblWert")))
        && takeField(QStringLiteral("txtInputOffset"), 33, m_names[0])
        && takeField(QStringLiteral("txtInputGain"), 34, m_names[1])
        && takeField(QStringLiteral("txtOutputOffset"), 36, m_names[2])
        && takeField(QStringLiteral("txtOutputGain"), 37, m_names[3]);
}

} // namespace tvk::term
