/*
 * Adds six net id byte fields to the common table editor and carries them between form and entry.
 * The base calls the three overrides: the net id comes in as the dotted text of the list's third
 * column and goes back as six separate bytes.
 */
#include "views/term/controllertables/clsNW9550Table2.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"

namespace tvk::term::tables {

namespace {

const EditorLook kRoutingLook{"Routingtabelle (Nelm):",
                       "Routingtable (Nelm):",
                       "Routingtabelle der zugriffsberechtigten Computer",
                       "Routingtable of Accessibility Computers",
                       "Pexil Net ID:",
                       "Pexil Net ID:",
                       "Nelm",
                       QColor(0xD0, 0x20, 0x20)};

QString netId(int index)
{
    return forms::controlName(QStringLiteral("editPexilNetId"), index);
}

} // namespace

clsNW9550Table2::clsNW9550Table2(QWidget* parent) : TableEditorBase(kRoutingTable, kRoutingLook, parent)
{
    // The order matters: buildForm creates the frame that the fields sit on, and
    // UserControl_Initialize may run only when all of them exist.
    QGroupBox* settings = buildForm(1680);
    auto* label = forms::makeControl<QLabel>(settings, QStringLiteral("lblPexilnetID"), 120, 1230, 1800, 255);
    label->setText(QStringLiteral("Pexil Net ID:"));
    for (int i = 0; i < 6; ++i) {
        auto* f = forms::makeControl<QLineEdit>(settings, netId(i), 2040 + 600 * i, 1200, 540, 285);
        f->setAlignment(Qt::AlignCenter);
        f->setFont(QFont());
    }
    UserControl_Initialize();
}

bool clsNW9550Table2::readOwnFields(EntryFields& fields)
{
    for (int i = 0; i < 6; ++i) {
        const auto byte = takeByte(netId(i), QStringLiteral("lblPexilnetID"));
        // takeByte has already told the user. Bytes read before the refused one stay in fields, so
        // the caller must not store them after false.
        if (!byte)
            return false;
        fields.netId[static_cast<size_t>(i)] = *byte;
    }
    return true;
}

void clsNW9550Table2::showOwnColumn(const QString& text)
{
    const QStringList bytes = text.split(u'.');
    // value(i) gives an empty string for a missing part, so a short text blanks the remaining
    // fields instead of reading past the list.
    for (int i = 0; i < 6; ++i)
        setFieldText(netId(i), text.isEmpty() ? QString() : bytes.value(i));
}

void clsNW9550Table2::clearOwnFields()
{
    for (int i = 0; i < 6; ++i)
        setFieldText(netId(i), QStringLiteral("0"));
}

} // namespace tvk::term::tables
