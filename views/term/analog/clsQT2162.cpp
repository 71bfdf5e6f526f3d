/*
 * Edits two times, R35 and R36, which the registers count in steps of 500 µs and the fields show
 * in µs. DataToView multiplies by 500; ViewToData checks each typed time and turns it back into
 * steps. A time that does not fit is refused with a message, and the step returns false. The flag
 * m_b picks between two layouts and two wordings of that message.
 */
#include "views/term/analog/clsQT2162.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/RegisterEntry.h"
#include "views/term/analog/AnalogRules.h"

namespace tvk::term {

clsQT2162::clsQT2162(bool b, QWidget* parent) : TermViewBase(Generation::Second, parent), m_b(b)
{
    // The frame "Betriebsart" ends at 180 + 780 = 960, so with it the values start at 1080;
    // without it they move up to its place at 180.
    const int top = b ? 180 : 1080;
    QGroupBox* frame0 = buildForm(7200, top + 1440);
    if (!b)
        addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 6960, 780);
    QGroupBox* values = addFrame(frame0, 3, QStringLiteral("Registerwerte"), 120, top, 6960, 1140);
    const char* captions[] = {"Watchdog-Zeit", "Minimale Ausschaltzeit"};
    for (int k = 0; k < 2; ++k) {
        const int reg = 35 + k;
        const int row = 360 + 390 * k;
        addLabel(values, QStringLiteral("LabelReg%1").arg(reg), QString::fromUtf8(captions[k]), 120, row + 30, 2280);
        addField(values, QStringLiteral("editReg%1").arg(reg), 2460, row, 1320);
        addSpin(values, QStringLiteral("UpDownReg%1").arg(reg), 3780, row);
        addLabel(values, forms::controlName(QStringLiteral("lblms"), k), QStringLiteral("µs   (Skalierung in 500µs)"), 4140,
                 row + 30, 2700);
    }
    UserControl_Initialize();
}

void clsQT2162::InitControls()
{
    setRegisterWindow(32, 6);
    // The spin buttons move by 500, one register step, so from a whole step they never reach a
    // time that ViewToData refuses as lying between two.
    bindSpin(QStringLiteral("UpDownReg35"), QStringLiteral("editReg35"), 500, 0, rules::kMaxWatchdogMicroseconds);
    bindSpin(QStringLiteral("UpDownReg36"), QStringLiteral("editReg36"), 500, 0, rules::kMaxWatchdogMicroseconds);
    // Only the view's own channel is written.
    if (auto* all = forms::findControl<QCheckBox>(this, QStringLiteral("chkAllChannels"))) {
        // Cleared before it is hidden, because a hidden check box keeps its tick and would still
        // count as ticked.
        all->setChecked(false);
        all->hide();
    }
}

void clsQT2162::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"Frame_3", 3514}});
    if (lang::isEnglish(languageId)) {
        setCaptionOf(QStringLiteral("LabelReg35"), QStringLiteral("Watchdog time"));
        setCaptionOf(QStringLiteral("LabelReg36"), QStringLiteral("Minimum fall time"));
    }
}

void clsQT2162::DataToView()
{
    // Widened first, so the multiplication runs in 64 bits. A cell of 3 shows as 1500.
    showNumber(QStringLiteral("editReg35"), int64_t(cell(35)) * 500);
    showNumber(QStringLiteral("editReg36"), int64_t(cell(36)) * 500);
}

bool clsQT2162::ViewToData()
{
    for (int reg : {35, 36}) {
        const QString field = QStringLiteral("editReg%1").arg(reg);
        const QString caption = captionOf(QStringLiteral("LabelReg%1").arg(reg));
        const auto entry = fieldEntry(field, caption, 0, rules::kMaxWatchdogMicroseconds);
        if (!entry)
            return false;
        // A time between two steps of 500 µs is refused naming them, never rounded without a word.
        if (entry->within(0, rules::kMaxWatchdogMicroseconds)) {
            // 1250 is refused here, naming 1000 and 1500. The range test around it leaves times
            // outside the limits to the range message further down.
            if (const auto beside = entry->stepsBeside(500)) {
                refuseField(field, betweenStepsReason(caption, fieldText(field), QString::number(beside->first),
                                                      QString::number(beside->second), languageId()));
                return false;
            }
        }
        // A time on a step becomes the register count, 1500 giving 3, and the loop goes on to the
        // next register.
        if (const auto steps = rules::watchdogSteps(*entry)) {
            cell(reg) = *steps;
            continue;
        }
        // Refused: Apply ends, nothing is written. The message names the text typed and the range;
        // a time too large is said to be so first, in the view's own words.
        const QString why = outOfRangeReason(caption, fieldText(field), QStringLiteral("0"),
                                             QString::number(rules::kMaxWatchdogMicroseconds),
                                             m_b ? languageId() : lang::German)
            + QStringLiteral(". ");
        // What gets this far is outside the range, and the range starts at 0. So an entry of 0 or
        // more can only be too large, while a negative one gets the range sentence alone.
        const bool tooLarge = entry->compare(0) >= 0;
        if (m_b)
            forms::MsgBox::show(this,
                                (tooLarge ? QStringLiteral("Der Wert ist zu groß. The value is too large. ") : QString())
                                    + why + nothingWrittenText(lang::German) + u' ' + nothingWrittenText(lang::English),
                                QStringLiteral("Falsche Eingabe / Wrong Input"), forms::MsgBox::Icon::None,
                                forms::MsgBox::Buttons::Ok);
        else
            forms::MsgBox::show(this, (tooLarge ? QStringLiteral("Der Wert ist zu groß. ") : QString()) + why
                                          + nothingWrittenText(lang::German),
                                QStringLiteral("Falsche Eingabe"), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
        // Once the message is closed, the cursor goes back to the field that was refused.
        if (auto* f = forms::findControl<QWidget>(this, field))
            f->setFocus();
        return false;
    }
    return true;
}

} // namespace tvk::term
