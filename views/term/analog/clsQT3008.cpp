/*
 * Edits three feature bits and a choice of three resistance thermometers, all held in R32.
 * buildHead lays out the two frames, InitControls ties the options to their codes, and the load
 * and store steps treat the register as one value: boxes first, then the element.
 */
#include "views/term/analog/clsQT3008.h"

#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// Box 8 is the odd one: it stands for bit 11, the others for the bit of their own number.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {8, 11}};
} // namespace

clsQT3008::clsQT3008(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    // The doubled && shows as a single &; one alone would be taken as a shortcut mark.
    buildHead(8280, 1650, 3960, QStringLiteral("NI1000 nach Landis&&Staefa-Kennlinie"));
    UserControl_Initialize();
}

// Places both frames side by side from the widths given and returns the outer frame, so that a
// caller can add to it. With 8280 and 3960 the second frame starts at 4200 and is 3960 wide,
// ending 120 short of the edge.
QGroupBox* clsQT3008::buildHead(int frameWidth, int frameHeight, int headWidth, const QString& option2)
{
    QGroupBox* frame0 = buildForm(frameWidth, frameHeight);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, headWidth, 1350);
    const int inner = headWidth - 240;
    addCheck(features, QStringLiteral("chkFeature"), 0, QStringLiteral("Anwender Skalierung aktiv"), 120, 360, inner);
    addCheck(features, QStringLiteral("chkFeature"), 1, QStringLiteral("Hersteller Skalierung aktiv"), 120, 660, inner);
    addCheck(features, QStringLiteral("chkFeature"), 8, QStringLiteral("Kanal ausgeschaltet"), 120, 960, inner);
    QGroupBox* elements = addFrame(frame0, 2, QStringLiteral("Widerstandsthermometer"), 240 + headWidth, 180,
                                   frameWidth - headWidth - 360, 1350);
    const int optionWidth = frameWidth - headWidth - 600;
    addOption(elements, QStringLiteral("optThermoTyp"), 0, QStringLiteral("PT1000"), 120, 360, optionWidth);
    addOption(elements, QStringLiteral("optThermoTyp"), 1, QStringLiteral("NI1000"), 120, 660, optionWidth);
    addOption(elements, QStringLiteral("optThermoTyp"), 2, option2, 120, 960, optionWidth);
    return frame0;
}

void clsQT3008::InitControls()
{
    setRegisterWindow(32, 1);
    m_element = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::threeElements());
}

void clsQT3008::InitLanguage(int32_t languageId)
{
    // The German captions from buildHead stay for every language but English.
    if (!lang::isEnglish(languageId))
        return;
    setEnglishCaptions(languageId, {{"chkFeature_0", 2900}, {"chkFeature_1", 2901}});
    setCaptionOf(QStringLiteral("Frame_1"), QStringLiteral("Operation Mode"));
    setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("Resistance Thermometer"));
    setCaptionOf(QStringLiteral("chkFeature_8"), QStringLiteral("Channel disabled"));
    setCaptionOf(QStringLiteral("optThermoTyp_0"), QStringLiteral("PT1000"));
    setCaptionOf(QStringLiteral("optThermoTyp_1"), QStringLiteral("NI1000"));
    setCaptionOf(QStringLiteral("optThermoTyp_2"), QStringLiteral("NI1000 Landis&&Staefa-characteristic"));
}

void clsQT3008::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_element->show(cell(32));
}

bool clsQT3008::ViewToData()
{
    // Nested so that the element is put into the value that already carries the new box bits, and
    // R32 is set once.
    cell(32) = m_element->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
