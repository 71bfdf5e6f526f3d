// Every view a user opens on a screen of 1280 x 800, in German and in English: the program's main
// window maximised on that screen, logged in once to each shipped station, and every view of its tree
// opened in turn in its document window (a dialog a view opens by itself is looked at and cancelled:
// it stands over the main window, whole). Every control of the view lies whole inside the part of its window that is in
// sight (a control inside a scrolling area may lie beyond it, where that area scrolls to it), its text
// is not cut, a grid shows all its columns, and a view no wider than the area does not scroll
// sideways. The pictures go to TARVIK_SCREENSHOT_DIR when it is set.
#include <algorithm>
#include <functional>
#include <tuple>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QApplication>
#include <cstdio>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <QStyle>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "StationWalk.h"
#include "app/station/clsView.h"
#include "app/station/frmDocument.h"
#include "app/station/modTreeView.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "support/FontSet.h"
#include "support/Growth.h"
#include "support/SimProcess.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::test {

namespace {

bool isControl(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
        || qobject_cast<const forms::SpinButton*>(w);
}

// The scrolled window that a cutting container is (or whose contents it is), or null.
const ScrolledWindow* scrolledWindowOf(const QWidget* clip)
{
    for (const QWidget* s : std::initializer_list<const QWidget*>{clip, clip->parentWidget()}) {
        if (const auto* sw = qobject_cast<const ScrolledWindow*>(s))
            return sw;
    }
    return nullptr;
}

// Whether the container that cuts a control scrolls to it: a scrolled window (the view's own, or
// one inside it), or a scroll area, whose bar in that direction is shown.
bool scrollsTo(const QWidget* clip, bool sideways)
{
    const Qt::Orientation along = sideways ? Qt::Horizontal : Qt::Vertical;
    auto barShown = [along](const QScrollBar* bar) {
        return bar && bar->orientation() == along && bar->isVisible() && bar->maximum() > 0;
    };
    if (const ScrolledWindow* sw = scrolledWindowOf(clip)) {
        for (const QScrollBar* bar : sw->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
            if (barShown(bar))
                return true;
        }
        return false;
    }
    for (const QWidget* s = clip; s; s = s->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(s))
            return barShown(sideways ? area->horizontalScrollBar() : area->verticalScrollBar());
        if (s != clip)
            break;
    }
    if (const auto* area = clip->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(clip->parentWidget()->parentWidget()) : nullptr)
        return barShown(sideways ? area->horizontalScrollBar() : area->verticalScrollBar());
    return false;
}

// The controls of the document window that are cut by the window's edge or by a container, or whose
// text is wider than they are.
QStringList outOfSight(QWidget* doc, QWidget* sight, bool tall = false)
{
    QStringList out;
    for (QWidget* w : doc->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(sight) || !isControl(w))
            continue;
        // Inside a list, a field or a box of its own (the parts of a combo box or a scroll bar).
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != doc; p = p->parentWidget()) {
            const bool surface = qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QAbstractItemView*>(p)
                && !qobject_cast<QPlainTextEdit*>(p) && !qobject_cast<QTextEdit*>(p);
            part = part || (isControl(p) && !surface && !qobject_cast<QLabel*>(p));
        }
        if (part || qobject_cast<QScrollBar*>(w))
            continue;
        QRect seen(w->mapTo(sight, QPoint(0, 0)), w->size());
        const QRect whole = seen;
        bool reachable = false;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QRect parentRect(p->mapTo(sight, QPoint(0, 0)), p->size());
            const QRect before = seen;
            seen &= parentRect;
            // A cut at the top or bottom of a scrolling area is reached by scrolling; at its side
            // only the room a control was stretched to may lie beyond it, never what it shows. The
            // view's own scrolled window (the document window scrolling) may cut a control at its
            // edge, but what it leaves wholly out of sight the user does not see to scroll to; an
            // area inside the view that scrolls (a list, a sub-view's area) may hold it beyond.
            const bool sideways = before.left() < parentRect.left() || before.right() > parentRect.right();
            const ScrolledWindow* sw = scrolledWindowOf(p);
            const bool viewsOwn = sw && sw->objectName() == QLatin1String("ScrolledWindow1");
            if (seen != before && scrollsTo(p, sideways) && (!sideways || seen.width() >= w->sizeHint().width())
                && (!seen.isEmpty() || !viewsOwn || (tall && !sideways)))
                reachable = true;
            if (p == sight)
                break;
        }
        if (seen != whole && !reachable)
            out << QStringLiteral("%1 (%2): %3,%4 %5x%6 shows only %7x%8")
                       .arg(w->objectName(), QLatin1String(w->metaObject()->className()))
                       .arg(whole.x()).arg(whole.y()).arg(whole.width()).arg(whole.height())
                       .arg(seen.width()).arg(seen.height());
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty()
                                                                   && !Qt::mightBeRichText(label->text())) {
            int width = 0;
            for (const QString& line : label->text().split(u'\n'))
                width = std::max(width, fm.horizontalAdvance(line));
            if (width > label->contentsRect().width())
                out << QStringLiteral("%1 \"%2\": text %3 px, room %4 px")
                           .arg(label->objectName(), label->text()).arg(width).arg(label->contentsRect().width());
        }
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap()
                                                                   && label->heightForWidth(label->contentsRect().width())
                                                                          > label->contentsRect().height())
            out << QStringLiteral("%1 \"%2\": the wrapped text is cut at the bottom").arg(label->objectName(), label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()
                                                                          && !qobject_cast<const QAbstractButton*>(w->parentWidget())) {
            const int width = fm.horizontalAdvance(QString(button->text()).remove(u'&'));
            if (qobject_cast<const QPushButton*>(w) && width + 4 > button->width())
                out << QStringLiteral("%1 \"%2\": text %3 px, button %4 px")
                           .arg(button->objectName(), button->text()).arg(width).arg(button->width());
        }
        // A list of columns shows them all, and each cell whole.
        if (const auto* list = qobject_cast<const QTreeWidget*>(w); list && list->columnCount() > 1) {
            if (list->horizontalScrollBar()->maximum() > 0)
                out << QStringLiteral("%1: its columns are wider than the list").arg(list->objectName());
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                const QTreeWidgetItem* item = list->topLevelItem(r);
                for (int c = 0; c < list->columnCount(); ++c) {
                    // The cell's text as drawn (its blanks too), inside the cell's margins.
                    const int room = list->header()->sectionSize(c)
                        - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
                    if (list->fontMetrics().horizontalAdvance(item->text(c)) > room)
                        out << QStringLiteral("%1 row %2 column %3 \"%4\" is cut").arg(list->objectName()).arg(r).arg(c).arg(item->text(c));
                }
            }
        }
        // A grid (which may scroll its columns) shows each heading and cell whole.
        if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    const QTableWidgetItem* item = table->item(r, c);
                    if (item && table->fontMetrics().horizontalAdvance(item->text()) + 6 > table->columnWidth(c))
                        out << QStringLiteral("%1 cell %2,%3 \"%4\" is cut").arg(table->objectName()).arg(r).arg(c).arg(item->text());
                }
                if (const QTableWidgetItem* head = table->verticalHeaderItem(r);
                    head && table->verticalHeader()->isVisible()
                    && table->fontMetrics().horizontalAdvance(head->text()) + 8 > table->verticalHeader()->width())
                    out << QStringLiteral("%1 row heading \"%2\" is cut").arg(table->objectName(), head->text());
            }
        }
    }
    return out;
}

// The page of the nearest tab control that holds the widget, or null.
QWidget* enclosingPage(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && p->parentWidget(); p = p->parentWidget()) {
        // A page's parent is the tab control's stack, whose parent is the tab control.
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); tabs && tabs->indexOf(p) >= 0)
            return p;
    }
    return nullptr;
}

// The named control of the view shows whole without scrolling: inside every area that holds it.
ViewStep wholeInSight(const char* name)
{
    return [name](QWidget* view) {
        auto* control = view->findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(control) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        const QRect rect(control->mapTo(view->window(), QPoint(0, 0)), control->size());
        for (QWidget* p = control->parentWidget(); p && p != view->window(); p = p->parentWidget()) {
            const QRect area(p->mapTo(view->window(), QPoint(0, 0)), p->size());
            EXPECT_TRUE(area.contains(rect)) << name << " (bottom " << rect.bottom() << ") is cut by " << p->objectName().toStdString() << " (bottom " << area.bottom() << ", "
                                             << p->metaObject()->className() << ")";
        }
    };
}

// After Apply, while the coupler reboots, the notice says what to do next, whole.
void applied(QWidget* view)
{
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    if (auto* apply = view->findChild<QAbstractButton*>(QStringLiteral("cmdApply")))
        apply->click();
}

// What a view of a ProgID goes through besides being opened: what is done in it before it is looked
// at, and further states, each brought about in turn and looked at (named in its pictures).
struct ViewStates {
    const char* progId;
    ViewStep prepare;
    std::vector<std::pair<const char*, ViewStep>> states = {};
    // The view is wider than the document area, so that it scrolls sideways.
    bool wide = false;
    // The view is taller than the document area, so that it scrolls down to what lies below it.
    bool tall = false;
};

// The DALI views: the device scan in progress and at its end, then the commands of the root node
// and the four pages of device 3, which the scan finds.
const std::vector<std::pair<const char*, ViewStep>> kDaliStates = {
    {"scanning", scanning},        {"scanned", scanned},
    {"Root", subViewOf("Root")},   {"Root-send", wholeInSight("btnSendDALICommand")},
    {"Device", subViewOf("03Device")},
    {"Variables", subViewOf("03Variables")}, {"Groups", subViewOf("03Groups")},
    {"Scenes", subViewOf("03Scenes")},
};

const ViewStates kViewStates[] = {
    // The oscilloscope-type pages' tabs are wider than the area less the page's button column, and
    // so is the register grid of the gateway terminal.
    {"TvkTermHw.configQT3911", {}, {}, true},
    {"TvkTermHw.configQT3912", {}, {}, true},
    {"TvkTerm.clsQT8180", {}, {}, true},
    // The load cell page's register column is taller than the area.
    {"TvkTermHw.configQT3976", {}, {}, false, true},
    {"TvkTermQT6481.configQT6481", {}, kDaliStates},
    {"TvkTermQT6401.configQT6401", {}, kDaliStates},
    {"TvkPanelViews.clsVDDevicesView", memoryRead},
    {"TvkTerm.clsSpecificNW9x00", {}, {{"applied", applied}}},
    {"TvkTerm.clsSpecificNJ9550", {}, {{"applied", applied}}},
};

const ViewStates* statesOf(const QString& progId)
{
    for (const ViewStates& s : kViewStates) {
        if (progId == QLatin1String(s.progId))
            return &s;
    }
    return nullptr;
}

// Every walked station once in each language: a case of its own, so that a station of many views
// stays within a test's time on a slow build.
std::vector<Station> stations()
{
    std::vector<Station> out = walkedStations();
    const size_t count = out.size();
    for (size_t i = 0; i < count; ++i) {
        out.push_back(out[i]);
        out.back().language = 1;
    }
    return out;
}

// Each station in each language is a case of its own (one program session a process): one login,
// then every view of its tree in that language.
class SmallScreen : public testing::TestWithParam<Station> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(fontSetMismatch().toStdString(), "");
        ProgramSession::loadComponentLibraries();
    }

    void SetUp() override
    {
        m_pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        if (!m_pictures.isEmpty())
            QDir().mkpath(m_pictures);
    }

    // The window as it is now, saved when pictures are asked for (rendered all the same: a view
    // lays out what it paints).
    void picture(QWidget* window, const QString& name)
    {
        const QPixmap shot = window->grab();
        if (!m_pictures.isEmpty())
            EXPECT_TRUE(shot.save(QDir(m_pictures).filePath(name + QStringLiteral(".png"))));
    }

    QString m_pictures;
};

// Closes the dialogs that a view opens by itself while it is opened or brought into a state (a file
// dialog, a choice): each is looked at where it stands, over the main window and whole, and then
// cancelled.
class DialogCloser : public QObject {
public:
    DialogCloser(QWidget* mainWindow, QStringList& cut) : m_main(mainWindow), m_cut(cut)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { closeModal(); });
        m_timer.start();
    }
    void setWhere(const QString& where) { m_where = where; }

private:
    void closeModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_main)
            return;
        const QString name = QStringLiteral("%1 \"%2\" (%3): ").arg(modal->objectName(), modal->windowTitle(),
                                                                  QLatin1String(modal->metaObject()->className()));
        if (!m_main->frameGeometry().contains(modal->frameGeometry().center()))
            m_cut << m_where + name + QStringLiteral("opens at %1,%2, not over the main window")
                                          .arg(modal->frameGeometry().x()).arg(modal->frameGeometry().y());
        if (!qobject_cast<QFileDialog*>(modal)) {
            for (const QString& c : outOfSight(modal, modal))
                m_cut << m_where + name + c;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QWidget* m_main;
    QStringList& m_cut;
    QString m_where;
    QTimer m_timer;
};

// Logs in to the station in the main window as large as it is maximised on a screen of 1280 x 800,
// opens each view from the tree in turn and looks at it.
TEST_P(SmallScreen, EveryControlOfEveryViewIsInSightAndWhole)
{
    const Station& station = GetParam();
    SimProcess sim(station.file);
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(channelTo(station, sim));
    ASSERT_NO_FATAL_FAILURE(session.start());
    session.window()->showNormal();
    // A maximised window on a screen of 1280 x 800 gets less than the screen: the desktop's panel
    // and the window's own title bar take 80 pixels of its height.
    session.window()->resize(1280, 720);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(session.login());
    const QString stationName = QFileInfo(station.file).completeBaseName();
    // In sight: the document area's visible part of the document window.
    QWidget* sight = session.window()->mdiArea()->viewport();
    QStringList cut;
    DialogCloser dialogs(session.window(), cut);
    int opened = 0;
    {
        const int language = station.language;
        session.window()->mnuLanguageItem_Click(language);
        for (QTreeWidgetItem* node : viewEntries(session.tree())) {
            const app::ViewPtr record = app::modTreeView::viewOf(node);
            const QString progId = record->progId();
            const QString where = QStringLiteral("%1 %2 pos %3 \"%4\": ")
                                      .arg(language == 0 ? QStringLiteral("de") : QStringLiteral("en"), progId,
                                           record->IXmlData.attribute(QStringLiteral("Pos")), node->text(0));
            SCOPED_TRACE(where.toStdString());
            dialogs.setWhere(where);
            if (qEnvironmentVariableIsSet("TVK_SCREENS_TRACE"))
                std::fprintf(stderr, "%s\n", qPrintable(where));
            forms::MsgBoxRecorder told;
            ASSERT_NO_FATAL_FAILURE(session.doubleClick(node));
            const QList<QMdiSubWindow*> open = viewWindows(session);
            QMdiSubWindow* sub = open.isEmpty() ? nullptr : open.last();
            if (!sub) {
                // A view that cannot work on this device closes itself, after it told the user why.
                if (told.messages().isEmpty())
                    cut << where + QStringLiteral("no document window opened, and nothing told why");
                continue;
            }
            EXPECT_EQ(open.size(), 1);
            ++opened;
            QWidget* doc = sub->widget();
            QWidget* view = viewIn(sub);
            const ViewStates* special = statesOf(progId);
            if (special && special->prepare)
                ASSERT_NO_FATAL_FAILURE(special->prepare(view));
            QCoreApplication::processEvents();
            EXPECT_TRUE(QRect(QPoint(0, 0), sight->size()).contains(sub->geometry())) << "the document window lies inside the area";
            // The view as it stands, and every tab of it as the user brings it up, on each page the
            // tabs of the tab controls it holds.
            const auto look = [&](const QString& name, const QString& state) {
                picture(session.window(), name);
                for (const QString& c : outOfSight(doc, sight, special && special->tall))
                    cut << where + state + c;
                if (auto* sw = view->findChild<ScrolledWindow*>(QStringLiteral("ScrolledWindow1")); sw && !(special && special->wide)) {
                    auto* bar = sw->findChild<QScrollBar*>(QStringLiteral("hbarWindow"));
                    if (bar && bar->isVisible())
                        cut << where + state + QStringLiteral("the view scrolls sideways");
                }
                std::function<void(QTabWidget*, const QString&)> walk = [&](QTabWidget* tabs, const QString& page0) {
                    const int shown = tabs->currentIndex();
                    for (int i = 0; i < tabs->count(); ++i) {
                        tabs->setCurrentIndex(i);
                        QCoreApplication::processEvents();
                        picture(session.window(), QStringLiteral("%1-%2%3").arg(name, tabs->objectName()).arg(i));
                        const QString page = page0 + tabs->tabText(i) + QStringLiteral(": ");
                        for (const QString& c : outOfSight(tabs->widget(i), sight, special && special->tall))
                            cut << where + page + c;
                        for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>()) {
                            if (inner->isVisibleTo(sight) && enclosingPage(inner) == tabs->widget(i))
                                walk(inner, page);
                        }
                    }
                    tabs->setCurrentIndex(shown);
                };
                for (QTabWidget* tabs : doc->findChildren<QTabWidget*>()) {
                    if (tabs->isVisibleTo(sight) && !enclosingPage(tabs))
                        walk(tabs, state);
                }
            };
            const QString name = QStringLiteral("%1-%2-%3-%4-%5")
                                     .arg(stationName, progId.section(u'.', -1), record->IXmlData.attribute(QStringLiteral("Pos")),
                                          record->userData(), language == 0 ? QStringLiteral("de") : QStringLiteral("en"));
            look(name, {});
            if (special) {
                for (const auto& [state, bringAbout] : special->states) {
                    ASSERT_NO_FATAL_FAILURE(bringAbout(view));
                    QCoreApplication::processEvents();
                    look(name + QLatin1Char('-') + QLatin1String(state), QLatin1String(state) + QStringLiteral(": "));
                }
            }
        }
    }
    EXPECT_GT(opened, 0) << "the station's tree offers views";
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stations, SmallScreen, testing::ValuesIn(stations()),
                         [](const testing::TestParamInfo<Station>& info) {
                             return stationCaseName(info.param) + (info.param.language == 0 ? "_de" : "_en");
                         });

} // namespace

} // namespace tvk::test
