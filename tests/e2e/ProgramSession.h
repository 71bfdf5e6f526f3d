#pragma once
// The program as a user meets it, inside the test's process: the shipped resources copied into a
// program folder of its own (as a fresh installation has them), a registry and data folder of its own, the component libraries
// loaded, the program's own windows registered behind the internal view names, and the real main
// window started through the program's start-up. Its menus are clicked
// by their objectNames and its tree by the mouse.
#include <memory>
#include <ostream>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "LoginSupport.h"
#include "app/shell/frmMain.h"

class QTreeWidget;
class QTreeWidgetItem;

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tvk::app {
class frmDocument;
}

namespace tvk::test {

class SimProcess;

class ProgramSession {
public:
    // Registry values of the common key set before the start (Splash 0 and English are set).
    explicit ProgramSession(const QList<QPair<QString, QString>>& settings = {});
    ~ProgramSession();

    // Loads the component libraries of the build once per process, as the program does at start.
    static void loadComponentLibraries();

    // Starts the program: start-up with the real main window, shown.
    void start();
    app::frmMain* window() const { return m_window.data(); }
    LoginEnvironment& environment() { return m_env; }
    QString programFolder() const { return m_env.programFolder(); }
    // Where the program writes its files.
    QString dataFolder() const { return m_env.dataFolder(); }

    // Clicks an item of the online menu (1 login, 2 logout); false when it is disabled.
    bool clickOnlineItem(int index);
    // Online > Login with its question confirmed; a failure (with the report box) when the program
    // is not online after it.
    void login();
    bool online() const;

    QTreeWidget* tree() const;
    // The texts of the top-level nodes, and of the children of a node.
    QStringList topTexts() const;
    static QStringList childTexts(const QTreeWidgetItem* item);
    // The first tree node whose view record has this ProgID and UserData, on the device at pos.
    QTreeWidgetItem* viewNode(const QString& progId, const QString& userData, int pos) const;
    // A double click with the mouse on a node (its parents expanded, scrolled into sight).
    void doubleClick(QTreeWidgetItem* item);
    // The open device views (documents that are not the station graphics).
    QList<app::frmDocument*> viewDocuments() const;

    QStringList reportLines() const;

private:
    LoginEnvironment m_env;
    QPointer<app::frmMain> m_window;
};

// Registry values that point a session at the simulated station: its serial line as COM1 (named
// in TARVIK_SERIAL_DEVICE_1), or its device-access port (TARVIK_NELM_TCP_PORT; net id
// 127.0.0.1.1.1, port 100, the old description files kept) as channel device ("1" the
// device-access channel, "2" the panel link).
QList<QPair<QString, QString>> serialChannelTo(const SimProcess& sim);
QList<QPair<QString, QString>> nelmChannelTo(const SimProcess& sim, const QString& device = QStringLiteral("1"));

// A station document file read back: the names of its devices in bus order ("Pos n: name"), or an
// error text as the only entry when it cannot be read.
QStringList stationFileDevices(const QString& path);

} // namespace tvk::test
