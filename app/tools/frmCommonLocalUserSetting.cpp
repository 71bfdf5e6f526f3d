/*
 * Shows a coupler's name beside a placeholder text and carries fifteen register values from the
 * coupler and back. RefreshData stores the device and its connection and then reads;
 * cmdApply_Click writes m_image and reads again. Both go through ReadRegisters, which sets m_read,
 * the snapshot and the Apply button together. Until RefreshData has read successfully once, m_read
 * is false and Apply returns at once.
 */
#include "app/tools/frmCommonLocalUserSetting.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/core/AppStrings.h"
#include "app/tools/ToolControls.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::tools {

frmCommonLocalUserSetting::frmCommonLocalUserSetting(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmCommonLocalUserSetting"));
    setWindowTitle(english() ? QStringLiteral("Common: Local user-mapping")
                             : QStringLiteral("Allgemein: Lokales User-Mapping"));
    QWidget* c = createContainer()->contents();
    QGroupBox* frame7 = makeFrame(c, QStringLiteral("Frame7"), QString(), 120, 60, 5400, 600);
    makeLabel(frame7, QStringLiteral("lblType"), english() ? QStringLiteral("Type:") : QStringLiteral("Typ:"), 240, 220, 900, 285);
    m_valueType = makeLabel(frame7, QStringLiteral("lblValueType"), QString(), 1200, 220, 4000, 285);
    QGroupBox* frame1 = makeFrame(c, QStringLiteral("Frame1"), QString(), 120, 780, 5400, 1200);
    makeLabel(frame1, QStringLiteral("lbl"), english() ? QStringLiteral("Not available yet !") : QStringLiteral("Noch nicht verfügbar !"), 240, 450, 4900, 285);
    createStateLine(c, 120, 2100, 5400, 900);
    m_apply = makeButton(c, QStringLiteral("cmdApply"), english() ? app::appString(500) : QStringLiteral("&Übernehmen"),
                         2875, 3120);
    QPushButton* cancel = makeButton(c, QStringLiteral("cmdCancel"),
                                     english() ? app::appString(501) : QStringLiteral("&Abbrechen"), 4220, 3120);
    connect(m_apply, &QPushButton::clicked, this, &frmCommonLocalUserSetting::cmdApply_Click);
    connect(cancel, &QPushButton::clicked, this, &frmCommonLocalUserSetting::cmdCancel_Click);
    createContainer()->ArrangeConstituentControls();
    resize(forms::twipsSize(5900, 3920));
}

QVariant frmCommonLocalUserSetting::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    // "Typ:" names the coupler, as the common settings do.
    m_valueType->setText(objDeviceNode.attribute(QStringLiteral("Name")));
    // Ends a wait that an earlier Apply may have begun through readBackWhenAnswering, before this
    // device is read.
    stopAwaitingAnswer();
    clearState();
    ReadRegisters();
    return {};
}

// The snapshot is copied even after a failed read, so m_read, and not the arrays, tells whether
// the values count.
void frmCommonLocalUserSetting::ReadRegisters()
{
    m_read = readCouplerBlock(kTable, kCount, m_image.data());
    m_snapshot = m_image;
    m_apply->setEnabled(m_read);
}

void frmCommonLocalUserSetting::cmdApply_Click()
{
    if (!isOnline() || !m_read)
        return;
    clearState();
    stopAwaitingAnswer();
    const int32_t err = writeCells(0, kTable, 0, kCount, m_image.data());
    bool answerLost = false;
    if (err != 0)
        answerLost = reportWriteFailure(kTable, err);
    else if (m_image != m_snapshot)
        askReboot();
    // Reads back after a failed write too, so that the image and the Apply button follow what the
    // coupler answers now.
    ReadRegisters();
    // Needed only when the write's answer was lost and the read just made failed as well; the
    // callback uses the same method, so Apply comes back only with a successful read.
    if (answerLost && !m_read)
        readBackWhenAnswering(0, kTable, [this] { ReadRegisters(); });
}

void frmCommonLocalUserSetting::cmdCancel_Click()
{
    unload();
}

} // namespace tvk::tools
