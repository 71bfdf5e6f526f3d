/*
 * Shows R32 of a resistance-thermometer terminal as eight tick boxes and one list of sensor
 * elements, and writes both back into the same word. The constructor builds the controls first and
 * only then calls UserControl_Initialize, because the steps look the controls up by name.
 * InitControls creates the option group that DataToView and ViewToData use, so it has to run
 * before them. One flag, fixed at construction, switches the element list, its codes and its
 * captions between the two views.
 */
#include "views/term/analog/clsQT3052.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// Pairs of box number and bit of R32. From box 5 on the two differ: R32 = 0x0481 has bits 0, 7 and
// 10 set and ticks boxes 0, 5 and 7.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {6, 8}, {7, 10}};
const char* const kBoxCaptions[] = {"Anwender Skalierung aktiv",      "Hersteller Skalierung aktiv",
                                    "Watchdog Timer aktiv",           "Betrags-Vorzeichen Darstellung",
                                    "Siemens-Ausgabeformat",          "Filter 1 aktiv",
                                    "Overrange Protection",           "Zwei-Leiter-Anschluß"};
// Text ids by box number, parallel to kBoxCaptions. They do not run in sequence, so a new box
// needs its id at its own index.
constexpr int kBoxIds[] = {2900, 2901, 2902, 2903, 2904, 2908, 2905, 2926};

// The options in form order; their codes are the rules' (resistanceElements).
struct Element {
    int option;
    const char* german;
};
// The doubled ampersand shows as one; Qt takes a single one in a button text as the mark of a
// shortcut key.
const Element kElements[] = {{0, "PT100"},
                             {1, "NI100"},
                             {2, "PT1000"},
                             {3, "PT500"},
                             {4, "PT200"},
                             {5, "NI1000"},
                             {6, "NI120"},
                             {7, "Ausgabe Ohm 10,0 - 5000,0"},
                             {8, "Ausgabe Ohm 10,0 - 1200,0"},
                             {9, "NI1000 nach Landis&&Staefa-Kennlinie"}};
// The option numbers keep their gaps, so the names used in InitLanguage follow the option and not
// the row: option 5 stands in the second row but is still optThermoTyp_5.
const Element kVariantElements[] = {
    {2, "PT1000"}, {5, "NI1000"}, {6, "NI1000Tk5000"}, {7, "Ausgabe Ohm 910,0 - 1330,0"}};

const QString kType0027 = QStringLiteral("QT3052-0027");

} // namespace

// m_variant is set in the initializer list, before the body runs, since InitControls and
// InitLanguage read it.
clsQT3052::clsQT3052(bool variant9191, QWidget* parent) : TermViewBase(Generation::Second, parent), m_variant(variant9191)
{
    QGroupBox* frame0 = buildForm(8280, 3540);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 4200, 3240);
    for (int k = 0; k < 8; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(kBoxCaptions[k]), 120, 360 + 360 * k, 3960);
    QGroupBox* elements = addFrame(frame0, 2, QStringLiteral("Widerstandsthermometer"), 4440, 180, 3720, 3240);
    int row = 0;
    // The two tables differ in length and so in type; the explicit spans give both arms of the
    // choice one type. Rows are counted apart from the option numbers: variant option 5 lands at
    // 360 + 285 = 645.
    for (const Element& e : variant9191 ? std::span<const Element>(kVariantElements) : std::span<const Element>(kElements))
        addOption(elements, QStringLiteral("optThermoTyp"), e.option, QString::fromUtf8(e.german), 120, 360 + 285 * row++,
                  3480);
    UserControl_Initialize();
}

void clsQT3052::InitControls()
{
    setRegisterWindow(32, 1);
    m_element = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::resistanceElements(m_variant));
}

void clsQT3052::InitLanguage(int32_t languageId)
{
    // The type is read from the node here, so that its captions are right the first time.
    const QString type = m_variant ? QString() : readDeviceName();
    if (lang::isEnglish(languageId)) {
        setEnglishCaptions(languageId, {{"Frame_1", 3450}});
        setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("Resistance Thermometer"));
        for (int k = 0; k < 8; ++k) {
            // Without a text for the id the box keeps its German caption from the constructor.
            if (const auto text = stringOf(kBoxIds[k]))
                setCaptionOf(forms::controlName(QStringLiteral("chkFeature"), k), *text);
        }
        if (m_variant) {
            setEnglishCaptions(languageId, {{"optThermoTyp_2", 2922}});
            setCaptionOf(QStringLiteral("optThermoTyp_5"), QStringLiteral("NI1000"));
            setCaptionOf(QStringLiteral("optThermoTyp_6"), QStringLiteral("NI1000Tk5000"));
            setCaptionOf(QStringLiteral("optThermoTyp_7"), QStringLiteral("Output Ohm 910,0 - 1330,0"));
            return;
        }
        setEnglishCaptions(languageId, {{"optThermoTyp_0", 2920},
                                        {"optThermoTyp_1", 2921},
                                        {"optThermoTyp_2", 2922},
                                        {"optThermoTyp_3", 2923},
                                        {"optThermoTyp_4", 2924},
                                        {"optThermoTyp_7", 2929},
                                        {"optThermoTyp_8", 2925}});
        // Has to follow the list above, which also sets option 7 and would otherwise replace this
        // wider range.
        if (type == kType0027)
            setCaptionOf(QStringLiteral("optThermoTyp_7"), QStringLiteral("Output Ohm 10,0 - 10000,0"));
        setCaptionOf(QStringLiteral("optThermoTyp_9"), QStringLiteral("NI1000 Landis&&Staefa-characteristic"));
    } else if (languageId == lang::German && !m_variant) {
        setCaptionOf(QStringLiteral("optThermoTyp_7"), type == kType0027 ? QStringLiteral("Ausgabe Ohm 10,0 - 10000,0")
                                                                         : QStringLiteral("Ausgabe Ohm 10,0 - 5000,0"));
    }
}

void clsQT3052::DataToView()
{
    if (!m_variant) {
        const QString type = deviceName();
        // Compares the first six characters only, so a name with a suffix after QT3054 counts as
        // well.
        if (type.left(6) == QLatin1String("QT3054")) {
            if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 7))
                box->hide();
        }
        if (auto* option = forms::findControl<QRadioButton>(this, QStringLiteral("optThermoTyp"), 9))
            option->setVisible(rules::offersLandisStaefa(type));
    }
    // A hidden box or option still shows its bit or code.
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_element->show(cell(32));
}

bool clsQT3052::ViewToData()
{
    // Boxes and element share R32, so the calls are nested: the element code goes into the word
    // that already holds the new box bits. With boxes 0 and 5 ticked and element code 2, 0x0081
    // becomes 0x2081. Starting the second call from cell(32) again would lose the box changes.
    cell(32) = m_element->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
