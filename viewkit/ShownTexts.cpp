#include "viewkit/ShownTexts.h"

#include <QLineEdit>
#include <QVariant>

namespace tvk {

namespace {
const char* const kShownText = "tvkShownText";
} // namespace

void keepShownTexts(QWidget* root)
{
    // The form's own texts are no value read.
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (!e->property(kShownText).isValid())
            e->setProperty(kShownText, QString());
    }
}

void noteShownTexts(QWidget* root)
{
    // setText leaves a field unmodified, whether or not the text changed; typing (and a paste)
    // modifies it, and so does an entry shown again as typed.
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (e->property(kShownText).isValid() && !e->isModified())
            e->setProperty(kShownText, e->text().trimmed().isEmpty() ? QString() : e->text());
    }
}

bool showShownTextAgain(QLineEdit* field)
{
    if (!field || !field->text().trimmed().isEmpty())
        return false;
    const QString shown = field->property(kShownText).toString();
    if (shown.trimmed().isEmpty())
        return false;
    field->setText(shown);
    return true;
}

} // namespace tvk
