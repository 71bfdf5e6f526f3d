#include "views/term/analog/clsQT30580010.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {8, 11}};

struct Element {
    int code;
    const char* german;
    const char* english;   // nullptr: the German caption stays
};
const Element kElements[] = {{0, "Default = 0", nullptr},
                             {50, "NTC1K8", nullptr},
                             {51, "NTC1K8_TK", nullptr},
                             {52, "NTC2K2", nullptr},
                             {53, "NTC3K", nullptr},
                             {54, "NTC5K", nullptr},
                             {55, "NTC10K", nullptr},
                             {56, "NTC10KPRE", nullptr},
                             {57, "NTC10K_3054", nullptr},
                             {58, "NTC10KTYP2", nullptr},
                             {59, "NTC10KTYP3", nullptr},
                             {60, "NTC10KDALE", nullptr},
                             {61, "NTC10K3A221", nullptr},
                             {62, "NTC20K", nullptr},
                             {100, "Poti Auflösung 0.1 Ohm", "Poti Resolution 0.1 Ohm"},
                             {101, "Poti Auflösung 1 Ohm", "Poti Resolution 1 Ohm"},
                             {200, "NTC100K", nullptr},
                             {255, "Benutzer definiert = 255", "User Defined = 255"}};

const char* const kUnits[] = {"b - Parameter", "Ohm", "°C", "°C", "°C"};
const char* const kInitialTexts[] = {"3960", "1000", "25", "-40", "130"};

QString rowName(const char* prefix, int reg) { return QStringLiteral("%1R%2").arg(QLatin1String(prefix)).arg(reg); }

} // namespace

clsQT30580010::clsQT30580010(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(9840, 4950);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 5160, 1290);
    addCheck(features, QStringLiteral("chkFeature"), 0, QStringLiteral("Anwender Skalierung aktiv"), 120, 360, 4920);
    addCheck(features, QStringLiteral("chkFeature"), 1, QStringLiteral("Hersteller Skalierung aktiv"), 120, 660, 4920);
    addCheck(features, QStringLiteral("chkFeature"), 8, QStringLiteral("Kanal ausgeschaltet"), 120, 960, 4920);
    QGroupBox* types = addFrame(frame0, 2, QStringLiteral("Widerstandsthermometer"), 5400, 180, 4320, 1290);
    addOption(types, QStringLiteral("optThermoTyp"), 0, QStringLiteral("PT1000"), 120, 360, 4080);
    addOption(types, QStringLiteral("optThermoTyp"), 1, QStringLiteral("NI1000"), 120, 660, 4080);
    addOption(types, QStringLiteral("optThermoTyp"), 2, QStringLiteral("NI1000-5000"), 120, 960, 4080);

    auto* ntc = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frameNTC"), 120, 1590, 5160, 3240);
    ntc->setTitle(QString::fromUtf8("Auswahl der NTCs / Poti / b-Parameter"));
    int place = 0;
    for (const Element& e : kElements) {
        addOption(ntc, QStringLiteral("optElement"), e.code, QString::fromUtf8(e.german), 120 + 2340 * (place / 9),
                  360 + 315 * (place % 9), 2640);
        ++place;
    }
    auto* user = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frameUserDefined"), 5400, 1590, 4320, 2280);
    user->setTitle(QStringLiteral("Benutzer definiert"));
    for (int k = 0; k < 5; ++k) {
        const int reg = 41 + k;
        const int top = 360 + 360 * k;
        addLabel(user, rowName("lbl", reg), QStringLiteral("R%1:").arg(reg), 120, top + 30, 600);
        QLineEdit* field = addField(user, rowName("txt", reg), 780, top, 1200);
        field->setText(QLatin1String(kInitialTexts[k]));
        addLabel(user, rowName("lbl", reg) + u'e', QString::fromUtf8(kUnits[k]), 2100, top + 30, 2100);
    }
    UserControl_Initialize();
}

void clsQT30580010::InitControls()
{
    setRegisterWindow(32, 15);
    m_type = new OptionGroup(this, QStringLiteral("optThermoTyp"), rules::threeElements());
    m_element = new OptionGroup(this, QStringLiteral("optElement"), rules::ntcElements());
}

void clsQT30580010::InitLanguage(int32_t languageId)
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
    setCaptionOf(QStringLiteral("frameUserDefined"), QStringLiteral("User Defined"));
    setCaptionOf(QStringLiteral("lblR41e"), QString::fromUtf8("β (b parameter)"));
    setCaptionOf(QStringLiteral("lblR42e"), QString::fromUtf8("Ω (Ohm)"));
    setCaptionOf(QStringLiteral("frameNTC"), QStringLiteral("Choice of NTCs / Poti / b parameter."));
    for (const Element& e : kElements) {
        if (e.english)
            setCaptionOf(forms::controlName(QStringLiteral("optElement"), e.code), QLatin1String(e.english));
    }
}

void clsQT30580010::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_type->show(cell(32));
    m_element->show(cell(39));
    const bool user = m_element->selected() == rules::kUserDefinedElement;
    if (auto* frame = forms::findControl<QWidget>(this, QStringLiteral("frameUserDefined")))
        frame->setEnabled(user);
    for (const rules::NtcRow& row : rules::kNtcRows) {
        for (const char* prefix : {"lbl", "txt"}) {
            if (auto* w = forms::findControl<QWidget>(this, rowName(prefix, row.reg)))
                w->setEnabled(user);
        }
        if (auto* w = forms::findControl<QWidget>(this, rowName("lbl", row.reg) + u'e'))
            w->setEnabled(user);
        if (auto* field = forms::findControl<QLineEdit>(this, rowName("txt", row.reg)))
            field->setText(rules::ntcShownText(row.reg, cell(row.reg)));
    }
}

bool clsQT30580010::ViewToData()
{
    cell(32) = m_type->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    cell(39) = m_element->apply(cell(39));
    for (const rules::NtcRow& row : rules::kNtcRows) {
        const QString name = rowName("txt", row.reg);
        auto* field = forms::findControl<QLineEdit>(this, name);
        // A row the user cannot edit keeps the value read.
        if (!field || !field->isEnabled())
            continue;
        const auto entry = fieldNumber(name, QStringLiteral("R%1").arg(row.reg));
        if (!entry)
            return false;
        if (const auto value = rules::ntcRegisterOf(row.reg, *entry)) {
            cell(row.reg) = *value;
            continue;
        }
        forms::MsgBox::show(this,
                            pick(QStringLiteral("R%1: Zahlen zwischen %2 und %3%4 eingeben!"),
                                 QStringLiteral("R%1: Enter numbers between %2 and %3%4!"))
                                .arg(row.reg)
                                .arg(row.min)
                                .arg(row.max)
                                .arg(QString::fromUtf8(row.unit)),
                            pick(QStringLiteral("Falsche Eingabe"), QStringLiteral("Wrong input")),
                            forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
    }
    return true;
}

} // namespace tvk::term
