#include "viewkit/ShownTexts.h"

#include <QLineEdit>
#include <QVariant>

namespace tvk {

namespace {
const char* const kShownText = "tvkShownText";
} // namespace

void keepShownTexts(QWidget* root)
{
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (e->property(kShownText).isValid())
            continue;
        e->setProperty(kShownText, e->text());
        // setText leaves the field unmodified; typing (and a paste) modifies it. An empty text is
        // no value shown.
        QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
            if (!e->isModified() && !text.trimmed().isEmpty())
                e->setProperty(kShownText, text);
        });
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
