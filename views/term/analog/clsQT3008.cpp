#include "views/term/analog/clsQT3008.h"

#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {8, 11}};
} // namespace

clsQT3008::clsQT3008(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(8280, 1650);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 3960, 1350);
    addCheck(features, QStringLiteral("chkFeature"), 0, QStringLiteral("Anwender Skalierung aktiv"), 120, 360, 3720);
    addCheck(features, QStringLiteral("chkFeature"), 1, QStringLiteral("Hersteller Skalierung aktiv"), 120, 660, 3720);
    addCheck(features, QStringLiteral("chkFeature"), 8, QStringLiteral("Kanal ausgeschaltet"), 120, 960, 3720);
    QGroupBox* elements = addFrame(frame0, 2, QStringLiteral("Widerstandsthermometer"), 4200, 180, 3960, 1350);
    addOption(elements, QStringLiteral("optThermoTyp"), 0, QStringLiteral("PT1000"), 120, 360, 3720);
    addOption(elements, QStringLiteral("optThermoTyp"), 1, QStringLiteral("NI1000"), 120, 660, 3720);
    addOption(elements, QStringLiteral("optThermoTyp"), 2, QStringLiteral("NI1000 nach Landis&&Staefa-Kennlinie"), 120, 960,
              3720);
    UserControl_Initialize();
}

void clsQT3008::InitControls()
{
    setRegisterWindow(32, 1);
    m_element = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::threeElements());
}

void clsQT3008::InitLanguage(int32_t languageId)
{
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
    cell(32) = m_element->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
