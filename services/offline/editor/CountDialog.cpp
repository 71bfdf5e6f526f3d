/*
 * Asks for a number of copies and hands back a count that is within its bounds. The constructor
 * builds the field, the spin button and the two buttons. accept() passes the field's text through
 * countFromText and either stores the result for value() or shows the text from countRefusal. Both
 * helpers trim the text and take the same bounds, so the message describes the very check that
 * failed.
 */
#include "services/offline/editor/CountDialog.h"

#include <algorithm>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/registry/RegAccess.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/WindowPlacement.h"
#include "interfaces/Language.h"

namespace tvk::offline {

std::optional<int> countFromText(const QString& text, int lower, int upper)
{
    const QString t = text.trimmed();
    // Testing for the digits 0 to 9 here turns down signs and inner blanks: toLongLong alone would
    // take "+5". The empty text needs its own test, because all_of is true for an empty range.
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // Parsed as 64 bits, so that 3000000000 arrives whole and fails the comparison with the bounds
    // instead of wrapping. Longer digit strings that overflow even this clear ok. The cast to int
    // below therefore cannot lose digits.
    const qlonglong number = t.toLongLong(&ok, 10);
    if (!ok || number < lower || number > upper)
        return std::nullopt;
    return static_cast<int>(number);
}

QString countRefusal(const QString& text, int lower, int upper, bool english)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return english ? QStringLiteral("Multiple: nothing typed; enter a whole number from %1 to %2.").arg(lower).arg(upper)
                       : QStringLiteral("Multiple: kein Wert eingegeben; erwartet wird eine ganze Zahl von %1 bis %2.")
                             .arg(lower)
                             .arg(upper);
    return english ? QStringLiteral("Multiple: \"%1\" is not a whole number from %2 to %3; no terminal was added.")
                         .arg(t)
                         .arg(lower)
                         .arg(upper)
                   : QStringLiteral("Multiple: \"%1\" ist keine ganze Zahl von %2 bis %3; es wurde keine Klemme "
                                    "hinzugefügt.")
                         .arg(t)
                         .arg(lower)
                         .arg(upper);
}

CountDialog::CountDialog(int value, int upper, int lower, const QString& label, const QString& caption,
                         QWidget* owner)
    : QDialog(owner), m_value(value), m_upper(upper), m_lower(lower)
{
    setObjectName(QStringLiteral("dlgMultiple"));
    setWindowTitle(caption);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("lblTerminal"));
    auto* multiple = new QLabel(QStringLiteral("&Multiple:"), this);
    multiple->setObjectName(QStringLiteral("lblMultiple"));
    m_field = new QLineEdit(QString::number(value), this);
    m_field->setObjectName(QStringLiteral("txtMultiple"));
    multiple->setBuddy(m_field);
    m_spin = new forms::SpinButton(this);
    m_spin->setObjectName(QStringLiteral("spnMultiple"));
    m_spin->setRange(lower, upper);
    m_spin->setValue(value);
    m_spin->setBuddy(m_field);
    m_field->setText(QString::number(value));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK also answers the Enter key, which leads to accept() and its check.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &CountDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CountDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label, 0, 0, 1, 3);
    grid->addWidget(multiple, 1, 0);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(0);
    fieldRow->addWidget(m_field);
    fieldRow->addWidget(m_spin);
    grid->addLayout(fieldRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    adjustSize();
    forms::placeOver(this, owner ? owner->window() : nullptr);
}

// QDialog::accept() runs only after a valid count, so a refusal leaves the dialog open. m_value
// changes only on that path: after Cancel, value() still gives the starting value, and callers
// must look at the result of exec() first.
void CountDialog::accept()
{
    const std::optional<int> count = countFromText(m_field->text(), m_lower, m_upper);
    if (!count) {
        // Refused as typed: the field keeps the text for the user to correct.
        forms::MsgBox::show(this, countRefusal(m_field->text(), m_lower, m_upper, lang::isEnglish(LanguageHelper::current())),
                            windowTitle(), forms::MsgBox::Icon::Exclamation);
        m_field->setFocus();
        // With the refused text selected, the next key typed replaces it.
        m_field->selectAll();
        return;
    }
    m_value = *count;
    QDialog::accept();
}

} // namespace tvk::offline
