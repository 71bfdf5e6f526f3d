/*
 * Adds the three protocol buttons to the common table editor. The base calls the two overrides:
 * one turns the checked button into the flags value of the entry, the other checks the button that
 * matches the text in the list's third column. clearOwnFields is not overridden, so removing an
 * entry leaves the buttons as they stand.
 */
#include "views/term/controllertables/clsSpecificNW9550Table3.h"

#include <QGroupBox>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"

namespace tvk::term::tables {

namespace {

const EditorLook kAccessLook{"Sicherheitseinstellungen (IP/UDP):",
                       "Security Settings (IP/UDP):",
                       "Tabelle der zugriffsberechtigten Computer",
                       "List of accessibility Computers",
                       "Flags:",
                       "Flags:",
                       "IP/UDP",
                       QColor(0xF0, 0xC8, 0x00)};

} // namespace

clsSpecificNW9550Table3::clsSpecificNW9550Table3(QWidget* parent) : TableEditorBase(kAccessList, kAccessLook, parent)
{
    // The frame must exist before the buttons are placed, and UserControl_Initialize comes last
    // because it needs them. The flags box ends at 1200 + 855 = 2055 twips, within the height of
    // 2220.
    QGroupBox* settings = buildForm(2220);
    auto* flags = forms::makeControl<QGroupBox>(settings, QStringLiteral("frmFlags"), 120, 1200, 6240, 855);
    flags->setTitle(QStringLiteral("Flags"));
    flags->setFont(QFont());
    // The buttons share the flags box as parent, which is what makes Qt treat them as one
    // exclusive group.
    const auto option = [flags](const char* name, const QString& caption, int left, int width) {
        auto* o = forms::makeControl<QRadioButton>(flags, QString::fromLatin1(name), left, 360, width, 315);
        o->setText(caption);
        return o;
    };
    m_tcp = option("optTCP", QStringLiteral("TCP/IP"), 120, 1500);
    m_udp = option("optUDP", QStringLiteral("UDP/IP"), 1740, 1500);
    // "&&" shows one "&" without making an access key.
    m_both = option("optTCP_UDP", QStringLiteral("TCP/IP && UDP/IP"), 3360, 2760);
    UserControl_Initialize();
}

bool clsSpecificNW9550Table3::readOwnFields(EntryFields& fields)
{
    // With no button checked the entry gets kNoFlags; this is no refusal, so the result is true in
    // every case.
    fields.flags = m_tcp->isChecked() ? kTcp : m_udp->isChecked() ? kUdp : m_both->isChecked() ? kTcpUdp : kNoFlags;
    return true;
}

void clsSpecificNW9550Table3::showOwnColumn(const QString& text)
{
    // An empty flags cell leaves the buttons as they are.
    switch (flagsOfText(text)) {
    case kTcp:
        m_tcp->setChecked(true);
        break;
    case kUdp:
        m_udp->setChecked(true);
        break;
    case kTcpUdp:
        m_both->setChecked(true);
        break;
    default:
        break;
    }
}

} // namespace tvk::term::tables
