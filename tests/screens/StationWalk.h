#pragma once
// Walking the views of a station in the program's own main window, logged in to the simulated station
// program: the stations the walks visit, the channel that reaches each, the entries of the tree that
// open a view (in the tree's order) and where each lies, the document window a double click opened,
// and the steps that bring a view into the states a user works in (the DALI master's scan and its
// sub-views, the panel's memory read).
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <QList>
#include <QPair>
#include <QString>

class QMdiSubWindow;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tvk::test {

class ProgramSession;
class SimProcess;

// A station the program logs in to: a shipped one, or one of the tests' own.
struct Station {
    QString file;             // relative to resources/files/stations, or an absolute path
    bool panelLink = false;   // reached over the panel link, not the serial line
    int language = 0;         // 0 German, 1 English
};

// Every station file shipped (resources/files/stations/*.xml, the panel stations over the panel
// link) and the tests' DALI station with the other DALI master, once each, in German.
std::vector<Station> walkedStations();
// The station's file name without its folder and extension, letters and digits only ("dali_qt6401").
std::string stationCaseName(const Station& station);
void PrintTo(const Station& station, std::ostream* os);

// Registry values that point a program session at the station's simulated station.
QList<QPair<QString, QString>> channelTo(const Station& station, const SimProcess& sim);

// The entries of the tree that open a view, in the tree's order.
std::vector<QTreeWidgetItem*> viewEntries(QTreeWidget* tree);
// Where an entry lies: the device and each folder down to it ("Pos 1: QT6481-0000 > Channel 1 > Settings").
QString treePath(const QTreeWidgetItem* entry);
// The document windows that are open, but for the station graphics.
QList<QMdiSubWindow*> viewWindows(const ProgramSession& session);
// The view's own widget in its document window: the view control of a document, or the program's
// own window (an internal view).
QWidget* viewIn(QMdiSubWindow* sub);

using ViewStep = std::function<void(QWidget* view)>;

// The panel's memory grid once the view has read the memory.
void memoryRead(QWidget* view);
// The DALI master's device scan running: the button and its progress bar in sight.
void scanning(QWidget* view);
// The DALI master's device scan, started before, at its end.
void scanned(QWidget* view);
// The node of the DALI view's tree with that key ("Root", "03Device", ...) clicked: its sub-view
// stands beside the tree.
ViewStep subViewOf(const char* key);
// Whether the DALI view's tree holds a node with that key (a scan found the device).
bool hasSubView(QWidget* view, const char* key);

} // namespace tvk::test
