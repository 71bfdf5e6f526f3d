// Where a view opens: beside the station graphics, wholly inside the document area, and, where the
// area has room, as wide as its contents, so that a page's Apply and Cancel show without scrolling.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ProgramSession.h"
#include "app/shell/DocumentPlacement.h"
#include "app/station/frmDocument.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "support/SimProcess.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::test {

namespace {

using app::DocumentPlacement;

class ViewPlacement : public testing::Test {
protected:
    static void SetUpTestSuite() { ProgramSession::loadComponentLibraries(); }
};

// The main window brought to a size in pixels (as on a screen that has room for it), then a login.
void login(ProgramSession& session, int width, int height)
{
    session.window()->resize(width, height);
    QCoreApplication::processEvents();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    ASSERT_TRUE(session.clickOnlineItem(1));
    ASSERT_TRUE(session.online()) << session.reportLines().join(QLatin1Char('\n')).toStdString();
}

// Opens the view of the device at pos by a double click on its tree entry; its document window,
// or nothing when not one view opened.
app::frmDocument* openView(ProgramSession& session, const char* progId, int pos)
{
    QTreeWidgetItem* node = session.viewNode(QLatin1String(progId), QStringLiteral("0"), pos);
    if (!node)
        return nullptr;
    session.doubleClick(node);
    const auto docs = session.viewDocuments();
    return docs.size() == 1 ? docs[0] : nullptr;
}

QMdiSubWindow* subOf(QWidget* doc)
{
    return doc ? qobject_cast<QMdiSubWindow*>(doc->parentWidget()) : nullptr;
}

QRect areaRect(const ProgramSession& session)
{
    return QRect(QPoint(0, 0), session.window()->mdiArea()->viewport()->size());
}

} // namespace

TEST(DocumentPlacementRules, SizedThenCascadedInsideAndGrownToItsContents)
{
    const QSize area(1000, 700);
    EXPECT_EQ(DocumentPlacement::initialSize(area), QSize(750, 525));
    EXPECT_EQ(DocumentPlacement::initialSize(QSize(300, 200)), QSize(300, 200));   // never beyond the area

    const struct {
        QSize size;
        int openBefore;
        QRect expected;
    } cascades[] = {
        {{750, 525}, 0, {0, 0, 750, 525}},
        {{750, 525}, 1, {24, 24, 750, 525}},
        {{750, 525}, 20, {250, 175, 750, 525}},   // moved back inside, not cut
        {{1000, 700}, 3, {0, 0, 1000, 700}},
        {{1200, 900}, 1, {0, 0, 1000, 700}},      // larger than the area: the area's size
    };
    for (const auto& c : cascades)
        EXPECT_EQ(DocumentPlacement::cascade(area, c.size, c.openBefore, 24), c.expected) << c.openBefore;

    const struct {
        QRect window;
        QSize shown;
        QSize contents;
        QRect expected;
    } grown[] = {
        // Contents that fit: the window stays as it is.
        {{24, 24, 750, 525}, {700, 480}, {600, 400}, {24, 24, 750, 525}},
        // Wider contents: grown by what is missing and moved back inside.
        {{24, 24, 750, 525}, {700, 480}, {900, 400}, {24, 24, 950, 525}},
        {{100, 24, 750, 525}, {700, 480}, {900, 400}, {50, 24, 950, 525}},
        // Wider than the area has room for: the area's width; the height makes room for the bar.
        {{24, 24, 750, 525}, {700, 480}, {1500, 400}, {0, 24, 1000, 525}},
        // Taller than the area: the area's height, and the width makes room for the vertical bar.
        {{24, 24, 750, 525}, {700, 480}, {700, 2000}, {24, 0, 767, 700}},
    };
    for (const auto& g : grown)
        EXPECT_EQ(DocumentPlacement::grownToContents(area, g.window, g.shown, g.contents, 17), g.expected)
            << g.contents.width() << "x" << g.contents.height();
}

TEST_F(ViewPlacement, AViewOpenedBesideTheStationGraphicsLiesInsideTheArea)
{
    SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ProgramSession session(serialChannelTo(sim));
    ASSERT_NO_FATAL_FAILURE(session.start());
    ASSERT_NO_FATAL_FAILURE(login(session, 1333, 966));
    // The station graphics are open after the login.
    ASSERT_EQ(session.window()->documentWindows().size(), 1);

    QMdiSubWindow* sub = subOf(openView(session, "TvkTerm.clsQT2752", 4));
    ASSERT_TRUE(sub);
    EXPECT_EQ(session.window()->documentWindows().size(), 2) << "the graphics stay open beside the view";
    EXPECT_TRUE(areaRect(session).contains(sub->geometry()))
        << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height()
        << " in " << areaRect(session).width() << "x" << areaRect(session).height();
    EXPECT_GT(sub->x(), 0) << "cascaded from the graphics window, not on top of it";
}

TEST_F(ViewPlacement, AWidePageOpensAtItsContentsWidthWhereTheAreaHasRoom)
{
    // The widest pages, in German, where their texts are longest, in a window of 1600 x 1000.
    const struct {
        const char* station;
        const char* progId;
        int pos;
    } pages[] = {
        {"measure.xml", "TvkTermHw.configQT3912", 1},
        {"measure.xml", "TvkTermHw.configQT3253", 9},
        {"stepper.xml", "TvkTermHw.configQT2791", 1},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.progId);
        SimProcess sim(QLatin1String(p.station));
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        ProgramSession session(serialChannelTo(sim));
        session.environment().setMachineValue(QStringLiteral("Language"), QStringLiteral("0"));
        ASSERT_NO_FATAL_FAILURE(session.start());
        ASSERT_NO_FATAL_FAILURE(login(session, 1600, 1000));

        app::frmDocument* doc = openView(session, p.progId, p.pos);
        QMdiSubWindow* sub = subOf(doc);
        ASSERT_TRUE(sub);
        EXPECT_TRUE(areaRect(session).contains(sub->geometry()));
        auto* scrolled = doc->findChild<ScrolledWindow*>();
        ASSERT_TRUE(scrolled);
        int right = 0;
        int bottom = 0;
        ASSERT_TRUE(scrolled->contentsExtent(right, bottom));
        EXPECT_GE(scrolled->width(), forms::twipsToPixels(right)) << "the page shows its whole width";
        for (const char* name : {"cmdApply", "cmdCancel"}) {
            auto* button = doc->findChild<QAbstractButton*>(QLatin1String(name));
            ASSERT_TRUE(button) << name;
            // Inside the scrolled area it shows without scrolling; beside it, it never scrolls.
            if (scrolled->isAncestorOf(button)) {
                const QRect inScrolled(button->mapTo(scrolled, QPoint(0, 0)), button->size());
                EXPECT_TRUE(scrolled->rect().contains(inScrolled)) << name << " shows without scrolling";
            }
            const QRect inWindow(button->mapTo(sub, QPoint(0, 0)), button->size());
            EXPECT_TRUE(sub->rect().contains(inWindow)) << name << " lies inside its window";
        }
    }
}

// On a screen of 1280 x 800 the stepper page is wider than the document area: its buttons stay in
// view at the window's right edge, whole and without sideways scrolling, in German and in English.
TEST_F(ViewPlacement, ThePageButtonsStayInViewInASmallWindow)
{
    for (const char* language : {"0", "1"}) {
        SCOPED_TRACE(language);
        SimProcess sim(QStringLiteral("stepper.xml"));
        ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
        ProgramSession session(serialChannelTo(sim));
        session.environment().setMachineValue(QStringLiteral("Language"), QLatin1String(language));
        ASSERT_NO_FATAL_FAILURE(session.start());
        ASSERT_NO_FATAL_FAILURE(login(session, 1280, 800));

        app::frmDocument* doc = openView(session, "TvkTermHw.configQT2791", 1);
        QMdiSubWindow* sub = subOf(doc);
        ASSERT_TRUE(sub);
        QCoreApplication::processEvents();
        EXPECT_TRUE(areaRect(session).contains(sub->geometry()));
        auto* scrolled = doc->findChild<ScrolledWindow*>();
        ASSERT_TRUE(scrolled);
        // TARVIK_SCREENSHOT_DIR=folder keeps a picture of the window.
        if (const QString pictures = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR"); !pictures.isEmpty())
            session.window()->grab().save(pictures + QStringLiteral("/stepper-1280x800-%1.png").arg(QLatin1String(language)));
        for (const char* name : {"cmdApply", "cmdCancel"}) {
            auto* button = doc->findChild<QAbstractButton*>(QLatin1String(name));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isVisible()) << name;
            const QRect inDocument(button->mapTo(doc, QPoint(0, 0)), button->size());
            EXPECT_TRUE(doc->rect().contains(inDocument)) << name << " lies inside its window";
            EXPECT_FALSE(scrolled->geometry().intersects(QRect(button->mapTo(scrolled->parentWidget(), QPoint(0, 0)),
                                                                button->size())))
                << name << " stands beside the scrolled area, not in it";
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + 6, button->width())
                << name << " shows its whole text";
        }
    }
}

} // namespace tvk::test
