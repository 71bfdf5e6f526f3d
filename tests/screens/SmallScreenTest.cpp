// The views a user opens on a screen of 1280 x 800, in German and in English: the program's main
// window maximised on that screen, logged in to a shipped station, the view opened from the tree in
// its document window. Every control of the view lies whole inside the part of its window that is in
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
#include <QDir>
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
#include "app/station/frmDocument.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "support/FontSet.h"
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
QStringList outOfSight(QWidget* doc, QWidget* sight)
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
                && (!seen.isEmpty() || !viewsOwn))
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

struct Opened {
    const char* station;
    enum Channel { Serial, Panel } channel;
    const char* progId;
    int pos;
    const char* picture;
    const char* userData;   // of the view's tree entry
    // What is done in the view before it is looked at.
    std::function<void(QWidget* view)> prepare;
    // Further states of the view, each brought about in turn and looked at (named in its pictures).
    std::vector<std::pair<const char*, std::function<void(QWidget* view)>>> states = {};
    // The view is wider than the document area, so that it scrolls sideways.
    bool wide = false;
};

void PrintTo(const Opened& o, std::ostream* os)
{
    *os << o.picture;
}

// The panel's memory grid once the view has read the memory.
void memoryRead(QWidget* view)
{
    EXPECT_TRUE(QTest::qWaitFor([view] {
        for (auto* grid : view->findChildren<QTreeWidget*>(QStringLiteral("ListView1"))) {
            if (grid->isVisible() && grid->topLevelItemCount() > 0)
                return true;
        }
        return false;
    }, 5000)) << "the memory is shown";
}

// The DALI master's device scan running: the button and its progress bar in sight.
void scanning(QWidget* view)
{
    auto* scan = view->findChild<QAbstractButton*>(QStringLiteral("cmdScanDevices"));
    ASSERT_TRUE(scan);
    scan->click();
    auto* progress = view->findChild<QProgressBar*>(QStringLiteral("prgState"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(QTest::qWaitFor([progress] { return progress->isVisible(); }, 2000)) << "the scan shows its progress";
}

// The DALI master's device scan run to its end: the tree lists the devices that answered.
void scanned(QWidget* view)
{
    ASSERT_NO_FATAL_FAILURE(scanning(view));
    auto* progress = view->findChild<QProgressBar*>(QStringLiteral("prgState"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(QTest::qWaitFor([progress] { return !progress->isVisible(); }, 60000)) << "the scan ends";
}

// The node of the DALI tree with that key ("Root", "03Device", ...) clicked: its sub-view stands
// beside the tree.
std::function<void(QWidget*)> subViewOf(const char* key)
{
    return [key](QWidget* view) {
        auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("treeDevices"));
        ASSERT_TRUE(tree);
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !item; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String(key))
                item = *it;
        }
        ASSERT_TRUE(item) << key;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QCoreApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        auto* area = view->findChild<QWidget*>(QStringLiteral("subViewArea"));
        ASSERT_TRUE(area);
        EXPECT_TRUE(QTest::qWaitFor([area] {
            const auto shown = area->findChildren<QWidget*>();
            return std::any_of(shown.begin(), shown.end(), [](const QWidget* w) {
                return w->objectName().startsWith(QLatin1String("config")) && w->isVisible();
            });
        }, 2000)) << key << ": the sub-view is shown";
    };
}

// The DALI views' five sub-views in turn: the commands of the root node and the four pages of
// device 3, which the scan finds.
const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> kDaliSubViews = {
    {"Root", subViewOf("Root")},
    {"Device", subViewOf("03Device")},
    {"Variables", subViewOf("03Variables")},
    {"Groups", subViewOf("03Groups")},
    {"Scenes", subViewOf("03Scenes")},
};

// After Apply, while the coupler reboots, the notice says what to do next, whole.
void applied(QWidget* view)
{
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    if (auto* apply = view->findChild<QAbstractButton*>(QStringLiteral("cmdApply")))
        apply->click();
}

// Each view in each language is a case of its own (one program session a process).
class SmallScreen : public testing::TestWithParam<std::tuple<Opened, const char*>> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(fontSetMismatch().toStdString(), "");
        ProgramSession::loadComponentLibraries();
    }

    void SetUp() override
    {
        const QString wanted = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        m_pictures = wanted.isEmpty() ? m_temp.path() : wanted;
        QDir().mkpath(m_pictures);
    }

    QTemporaryDir m_temp;
    QString m_pictures;
};

// Logs in to the station in the main window as large as it is maximised on a screen of 1280 x 800,
// opens the view from the tree and looks at it.
TEST_P(SmallScreen, EveryControlOfTheViewIsInSightAndWhole)
{
    const Opened& o = std::get<0>(GetParam());
    const char* const language = std::get<1>(GetParam());
    SimProcess sim(QLatin1String(o.station));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(o.channel == Opened::Panel ? nelmChannelTo(sim, QStringLiteral("2")) : serialChannelTo(sim));
    session.environment().setMachineValue(QStringLiteral("Language"), QLatin1String(language));
    ASSERT_NO_FATAL_FAILURE(session.start());
    session.window()->showNormal();
    // A maximised window on a screen of 1280 x 800 gets less than the screen: the desktop's panel
    // and the window's own title bar take 80 pixels of its height.
    session.window()->resize(1280, 720);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(session.login());
    QTreeWidgetItem* node = session.viewNode(QLatin1String(o.progId), QLatin1String(o.userData), o.pos);
    ASSERT_TRUE(node) << o.progId;
    session.doubleClick(node);
    const auto docs = session.viewDocuments();
    ASSERT_EQ(docs.size(), 1);
    app::frmDocument* doc = docs[0];
    auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
    ASSERT_TRUE(sub);
    if (o.prepare)
        ASSERT_NO_FATAL_FAILURE(o.prepare(doc->oControl()));
    QCoreApplication::processEvents();
    // In sight: the document area's visible part of the document window.
    QWidget* sight = session.window()->mdiArea()->viewport();
    EXPECT_TRUE(QRect(QPoint(0, 0), sight->size()).contains(sub->geometry())) << "the document window lies inside the area";
    QStringList cut;
    // The view as it stands, and every tab of it as the user brings it up, on each page the tabs of
    // the tab controls it holds.
    const auto look = [&](const QString& name, const QString& state) {
        EXPECT_TRUE(session.window()->grab().save(QDir(m_pictures).filePath(name + QStringLiteral(".png"))));
        for (const QString& c : outOfSight(doc, sight))
            cut << state + c;
        if (auto* sw = doc->oControl()->findChild<ScrolledWindow*>(QStringLiteral("ScrolledWindow1")); sw && !o.wide) {
            auto* bar = sw->findChild<QScrollBar*>(QStringLiteral("hbarWindow"));
            if (bar && bar->isVisible())
                cut << state + QStringLiteral("the view scrolls sideways");
        }
        std::function<void(QTabWidget*, const QString&)> walk = [&](QTabWidget* tabs, const QString& where) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                session.window()->grab().save(
                    QDir(m_pictures).filePath(QStringLiteral("%1-%2%3.png").arg(name, tabs->objectName()).arg(i)));
                const QString page = where + tabs->tabText(i) + QStringLiteral(": ");
                for (const QString& c : outOfSight(tabs->widget(i), sight))
                    cut << page + c;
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
    const QString name = QStringLiteral("%1-1280x800-%2").arg(QLatin1String(o.picture),
                                                              *language == '0' ? QStringLiteral("de") : QStringLiteral("en"));
    look(name, {});
    for (const auto& [state, bringAbout] : o.states) {
        ASSERT_NO_FATAL_FAILURE(bringAbout(doc->oControl()));
        QCoreApplication::processEvents();
        look(name + QLatin1Char('-') + QLatin1String(state), QLatin1String(state) + QStringLiteral(": "));
    }
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The DALI station with the other DALI master, QT6401.
const char kDali6401[] = TVK_SOURCE_DIR "/tests/screens/stations/dali-qt6401.xml";

const Opened kViews[] = {
    // The oscilloscope-type page's tabs are wider than the area less the page's button column.
    {"measure.xml", Opened::Serial, "TvkTermHw.configQT3912", 1, "qt3912", "0", {}, {}, true},
    {"stepper.xml", Opened::Serial, "TvkTermHw.configQT2791", 1, "qt2791", "0", {}},
    {"dali.xml", Opened::Serial, "TvkTermQT6481.configQT6481", 1, "dali", "0", scanning},
    {"dali.xml", Opened::Serial, "TvkTermQT6481.configQT6481", 1, "dali_subviews", "0", scanned, kDaliSubViews},
    {kDali6401, Opened::Serial, "TvkTermQT6401.configQT6401", 1, "dali6401", "0", scanning},
    {kDali6401, Opened::Serial, "TvkTermQT6401.configQT6401", 1, "dali6401_subviews", "0", scanned, kDaliSubViews},
    {"panel-vd9590.xml", Opened::Panel, "TvkPanelViews.clsVDDevicesView", 0, "panel", "0", memoryRead},
    {"lon.xml", Opened::Serial, "HvTermLon.QT6251", 2, "lon", "0", {}},
    {"ethernet-nw9500.xml", Opened::Serial, "TvkTerm.clsSpecificNW9x00", 0, "nw9500", "100", applied},
    {"ethernet-nj9550.xml", Opened::Serial, "TvkTerm.clsSpecificNJ9550", 0, "nj9550", "100", applied},
};

// The program's "Language" value: "0" German, "1" English.
INSTANTIATE_TEST_SUITE_P(Views, SmallScreen, testing::Combine(testing::ValuesIn(kViews), testing::Values("0", "1")),
                         [](const testing::TestParamInfo<SmallScreen::ParamType>& info) {
                             return std::string(std::get<0>(info.param).picture)
                                 + (*std::get<1>(info.param) == '0' ? "_de" : "_en");
                         });

} // namespace

} // namespace tvk::test
