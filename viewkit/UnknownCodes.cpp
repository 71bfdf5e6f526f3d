/*
 * Keeps the mark for an unknown code as a dynamic property on the control itself, so no separate
 * list has to follow the controls' lifetime. markUnknownCode() sets or empties that property, and
 * unknownCodeNotes() later walks the widget tree and turns each mark into a sentence headed by the
 * control's caption.
 */
#include "viewkit/UnknownCodes.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

#include "platform/forms/TextFit.h"
#include "viewkit/Captions.h"

namespace tvk {

namespace {

const char* const kUnknownCode = "tvkUnknownCode";

// Trims before looking for colons, since a trailing space would hide them: "&Type: " becomes
// "Type". The note then adds its own colon.
QString plainCaption(QString text)
{
    text = forms::withoutMnemonics(text).trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The caption of a control as the user sees it: the label that stands left of it on its row, else
// the title of the frame it stands in.
QString captionOf(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    // A radio button skips the label search and takes its name from the frame around it.
    if (!qobject_cast<const QRadioButton*>(control)) {
        const QRect row = control->geometry();
        const QLabel* nearest = nullptr;
        for (const QLabel* l : parent->findChildren<const QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect g = l->geometry();
            // A label counts only if it is not hidden, ends no further right than the control's
            // left edge and overlaps its row vertically.
            if (l->isHidden() || g.right() > row.left() || g.bottom() < row.top() || g.top() > row.bottom())
                continue;
            if (!nearest || g.right() > nearest->geometry().right())
                nearest = l;
        }
        // If the nearest label has no text, the frame title is used, not the next label further
        // left.
        if (nearest && !plainCaption(nearest->text()).isEmpty())
            return plainCaption(nearest->text());
    }
    for (const QWidget* w = parent; w; w = w->parentWidget()) {
        if (const auto* frame = qobject_cast<const QGroupBox*>(w); frame && !frame->title().trimmed().isEmpty())
            return plainCaption(frame->title());
    }
    return {};
}

} // namespace

void markUnknownCode(QWidget* control, const QString& codeText)
{
    if (control)
        control->setProperty(kUnknownCode, codeText);
}

QString unknownCodeEntry(int32_t code, bool hex)
{
    // toUpper() also raises the prefix, so it is put back: 0x0c00 becomes 0X0C00, then 0x0C00. The
    // mask keeps a negative code to four digits, -1 giving 0xFFFF.
    return QStringLiteral("Code ")
        + (hex ? QStringLiteral("0x%1").arg(code & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"))
               : QString::number(code));
}

QStringList unknownCodeNotes(const QWidget* root, int32_t languageId)
{
    QStringList notes;
    if (!root)
        return notes;
    for (const QWidget* w : root->findChildren<const QWidget*>()) {
        // A control never marked and one whose mark was emptied both give an empty string here.
        const QString code = w->property(kUnknownCode).toString();
        if (code.isEmpty())
            continue;
        const QString caption = captionOf(w);
        const QString note = lang::pick(languageId,
                                        QStringLiteral("%1 kennt diese Ansicht nicht, er wird wie gelesen zurückgeschrieben"),
                                        QStringLiteral("%1 is not known to this view and is written back as read"))
                                 .arg(code);
        notes << (caption.isEmpty() ? note : caption + QStringLiteral(": ") + note);
    }
    return notes;
}

void clearOption(QRadioButton* option)
{
    if (!option)
        return;
    // Qt keeps the checked button of an exclusive group checked, so both the group's and the
    // button's own exclusivity are lifted around setChecked(false) and then restored as found.
    QButtonGroup* group = option->group();
    const bool groupExclusive = group && group->exclusive();
    const bool exclusive = option->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

} // namespace tvk
