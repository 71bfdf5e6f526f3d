#include "MainWindowSupport.h"

#include <QUuid>

#include "app/shell/Globals.h"
#include "app/shell/OnlineHandler.h"
#include "app/shell/clsCommon.h"
#include "app/shell/frmMain.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"

namespace tvk::test {

namespace {
const QString kCommonKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
}

void resetProgramState()
{
    app::clsProject::release();
    app::clsCommon::release();
    app::Globals& g = app::globals();
    g.clearObjects();
    g.gtxtLogBox = nullptr;
    g.gbDeveloper = false;
    app::gcolViews().clear();
    LanguageHelper().SetThreadLanguage(7, 1);
}

MainWindowEnvironment::MainWindowEnvironment()
{
    qputenv("TARVIK_RESOURCE_DIR", m_program.path().toLocal8Bit());
    qputenv("TARVIK_DATA_DIR", m_data.path().toLocal8Bit());
    resetProgramState();
}

MainWindowEnvironment::~MainWindowEnvironment()
{
    resetProgramState();
    qunsetenv("TARVIK_RESOURCE_DIR");
    qunsetenv("TARVIK_DATA_DIR");
}

QString MainWindowEnvironment::userValue(const QString& name, bool* exists) const
{
    QString value;
    const bool found = RegAccess().ReadRegString(HKEY_CURRENT_USER, kCommonKey, name, value);
    if (exists)
        *exists = found;
    return value;
}

void MainWindowEnvironment::setUserValue(const QString& name, const QString& value) const
{
    RegAccess().CreateRegString(HKEY_CURRENT_USER, kCommonKey, name, value);
}

QString MainWindowEnvironment::machineValue(const QString& name, bool* exists) const
{
    QString value;
    const bool found = RegAccess().ReadRegString(HKEY_LOCAL_MACHINE, kCommonKey, name, value);
    if (exists)
        *exists = found;
    return value;
}

void MainWindowEnvironment::setMachineValue(const QString& name, const QString& value) const
{
    RegAccess().CreateRegString(HKEY_LOCAL_MACHINE, kCommonKey, name, value);
}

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
    hooks.scanStation = [station](xml::Node& target) { target = station; };
    hooks.deleteDeviceFiles = [] {};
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
