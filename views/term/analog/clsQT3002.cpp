/*
 * Edits the feature bits, resolution and element type in R32 and the input filter in R37. The
 * options are built from kElements, whose positions serve as option numbers. Boxes 5 and 15 both
 * stand for bit 5 and must always show opposite states: loading sets them through the inverted
 * entry in kShownBoxes, and chkFeature_Click restores the rule after a click. Since that rule
 * holds, ViewToData can store the bit from box 15 alone.
 */
#include "views/term/analog/clsQT3002.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/analog/ComboCode.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// Box 15 writes bit 5; box 5 shows its complement and is never read.
constexpr BoxBit kShownBoxes[] = {{0, 0}, {2, 2}, {4, 4}, {5, 5, true}, {15, 5}};
constexpr BoxBit kWrittenBoxes[] = {{0, 0}, {2, 2}, {4, 4}, {15, 5}};

// The position is the option number, so the six null entries at 8 to 13 must stay: they keep RES16
// at 14 and all that follows in place.
const char* const kElements[] = {"PT100",         "NI100",         "PT1000",        "PT500",         "PT200",
                                 "NI1000",        "NI120",         "RS1000",        nullptr,         nullptr,
                                 nullptr,         nullptr,         nullptr,         nullptr,         "RES16",
                                 "RES64",         "KTSIEMENS2K",   "KTY81110",      "KTY81121",      "KTY81122",
                                 "KTY81151",      "KTY81152",      "KTY81210",      "KTY81221",      "KTY81222",
                                 "KTY81251",      "KTY81252",      "KTY83110",      "KTY83121",      "KTY83122",
                                 "KTY83151",      "KTY83152",      "KTY84130",      "KTY84151",      "KTSIEMENS1K",
                                 "KTSIEMENS2K_5", "KTSIEMENS2K_7", "KTSIEMENS1K_5", "KTSIEMENS1K_7"};
// Must not exceed the length of kElements, or the constructor's loop would read past its end.
constexpr int kElementCount = rules::kHighResolutionOptions;

const char* const kFilters[] = {"5 Hz",    "10 Hz",   "50 Hz",   "60 Hz",    "100 Hz",   "500 Hz",
                                "1000 Hz", "2000 Hz", "3750 Hz", "7500 Hz",  "15000 Hz", "30000 Hz"};

} // namespace

clsQT3002::clsQT3002(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(10560, 3900);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 3360, 1920);
    const struct {
        int index;
        const char* caption;
    } boxes[] = {{0, "Anwender Skalierung aktiv"},
                 {2, "Watchdog Timer aktiv"},
                 {4, "Siemens S5 Format"},
                 {5, "Auflösung 1/10 °C"},
                 {15, "Auflösung 1/100 °C"}};
    int row = 0;
    for (const auto& b : boxes) {
        QCheckBox* box = addCheck(features, QStringLiteral("chkFeature"), b.index, QString::fromUtf8(b.caption), 120,
                                  360 + 300 * row++, 3120);
        // clicked, not toggled: setChecked does not send it, so the handler can set both boxes
        // without calling itself again.
        if (b.index == 5 || b.index == 15)
            connect(box, &QCheckBox::clicked, this, [this, index = b.index] { chkFeature_Click(index); });
    }
    QGroupBox* filter = addFrame(frame0, 3, QStringLiteral("Filter Einstellungen"), 120, 2220, 3360, 840);
    auto* combo = forms::makeControl<QComboBox>(filter, QStringLiteral("cmbFilter"), 120, 360, 1800, 315);
    combo->addItem(QStringLiteral("50 Hz"));

    QGroupBox* elements = addFrame(frame0, 2, QStringLiteral("Widerstandsthermometer"), 3600, 180, 6840, 3600);
    int place = 0;
    for (int n = 0; n < kElementCount; ++n) {
        if (!kElements[n])
            continue;
        // place counts the options drawn, n the table positions. KTY81110 has n = 17 but place 11,
        // so it opens the second column at left 2340, top 360. The 33 names fill three columns of
        // eleven; one more would start a fourth at 6780, in a frame 6840 wide.
        addOption(elements, QStringLiteral("optThermoTyp"), n, QLatin1String(kElements[n]), 120 + 2220 * (place / 11),
                  360 + 290 * (place % 11), 2100);
        ++place;
    }
    UserControl_Initialize();
}

void clsQT3002::InitControls()
{
    setRegisterWindow(32, 32);
    if (auto* combo = forms::findControl<QComboBox>(this, QStringLiteral("cmbFilter"))) {
        // Drops the single item from the constructor; left in, it would push every filter down by
        // one.
        combo->clear();
        for (const char* text : kFilters)
            combo->addItem(QLatin1String(text));
        m_filter = new ComboCode(combo, rules::highResolutionFilters());
    }
    m_element = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::highResolutionElements());
}

void clsQT3002::InitLanguage(int32_t languageId)
{
    if (lang::isEnglish(languageId)) {
        setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"chkFeature_0", 2900}, {"chkFeature_2", 2902}});
        setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("Resistance Thermometer"));
        setCaptionOf(QStringLiteral("Frame_3"), QStringLiteral("Filter Settings"));
        setCaptionOf(QStringLiteral("chkFeature_4"), QStringLiteral("Siemens S5 format"));
        setCaptionOf(QStringLiteral("chkFeature_5"), QString::fromUtf8("Resolution with 1/10 °C"));
        setCaptionOf(QStringLiteral("chkFeature_15"), QString::fromUtf8("Resolution with 1/100 °C"));
    } else if (languageId == lang::German) {
        // The constructor's captions lack the "mit". A language that is neither English nor German
        // keeps them as built.
        setCaptionOf(QStringLiteral("chkFeature_5"), QString::fromUtf8("Auflösung mit 1/10 °C"));
        setCaptionOf(QStringLiteral("chkFeature_15"), QString::fromUtf8("Auflösung mit 1/100 °C"));
    }
}

void clsQT3002::colourResolution()
{
    // Taken from the application's palette, since the boxes' own palettes are overwritten below.
    // The unticked box looks disabled but stays enabled, so that a click on it can still switch
    // over.
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (int index : {5, 15}) {
        if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), index)) {
            QPalette p = box->palette();
            p.setColor(QPalette::WindowText, box->isChecked() ? text : grey);
            p.setColor(QPalette::ButtonText, box->isChecked() ? text : grey);
            box->setPalette(p);
        }
    }
}

void clsQT3002::chkFeature_Click(int index)
{
    auto* tenth = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 5);
    auto* hundredth = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 15);
    // Boxes that already differ obey the rule, and nothing is left to do.
    if (!tenth || !hundredth || tenth->isChecked() != hundredth->isChecked())
        return;
    // Both ticked or both clear after a click: the check goes to the other state of the switch.
    const bool toHundredth = (index == 15) == tenth->isChecked();
    // Any click on either box flips the switch. With 5 ticked, a click on 15 leaves both ticked
    // and true == true picks 1/100; a click on 5 leaves both clear and false == false picks 1/100
    // as well. With 15 ticked, both cases give false and go back to 1/10.
    tenth->setChecked(!toHundredth);
    hundredth->setChecked(toHundredth);
    colourResolution();
}

void clsQT3002::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kShownBoxes, cell(32));
    // Loading sends no clicked signal, so the colours must be brought up to date here.
    colourResolution();
    m_element->show(cell(32));
    if (m_filter)
        m_filter->show(cell(37));
}

bool clsQT3002::ViewToData()
{
    // Element code and boxes share R32, so the code is applied on top of the bits just gathered.
    cell(32) = m_element->apply(boxesToBits(QStringLiteral("chkFeature"), kWrittenBoxes, cell(32)));
    if (m_filter)
        cell(37) = m_filter->apply(cell(37));
    return true;
}

} // namespace tvk::term
