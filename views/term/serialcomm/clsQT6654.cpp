/*
 * Offers the choice between 7 and 15 connections in R20, provided the terminal's firmware allows a
 * change. DataToView reads the firmware version and locks the choice when it is too old or
 * unknown. ViewToData relies on that lock, so the data must have been shown before it is taken
 * back. The register value itself passes through one option group in both directions.
 */
#include "views/term/serialcomm/clsQT6654.h"

#include <QGroupBox>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// The first firmware that lets the number of connections be changed.
constexpr int32_t kFirmwareUnlocking = 0x0102;
constexpr int kRegConnections = 20;
} // namespace

clsQT6654::clsQT6654(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6000, 1560);
    auto* frame = addFrame(frame0, 0, QStringLiteral("Safewren Verbindungen"), 120, 120, 5760, 1320);
    // InitLanguage and DataToView look the frame up by this name, so it must be the same in all
    // three places.
    frame->setObjectName(QStringLiteral("QT6654_Frame_0"));
    addOption(frame, QStringLiteral("opt6654"), 0, QStringLiteral("7 Safewren Verbindungen"), 240, 360, 5280);
    addOption(frame, QStringLiteral("opt6654"), 1, QStringLiteral("15 Safewren Verbindungen"), 240, 750, 5280);
    UserControl_Initialize();
}

void clsQT6654::InitControls()
{
    // One register is enough: the view reads and writes R20 alone.
    setRegisterWindow(kRegConnections, 1);
    // R20 = 1: 15 connections; anything else is shown as 7.
    m_connections = new OptionGroup(this, QStringLiteral("opt6654"), CodeField(0xFFFF, {0, 1}, 0, 0));
}

void clsQT6654::InitLanguage(int32_t languageId)
{
    // For other languages the German captions from the constructor stay.
    if (!lang::isEnglish(languageId))
        return;
    setCaptionOf(QStringLiteral("QT6654_Frame_0"), QStringLiteral("Safewren connections"));
    setCaptionOf(QStringLiteral("opt6654_0"), QStringLiteral("7 Safewren connections"));
    setCaptionOf(QStringLiteral("opt6654_1"), QStringLiteral("15 Safewren connections"));
}

int32_t clsQT6654::writeCodeWord() const
{
    return devcom::safetyCodeWord();
}

void clsQT6654::DataToView()
{
    // The firmware decides whether the choice may be changed; offline it cannot be known.
    int32_t firmware = 0;
    // Without a connection or a position no read is tried. The version then stays 0, which counts
    // as too old.
    if (isOnline() && position() != -1) {
        QString problem;
        // A failed read sets the version back to 0, so that a value left in the variable cannot
        // unlock the choice.
        if (deviceRead(channel(), family::kRegFirmware, 1, &firmware, problem) != 0)
            firmware = 0;
    }
    // Only the low 16 bits hold the version: 0x0101 locks the choice, 0x0102 leaves it open.
    if ((firmware & 0xFFFF) < kFirmwareUnlocking) {
        m_locked = true;
        for (const char* n : {"QT6654_Frame_0", "opt6654_0", "opt6654_1"}) {
            if (auto* w = forms::findControl<QWidget>(this, QLatin1String(n)))
                w->setEnabled(false);
        }
    }
    // This runs for a locked view too, so the user still sees which choice the terminal holds.
    m_connections->show(cell(kRegConnections));
}

bool clsQT6654::ViewToData()
{
    // The check comes before the cell is changed. Returning false after the message leaves R20 as
    // it was read.
    if (m_locked) {
        forms::MsgBox::show(this,
                            pick(QStringLiteral("Die Anzahl der Safewren Verbindungen kann erst ab Firmware 0102 "
                                                "geändert werden. Es wurde nichts geschrieben."),
                                 QStringLiteral("The number of Safewren connections can be changed from firmware "
                                                "0102 on only. Nothing was written.")),
                            QString(), forms::MsgBox::Icon::Information);
        return false;
    }
    cell(kRegConnections) = m_connections->apply(cell(kRegConnections));
    return true;
}

} // namespace tvk::term
