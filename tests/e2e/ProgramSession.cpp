/*
 * Runs the real main window inside the test process and operates it through its menu actions, its
 * tree and mouse events. The constructor fills the folders and settings, start() creates the
 * window, and the tree, menu, document and report helpers dereference that window, so they need a
 * successful start() first. login() goes through clickOnlineItem() and then checks the project
 * singleton for the online state. The free functions at the end prepare the settings and
 * environment for a simulated station and read a station file back.
 */
#include "ProgramSession.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/shell/frmMain.h"
#include "app/shell/modStartup.h"
#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "app/tools/RegisterTools.h"
#include "platform/com/ComponentRegistry.h"
#include "platform/forms/MsgBox.h"
#include "support/SimProcess.h"

namespace tvk::test {

namespace {

// Copies a folder tree (the installed resources) into another folder.
bool copyTree(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        return false;
    // Only files are visited, so an empty source folder is not recreated in the copy.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        // mkpath also succeeds for an existing folder, but QFile::copy never overwrites, so a file
        // already at the target ends the copy with false.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

ProgramSession::ProgramSession(const QList<QPair<QString, QString>>& settings)
{
    // The shipped resources as installed; not the build's share folder, which a program run from
    // the build tree writes into.
    EXPECT_TRUE(copyTree(QStringLiteral(TVK_SOURCE_DIR "/resources/files"), m_env.programFolder()));
    // These defaults are written before the caller's settings, so that an entry of the same name
    // in the list is set last.
    m_env.setUserValue(QStringLiteral("Splash"), QStringLiteral("0"));
    m_env.setUserValue(QStringLiteral("Language"), QStringLiteral("1"));
    for (const auto& [name, value] : settings)
        m_env.setUserValue(name, value);
}

ProgramSession::~ProgramSession()
{
    // The pointer is null when start() never ran, as in tests that use only the folders and
    // registry.
    if (m_window) {
        m_window->close();   // a logout first when online
        // Read again after close(): if closing already destroyed the window, the QPointer is null
        // and the delete does nothing.
        delete m_window.data();
    }
    // Deferred deletions normally wait for an event loop; delivering them here destroys those
    // objects before the program's end routine runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app::modStartup::fEndProgram();
    tools::unregisterToolWindows();
}

void ProgramSession::loadComponentLibraries()
{
    // The static's initialiser runs on the first call only, so later sessions in the same process
    // skip the loading.
    static const bool loaded = [] {
        com::ComponentRegistry::instance().loadLibraries(QStringLiteral(TVK_PLUGIN_DIR));
        return true;
    }();
    (void)loaded;
}

// A failed ASSERT returns from this method only; callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void ProgramSession::start()
{
    loadComponentLibraries();
    // The program's own windows behind the internal view names, as the program registers them.
    tools::registerToolWindows();
    QWidget* created = app::modStartup::Main([] {
        auto* window = new app::frmMain;
        window->MDIForm_Load();
        return window;
    });
    m_window = qobject_cast<app::frmMain*>(created);
    ASSERT_TRUE(m_window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
}

void ProgramSession::login()
{
    {
        // The prepared answer lives only for this block, which covers the login click.
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        ASSERT_TRUE(clickOnlineItem(1));
    }
    ASSERT_TRUE(online()) << reportLines().join(QLatin1Char('\n')).toStdString();
}

// True means the action was triggered, not that the login succeeded; callers check online() for
// that.
bool ProgramSession::clickOnlineItem(int index)
{
    QAction* item = m_window->findChild<QAction*>(QStringLiteral("mnuOnlineItem_%1").arg(index));
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

bool ProgramSession::online() const
{
    return app::clsProject::instance().Online();
}

QTreeWidget* ProgramSession::tree() const
{
    return m_window->tvTreeView();
}

QStringList ProgramSession::topTexts() const
{
    QStringList texts;
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        texts << tree()->topLevelItem(i)->text(0);
    return texts;
}

QStringList ProgramSession::childTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    // The null test comes first, so a missing node gives an empty list.
    for (int k = 0; item && k < item->childCount(); ++k)
        texts << item->child(k)->text(0);
    return texts;
}

QTreeWidgetItem* ProgramSession::viewNode(const QString& progId, const QString& userData, int pos) const
{
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        const app::ViewPtr view = app::modTreeView::viewOf(*it);
        // The position is compared as text: pos 10 matches "10" but not "010".
        if (view && view->progId() == progId && view->userData() == userData
            && view->IXmlData.attribute(QStringLiteral("Pos")) == QString::number(pos))
            return *it;
    }
    return nullptr;
}

void ProgramSession::doubleClick(QTreeWidgetItem* item)
{
    // An item below a collapsed parent has no valid visual rectangle, so there would be no point
    // to click.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree()->scrollToItem(item);
    const QRect rect = tree()->visualItemRect(item);
    ASSERT_TRUE(rect.isValid());
    // A user's double click: press and release, then the second press as a double click.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<app::frmDocument*> ProgramSession::viewDocuments() const
{
    QList<app::frmDocument*> docs;
    for (QMdiSubWindow* sub : m_window->documentWindows()) {
        auto* doc = qobject_cast<app::frmDocument*>(sub->widget());
        if (doc && doc->property(app::frmMain::kTagProperty).toString() != QLatin1String(app::frmMain::kStationGraphTag))
            docs << doc;
    }
    return docs;
}

QStringList ProgramSession::reportLines() const
{
    return boxLines(m_window->txtLogBox());
}

QList<QPair<QString, QString>> serialChannelTo(const SimProcess& sim)
{
    // The variable applies to the whole process and outlives the session, until it is replaced or
    // unset.
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    return {{QStringLiteral("Device"), QStringLiteral("0")}, {QStringLiteral("Port"), QStringLiteral("1")}};
}

QList<QPair<QString, QString>> nelmChannelTo(const SimProcess& sim, const QString& device)
{
    qputenv("TARVIK_NELM_TCP_PORT", QByteArray::number(sim.tcpPort()));
    return {{QStringLiteral("Device"), device},
            {QStringLiteral("NelmPexilNetId"), QStringLiteral("127.0.0.1.1.1")},
            {QStringLiteral("NelmPexilPort"), QStringLiteral("100")},
            {QStringLiteral("DeleteDevices"), QStringLiteral("0")}};
}

QStringList stationFileDevices(const QString& path)
{
    xml::Document doc;
    // An unreadable file therefore counts as one entry, while a readable one without devices gives
    // an empty list.
    if (!doc.load(path))
        return {QStringLiteral("cannot read %1: %2").arg(path, doc.errorString())};
    QStringList devices;
    for (const xml::Node& device : doc.selectNodes(QStringLiteral("/Station/Devices/Device")))
        devices << QStringLiteral("Pos %1: %2").arg(device.attribute(QStringLiteral("Pos")),
                                                   device.attribute(QStringLiteral("Name")));
    return devices;
}

} // namespace tvk::test
