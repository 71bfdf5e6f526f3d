/*
 * Asks for one number, a position or a length, and gives it back if the user accepts. run builds
 * the dialog, shows it and returns m_chosen; in between, each edit of the field goes through
 * textChanged, which parses the text with typedValue and lets inRange switch the OK button. With a
 * hook set, run does not block in exec but lets the hook operate the shown dialog.
 */
#include "services/offline/tablesync/PropertyDialog.h"

#include <optional>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/forms/WindowPlacement.h"
#include "services/offline/tablesync/SyncTexts.h"

namespace tvk::offline::sync {

namespace {

PropertyDialog::Hook& hook()
{
    static PropertyDialog::Hook h;
    return h;
}

} // namespace

// Returns the former hook so that it can be restored; an empty hook brings back the modal run.
PropertyDialog::Hook PropertyDialog::setHook(Hook h)
{
    Hook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

int PropertyDialog::typedValue(const QString& text)
{
    // The whole text, blanks around it aside, must be digits: "12ab" or "1 2" is no position, where
    // taking its leading digits would choose a position the user did not type.
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        if (value > 100000)
            continue;   // far beyond every range; keeps the number from overflowing
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Neither range includes 0, which is what typedValue gives for an unusable text, so such a text
// disables OK.
bool PropertyDialog::inRange(Kind kind, int value)
{
    return kind == Kind::Position ? value >= 1 && value <= 255 : value >= 1 && value <= 256;
}

PropertyDialog::PropertyDialog(Kind kind, int language, int value, int shown, int devicePos, QWidget* owner)
    : QDialog(owner), m_kind(kind), m_chosen(value)
{
    const bool position = kind == Kind::Position;
    setObjectName(position ? QStringLiteral("dlgPosition") : QStringLiteral("dlgLength"));
    // For a position the edited value itself tells coupler from terminal; for a length, value is
    // the length, so devicePos decides. Length 64 at device position 0 gives the coupler table's
    // title.
    const bool coupler = (position ? value : devicePos) == 0;
    setWindowTitle(text(position ? (coupler ? TxtCouplerProperties : TxtTerminalProperties)
                                 : (coupler ? TxtTableProperties : TxtChannelProperties),
                        language));
    auto* grid = new QGridLayout(this);
    auto* valueLabel = new QLabel(position ? QStringLiteral("Pos") : text(TxtLength, language), this);
    auto* shownLabel = new QLabel(text(position ? TxtType : TxtNumber, language), this);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(position ? QStringLiteral("cboPos") : QStringLiteral("cboLength"));
    m_choice->setEditable(true);
    m_shown = new QLineEdit(QString::number(shown), this);
    m_shown->setObjectName(position ? QStringLiteral("txtType") : QStringLiteral("txtNumber"));
    m_shown->setEnabled(false);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(text(TxtCancel, language), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(valueLabel, 0, 0);
    grid->addWidget(shownLabel, 0, 1);
    grid->addWidget(m_choice, 1, 0);
    grid->addWidget(m_shown, 1, 1);
    grid->addWidget(m_ok, 2, 0);
    grid->addWidget(m_cancel, 2, 1);
    if (position) {
        for (int p = 1; p <= 254; ++p)
            m_choice->addItem(QString::number(p));
        // The list starts at 1, so position 5 is index 4.
        if (value >= 1 && value <= 255)
            m_choice->setCurrentIndex(value - 1);
        m_choice->setEditText(value == 0 ? QStringLiteral("0") : value >= 1 && value <= 255 ? QString::number(value) : QString());
    } else {
        for (int l : {32, 64, 128, 256})
            m_choice->addItem(QString::number(l));
        // Adding items to the empty box has already selected the first, 32; this puts the real
        // length in the field, even one that is not in the list, such as 40.
        m_choice->setEditText(QString::number(value));
    }
    m_ok->setEnabled(true);
    // Connected after the field is filled, so the filling does not run textChanged: m_chosen keeps
    // the value passed in and OK starts enabled, even for the coupler's 0.
    connect(m_choice, &QComboBox::editTextChanged, this, &PropertyDialog::textChanged);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PropertyDialog::textChanged(const QString& text)
{
    // Stored even when out of range. Typing 300 for a position makes m_chosen 300, but OK is then
    // disabled.
    m_chosen = typedValue(text);
    m_ok->setEnabled(inRange(m_kind, m_chosen));
}

std::optional<int> PropertyDialog::run(Kind kind, int language, int value, int shown, int devicePos, const QPoint& at,
                                       QWidget* owner)
{
    PropertyDialog dialog(kind, language, value, shown, devicePos, owner);
    dialog.move(at);
    forms::fitToScreen(&dialog);
    bool accepted = false;
    if (hook()) {
        // show returns at once and there is no exec result, so the accepted signal sets the flag.
        // A hook that returns without accepting counts as cancelled.
        connect(&dialog, &QDialog::accepted, &dialog, [&accepted] { accepted = true; });
        dialog.show();
        hook()(dialog);
    } else {
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return std::nullopt;
    return dialog.chosen();
}

} // namespace tvk::offline::sync
