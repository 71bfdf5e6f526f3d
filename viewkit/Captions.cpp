/*
 * Puts texts on widgets found by object name, and reads them back without their access-key marks.
 * applyEnglishCaptions looks each id up in the string table and hands the text to setCaption,
 * which finds the widget and lets setCaptionText try the kinds that carry a caption. No state is
 * kept between calls.
 */
#include "viewkit/Captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "viewkit/StringTable.h"

namespace tvk {

bool setCaption(QWidget* root, const QString& objectName, const QString& text)
{
    if (!root)
        return false;
    // findChild searches only below root, so root's own name is compared first.
    QWidget* w = root->objectName() == objectName
        ? root
        : root->findChild<QWidget*>(objectName, Qt::FindChildrenRecursively);
    if (!w)
        return false;
    // False here means another kind of widget, not a failure: the text then goes into a line edit
    // or the window title.
    if (setCaptionText(w, text))
        return true;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else
        w->setWindowTitle(text);
    return true;
}

bool setCaptionText(QWidget* w, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else
        return false;
    return true;
}

QString captionWithoutAccessKey(QWidget* root, const QString& objectName)
{
    // Unlike setCaption, root itself is not matched; a null root ends in the objectName fallback.
    QWidget* w = root ? root->findChild<QWidget*>(objectName, Qt::FindChildrenRecursively) : nullptr;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        text = g->title();
    else
        return objectName;
    QString out;
    // "A&&B &C" gives "A&B C"; a lone "&" at the end is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

int applyEnglishCaptions(QWidget* root, int32_t languageId, const StringTable& table,
                         std::span<const CaptionId> captions)
{
    if (!lang::isEnglish(languageId))
        return 0;
    int set = 0;
    for (const CaptionId& c : captions) {
        const auto text = table.text(c.id);
        if (text && setCaption(root, QLatin1String(c.control), *text))
            ++set;
    }
    return set;
}

std::span<const CaptionId> commonCaptions()
{
    // Static, because the returned span only points at the array.
    static const CaptionId common[] = {
        {"cmdApply", 109}, {"cmdCancel", 104}, {"chkAllChannels", 2870},
        {"lblPos", 110},   {"lblChannel", 112}, {"lblType", 111},
    };
    return common;
}

} // namespace tvk
