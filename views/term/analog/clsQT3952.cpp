/*
 * Shows R32 of a thermocouple terminal as nine tick boxes and a list of thirteen elements, the
 * last three of which are microvolt outputs. The option number ties together the caption, the
 * control name and the text id, while the codes for the register come from the rules table given
 * to the option group. Reading and writing both go through that group, so InitControls has to come
 * before the data steps.
 */
#include "views/term/analog/clsQT3952.h"

#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// Boxes 0 to 6 match their bits, the last two do not: R32 = 0x0500 has bits 8 and 10 set and ticks
// boxes 7 and 8.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 8}, {8, 10}};
const char* const kBoxCaptions[] = {"Anwender Skalierung aktiv",
                                    "Hersteller Skalierung aktiv",
                                    "Watchdog Timer aktiv",
                                    "Betrags-Vorzeichen Darstellung",
                                    "Siemens-Ausgabeformat",
                                    "Filter 1 aktiv",
                                    "Drahtbrucherkennung deaktiviert",
                                    "Vergleichstemperatur ausgeschaltet",
                                    "Überprüfung der unteren Meßbereichsgrenze entfällt"};
// One text id for each box, in box order; the loop in InitLanguage relies on nine entries here.
constexpr int kBoxIds[] = {2900, 2901, 2902, 2903, 2904, 2908, 3478, 2930, 2942};
// The order is fixed by InitLanguage: indexes 0 to 9 are the types with consecutive text ids, and
// 10 to 12 the outputs that share one text.
const char* const kElementCaptions[] = {"Typ L", "Typ K", "Typ J", "Typ E", "Typ T", "Typ N", "Typ U",
                                        "Typ B", "Typ R", "Typ S", "Ausgabe in µV (1µV-Auflösung)",
                                        "Ausgabe in µV (2µV-Auflösung)", "Ausgabe in µV (4µV-Auflösung)"};
const char* const kMicrovoltSuffix[] = {"(1µV)", "(2µV)", "(4µV)"};

} // namespace

clsQT3952::clsQT3952(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(9960, 4500);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 6120, 4200);
    for (int k = 0; k < 9; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(kBoxCaptions[k]), 120, 360 + 390 * k, 5880);
    QGroupBox* elements = addFrame(frame0, 2, QStringLiteral("Element"), 6360, 180, 3480, 4200);
    // Thirteen rows at steps of 290 end at 3840, inside the frame of 4200; a further row would
    // start at 4130 and need a taller frame.
    for (int k = 0; k < 13; ++k)
        addOption(elements, QStringLiteral("optThermoTyp"), k, QString::fromUtf8(kElementCaptions[k]), 120, 360 + 290 * k,
                  3240);
    UserControl_Initialize();
}

void clsQT3952::InitControls()
{
    setRegisterWindow(32, 1);
    m_element = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::thermocoupleElements());
}

void clsQT3952::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"Frame_2", 3477}});
    for (int k = 0; k < 9; ++k) {
        if (const auto text = stringOf(kBoxIds[k]))
            setCaptionOf(QStringLiteral("chkFeature_%1").arg(k), *text);
    }
    // The ids run in option order, so option 3 takes text 2934 and option 9 takes 2940. An id
    // without a text leaves the German caption.
    for (int k = 0; k < 10; ++k) {
        if (const auto text = stringOf(2931 + k))
            setCaptionOf(QStringLiteral("optThermoTyp_%1").arg(k), *text);
    }
    // One text serves all three outputs, and the suffix tells them apart: option 11 gets the text
    // followed by (2µV). The suffixes hold a non-ASCII character, hence fromUtf8.
    if (const auto text = stringOf(2941)) {
        for (int k = 0; k < 3; ++k)
            setCaptionOf(QStringLiteral("optThermoTyp_%1").arg(10 + k), *text + QString::fromUtf8(kMicrovoltSuffix[k]));
    }
}

void clsQT3952::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_element->show(cell(32));
}

bool clsQT3952::ViewToData()
{
    // The box bits are settled first and the element code is put into the result, as both live in
    // R32: 0x0500 with element code 3 becomes 0x3500.
    cell(32) = m_element->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
