/*
 * Adds the choice of an NTC or potentiometer element and the five rows of a user-defined element
 * to the resistance-thermometer view. Each step runs the base step first, which deals with R32,
 * and then its own part for R39 and R41 to R45. DataToView enables the rows according to the
 * element it has just shown, and ViewToData relies on that state to decide which rows to check.
 * Checking stops at the first refused row, and the return value tells whether all went through.
 */
#include "views/term/analog/clsQT30580010.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/RegisterEntry.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// The code is also the number of the option control, so the controls have names with gaps, such as
// optElement_62 followed by optElement_100.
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

// Units and starting texts by row, index 0 being R41 and index 4 being R45. The texts are numbers
// as shown, not register values: the 1000 ohm of R42 stand for a register value of 100.
const char* const kUnits[] = {"b - Parameter", "Ohm", "°C", "°C", "°C"};
const char* const kInitialTexts[] = {"3960", "1000", "25", "-40", "130"};

// Makes names such as txtR42 and lblR42; callers append an e for the unit label, lblR42e. The
// constructor, InitLanguage and both data steps depend on this one pattern.
QString rowName(const char* prefix, int reg) { return QStringLiteral("%1R%2").arg(QLatin1String(prefix)).arg(reg); }

} // namespace

// The Unbuilt base constructor leaves the form to this one, which has buildHead make the form in
// the size needed here and then places its own frames below the head, from 1590 down.
clsQT30580010::clsQT30580010(QWidget* parent) : clsQT3008(Unbuilt{}, parent)
{
    QGroupBox* frame0 = buildHead(9840, 4950, 5160, QStringLiteral("NI1000-5000"));
    auto* ntc = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frameNTC"), 120, 1590, 5160, 3240);
    ntc->setTitle(QString::fromUtf8("Auswahl der NTCs / Poti / b-Parameter"));
    int place = 0;
    for (const Element& e : kElements) {
        // Nine options to a column, placed by a running count because the codes have gaps. The
        // 18th, code 255, has place 17: column 1, row 8, so left 2460 and top 2880.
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
    clsQT3008::InitControls();
    // Comes after the base step so that this wider window is the one that stays; R39 and R41 to
    // R45 have to lie inside it.
    setRegisterWindow(32, 15);
    m_ntcElement = new OptionGroup(this, QStringLiteral("optElement"), rules::ntcElements());
}

void clsQT30580010::InitLanguage(int32_t languageId)
{
    clsQT3008::InitLanguage(languageId);
    if (!lang::isEnglish(languageId))
        return;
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
    clsQT3008::DataToView();
    m_ntcElement->show(cell(39));
    // Taken from the option that show() has just set from R39, so the order of these lines
    // matters. No step here reacts to a click: picking 255 in the form leaves the rows as they are
    // until the data is shown again.
    const bool user = m_ntcElement->selected() == rules::kUserDefinedElement;
    if (auto* frame = forms::findControl<QWidget>(this, QStringLiteral("frameUserDefined")))
        frame->setEnabled(user);
    for (const rules::NtcRow& row : rules::kNtcRows) {
        for (const char* prefix : {"lbl", "txt"}) {
            if (auto* w = forms::findControl<QWidget>(this, rowName(prefix, row.reg)))
                w->setEnabled(user);
        }
        // The unit label has its letter at the end of the name, so the prefix loop above does not
        // reach it.
        if (auto* w = forms::findControl<QWidget>(this, rowName("lbl", row.reg) + u'e'))
            w->setEnabled(user);
        if (auto* field = forms::findControl<QLineEdit>(this, rowName("txt", row.reg)))
            field->setText(rules::ntcShownText(row.reg, cell(row.reg)));
    }
}

bool clsQT30580010::ViewToData()
{
    clsQT3008::ViewToData();
    cell(39) = m_ntcElement->apply(cell(39));
    // An accepted row is written to its cell at once. When a later row is refused, the cells of
    // R39 and of the rows before it already hold the new values.
    for (const rules::NtcRow& row : rules::kNtcRows) {
        const QString name = rowName("txt", row.reg);
        auto* field = forms::findControl<QLineEdit>(this, name);
        // A row the user cannot edit keeps the value read.
        if (!field || !field->isEnabled())
            continue;
        // The range as the row shows its numbers: R42 in ohm, ten times its register.
        const int64_t shownPerRegister = row.reg == 42 ? 10 : 1;
        const QString caption = QStringLiteral("R%1").arg(row.reg);
        const QString unit = QString::fromUtf8(row.unit);
        const QString min = QString::number(row.min * shownPerRegister) + unit;
        const QString max = QString::number(row.max * shownPerRegister) + unit;
        const auto entry = fieldEntry(name, caption, row.min * shownPerRegister, row.max * shownPerRegister);
        if (!entry)
            return false;
        // The rows with one shown unit per register step take whole numbers only, so 25.5 in R43
        // is refused here. The reason is also told whether the number lies outside the range, so
        // one message can cover both.
        if (shownPerRegister == 1 && entry->hasFraction()) {
            refuseField(name, notWholeReason(caption, field->text(), min, max,
                                             !entry->within(row.min, row.max), languageId()));
            return false;
        }
        // R42 holds tens of ohms: a number between two of them is refused naming them.
        if (shownPerRegister != 1 && entry->within(row.min * shownPerRegister, row.max * shownPerRegister)) {
            // With a step of 10, an entry of 1234 lies between 1230 and 1240, and the refusal
            // names both. Numbers outside the range skip this test and get the range message
            // further down.
            if (const auto beside = entry->stepsBeside(shownPerRegister)) {
                refuseField(name, betweenStepsReason(caption, field->text(), QString::number(beside->first) + unit,
                                                     QString::number(beside->second) + unit, languageId()));
                return false;
            }
        }
        // For R42 the shown number becomes tens of ohms: 1230 is stored as 123. No value means the
        // number does not fit the row, which leads to the refusal below.
        if (const auto value = rules::ntcRegisterOf(row.reg, *entry)) {
            cell(row.reg) = *value;
            continue;
        }
        refuseField(name, outOfRangeReason(caption, field->text(), min, max, languageId()));
        return false;
    }
    return true;
}

} // namespace tvk::term
