/*
 * Gives the main window tests their station, device and recording view. goOnline() puts the device
 * object and the scan hooks in place before setOnline(true), so the login finds both.
 * RecordingView keeps what it receives in static members, because the component registry makes the
 * instances, and ScopedRecordingView clears them at both ends of its registration.
 */
#include "MainWindowSupport.h"

#include <QUuid>

#include "app/core/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"

namespace tvk::test {

xml::Node loadGoldenStation(const QString& name)
{
    xml::Document doc;
    if (!doc.load(QStringLiteral(TVK_SOURCE_DIR "/tests/station/golden/") + name))
        return {};
    return doc.selectSingleNode(QStringLiteral("Station"));
}

std::shared_ptr<QuietDevice> goOnline(app::frmMain& window, const xml::Node& station)
{
    auto device = std::make_shared<QuietDevice>();
    app::globals().gobjDevCom = device;
    app::OnlineHandler::ScanHooks hooks;
    // The node is captured by value, since the hook stays set on the window after goOnline() has
    // returned.
    hooks.scanStation = [station](xml::Node& target) { target = station; };
    hooks.renewDeviceFiles = [] {};
    window.onlineHandler()->setScanHooks(hooks);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Cancel};
    app::clsProject::instance().setOnline(true);
    return device;
}

RecordingView::Received RecordingView::received;
DevComPtr RecordingView::replacementDevCom;
xml::Node RecordingView::replacementNode;

void RecordingView::reset()
{
    received = Received();
    replacementDevCom.reset();
    replacementNode = xml::Node();
}

QVariant RecordingView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    ++received.calls;
    received.params = UserData.toString();
    received.node = objDeviceNode;
    received.devCom = objDevCom.get();
    // The inputs are recorded first, so received shows what the caller passed and not the
    // replacement. An unset replacement leaves the caller's reference as it was.
    if (replacementDevCom)
        objDevCom = replacementDevCom;
    if (replacementNode)
        objDeviceNode = replacementNode;
    return 0;
}

ScopedRecordingView::ScopedRecordingView(const QString& progId) : m_progId(progId)
{
    RecordingView::reset();
    com::ComponentRegistry::instance().registerClass<RecordingView>(progId, QUuid::createUuid());
}

ScopedRecordingView::~ScopedRecordingView()
{
    com::ComponentRegistry::instance().unregisterClass(m_progId);
    RecordingView::reset();
}

} // namespace tvk::test
