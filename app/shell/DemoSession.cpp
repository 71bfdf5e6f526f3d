/*
 * Drives the running program from environment variables through timers that arm sets on the main
 * window. The screenshot run works in one pass: it triggers the login action, picks a tree item,
 * opens it by the tree's own double-click signal, lets events run and then saves the grabbed
 * window. Each step needs the one before it, so the first failure reports to stderr and ends the
 * run with code 2.
 */
#include "app/shell/DemoSession.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/station/clsProject.h"
#include "app/station/clsView.h"
#include "app/station/modTreeView.h"
#include "platform/wait/Wait.h"
#include "platform/files/WholeFile.h"

namespace tvk::app::DemoSession {

namespace {

// Only asks the event loop to end and then returns, so callers leave with "return fail(...)" to
// skip their remaining steps.
void fail(const QString& text)
{
    QTextStream(stderr) << "demo session: " << text << Qt::endl;
    QCoreApplication::exit(2);
}

// Lets the window paint what the last step changed.
void settle(int milliseconds)
{
    wait::pumpFor(milliseconds, QEventLoop::AllEvents);
}

// Walks the tree from the top down, passing over items without a view. An empty wanted takes the
// first ProgID that starts with the prefix; otherwise the whole ProgID must match, case included.
// Null when nothing fits.
QTreeWidgetItem* firstTerminalView(QTreeWidget* tree, const QString& wanted)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const ViewPtr view = modTreeView::viewOf(*it);
        if (!view)
            continue;
        const QString progId = view->progId();
        if (wanted.isEmpty() ? progId.startsWith(QLatin1String("TvkTerm.clsQT")) : progId == wanted)
            return *it;
    }
    return nullptr;
}

void runScreenshot(QWidget* window, const QString& path)
{
    auto* login = window->findChild<QAction*>(QStringLiteral("mnuOnlineItem_1"));
    auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("tvTreeView"));
    if (!login || !tree)
        return fail(QStringLiteral("the main window has no login item or no tree"));
    login->trigger();
    // The state is read straight after the trigger, so the login has to be finished by the time
    // trigger() returns.
    if (!clsProject::instance().Online())
        return fail(QStringLiteral("the login failed; is the serial channel pointed at a station?"));

    QTreeWidgetItem* item = firstTerminalView(tree, qEnvironmentVariable("TARVIK_DEMO_VIEW"));
    if (!item)
        return fail(QStringLiteral("the tree holds no terminal view"));
    // Opens every ancestor, since an item under a collapsed parent could not be scrolled into
    // sight.
    for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    emit tree->itemDoubleClicked(item, 0);
    // The view fills the document area, in front of the station graphics.
    if (auto* area = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"))) {
        if (QMdiSubWindow* view = area->activeSubWindow())
            view->showMaximized();
    }
    settle(300);

    const QPixmap picture = window->grab();
    // The picture is encoded in memory first, so a failed encoding never touches the file at path.
    QByteArray png;
    QBuffer buffer(&png);
    QString why;
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return fail(QStringLiteral("cannot save the picture as %1").arg(path));
    if (!files::writeWholeFile(path, png, &why))
        return fail(QStringLiteral("cannot save the picture as %1: %2").arg(path, why));
    QTextStream(stdout) << "demo session: saved " << path << Qt::endl;
    window->close();   // logs out first
    QCoreApplication::exit(0);
}

} // namespace

void arm(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    QPointer<QWidget> window = mainWindow;
    const QString screenshot = qEnvironmentVariable("TARVIK_DEMO_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // A delay of 0 runs this once the event loop is going; exit codes set before that would
        // have no effect.
        QTimer::singleShot(0, mainWindow, [window, screenshot] {
            if (window)
                runScreenshot(window, screenshot);
        });
    }
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("TARVIK_QUIT_AFTER_MS", &ok);
    // An unset or non-numeric variable leaves ok false and a negative number is ignored, while 0
    // closes as soon as the loop runs.
    if (ok && quitAfter >= 0) {
        QTimer::singleShot(quitAfter, mainWindow, [window] {
            if (window)
                window->close();   // logs out first when online
            QCoreApplication::quit();
        });
    }
}

} // namespace tvk::app::DemoSession
