// The changes of the device pages (a group ticked or cleared, a scene or a variable saved) whose
// register accesses lose their answers one at a time: each page shows what the device holds or
// that it is not known, and says whether the change was not sent or may have gone out.
#include <functional>
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "DaliPages.h"
#include "views/dali/subviews/Groups.h"
#include "views/dali/subviews/Scenes.h"
#include "views/dali/subviews/Variables.h"

namespace tvk::test {

namespace {

struct ChangeCase {
    const char* what;
    const char* list;   // the page's list, or nullptr for the groups' check list
    int row;
    int handOverWrite;  // the write that hands the last command's frame to the terminal
    QString before;     // what the row and the device show before the change
    QString after;      // and after it
    QString named;      // how the box of a failure begins: what was changed, of which device
};

QString groupRow(QWidget* page, int g)
{
    const QListWidgetItem* item = page->findChild<QListWidget*>(QStringLiteral("lstViewGroups"))->item(g);
    if (item->text() == QLatin1String("?"))
        return QStringLiteral("?");
    return item->checkState() == Qt::Checked ? QStringLiteral("in") : QStringLiteral("out");
}

} // namespace

class DaliPageChanges : public DaliPages {
protected:
    std::unique_ptr<DaliSubView> openPage(const ChangeCase& c)
    {
        open(QStringLiteral("5:1"));
        line().byShortAddress(5)->groups = 1 << 5;   // in group 5, not in group 3
        if (!c.list)
            return host<configGroups>(5);
        if (QLatin1String(c.list) == QLatin1String("lstViewScenes"))
            return host<configScenes>(5);
        return host<configVariables>(5);
    }
    void act(DaliSubView* page, const ChangeCase& c)
    {
        if (!c.list) {
            auto* item = page->findChild<QListWidget*>(QStringLiteral("lstViewGroups"))->item(c.row);
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return;
        }
        clickRow(page, c.list, c.row);
        page->findChild<QLineEdit*>(QStringLiteral("txtValue"))->setText(c.after);
        page->findChild<QAbstractButton*>(c.list == QLatin1String("lstViewScenes") ? QStringLiteral("btnSaveToDevice")
                                                                                     : QStringLiteral("btnSaveVariable"))
            ->click();
    }
    QString shown(DaliSubView* page, const ChangeCase& c)
    {
        return c.list ? column(page, c.list, 1).at(c.row) : groupRow(page, c.row);
    }
    QString held(const ChangeCase& c)
    {
        const sim::SimBallast* b = line().byShortAddress(5);
        if (!c.list)
            return (b->groups >> c.row) & 1 ? QStringLiteral("in") : QStringLiteral("out");
        if (QLatin1String(c.list) == QLatin1String("lstViewScenes"))
            return QString::number(b->scenes[c.row]);
        return QString::number(b->maxLevel);
    }
};

// Lost before the frame of the change was handed over, nothing was sent: the row shows what the
// device keeps, and that is said. Lost after, the change may have gone out: the row is not known
// ("?") until a Refresh shows what the device holds.
TEST_F(DaliPageChanges, AChangeThatLostAnAnswerShowsWhatTheDeviceHolds)
{
    const ChangeCase cases[] = {
        {"group 5 cleared", nullptr, 5, 2, QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("Group 5 of the device at 5: ")},
        {"group 3 ticked", nullptr, 3, 2, QStringLiteral("out"), QStringLiteral("in"), QStringLiteral("Group 3 of the device at 5: ")},
        {"scene 1 saved at 120", "lstViewScenes", 1, 4, QStringLiteral("255"), QStringLiteral("120"),
         QStringLiteral("Scene 1 of the device at 5: ")},
        {"max level saved at 200", "lstViewVariables", 4, 4, QStringLiteral("254"), QStringLiteral("200"),
         QStringLiteral("MAX LEVEL of the device at 5: ")},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The change without a loss: where its frames are handed over.
        size_t handOver = 0;
        size_t calls = 0;
        {
            auto page = openPage(c);
            ASSERT_EQ(shown(page.get(), c), c.before);
            m_sim->clearCalls();
            act(page.get(), c);
            EXPECT_EQ(shown(page.get(), c), c.after);
            EXPECT_EQ(held(c), c.after);
            calls = m_sim->calls().size();
            for (size_t i = 0, writes = 0; i < calls; ++i)
                if (m_sim->calls()[i].method.contains(QStringLiteral("Write")) && ++writes == static_cast<size_t>(c.handOverWrite))
                    handOver = i;
            ASSERT_GT(handOver, 0u);
        }
        int notSent = 0;
        int notKnown = 0;
        for (size_t n = 0; n < calls; ++n) {
            SCOPED_TRACE("answer " + std::to_string(n) + " lost");
            auto page = openPage(c);
            m_sim->clearCalls();
            sim::SimDeviceObj::Failure f{QString(), -1, -1, -1, 1, false, ComErrTimeout1};
            f.after = static_cast<int>(n);
            f.answerLost = true;
            m_sim->addFailure(f);
            const qsizetype told = m_answers.messages().size();
            act(page.get(), c);
            m_sim->clearFailures();
            ASSERT_EQ(m_answers.messages().size(), told + 1) << "the loss is told";
            const QString text = m_answers.messages().last().text;
            EXPECT_TRUE(text.startsWith(c.named)) << text.toStdString();
            if (n < handOver) {
                ++notSent;
                EXPECT_TRUE(text.contains(QStringLiteral("the command was not sent"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("the device keeps what it held"))) << text.toStdString();
                EXPECT_EQ(held(c), c.before);
                EXPECT_EQ(shown(page.get(), c), c.before);
            } else {
                ++notKnown;
                EXPECT_TRUE(text.contains(QStringLiteral("nothing confirms it"))) << text.toStdString();
                EXPECT_EQ(shown(page.get(), c), QStringLiteral("?"));
                if (c.list) {
                    // Nor is its percentage that of the level not saved.
                    EXPECT_EQ(column(page.get(), c.list, 2).at(c.row), QStringLiteral("? %"));
                    // Not known, the value is offered to no save: the box stays empty.
                    clickRow(page.get(), c.list, c.row == 0 ? 1 : 0);
                    clickRow(page.get(), c.list, c.row);
                    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("txtValue"))->text(), QString());
                }
                page->findChild<QAbstractButton*>(QStringLiteral("btnRefreshList"))->click();
                EXPECT_EQ(shown(page.get(), c), held(c)) << "a Refresh shows what the device holds";
            }
        }
        EXPECT_GT(notSent, 0);
        EXPECT_GT(notKnown, 0);
    }
}

// A scene store that got no answer is told naming the scene and the device, in either language.
TEST_F(DaliPageChanges, AFailedSceneStoreNamesTheSceneAndTheDevice)
{
    const std::pair<bool, QString> cases[] = {
        {true, QStringLiteral("Scene 1 of the device at 5: The station does not answer: the command was not sent")},
        {false, QStringLiteral("Szene 1 des Geräts an 5: Die Station antwortet nicht: das Kommando wurde nicht gesendet")},
    };
    for (const auto& [english, told] : cases) {
        SCOPED_TRACE(english ? "English" : "German");
        setEnglish(english);
        open(QStringLiteral("5:1"));
        auto page = host<configScenes>(5);
        clickRow(page.get(), "lstViewScenes", 1);
        page->findChild<QLineEdit*>(QStringLiteral("txtValue"))->setText(QStringLiteral("120"));
        m_fail = {{cmd::StoreDtrAsScene, 1}};
        const qsizetype before = m_answers.messages().size();
        page->findChild<QAbstractButton*>(QStringLiteral("btnSaveToDevice"))->click();
        m_fail.clear();
        ASSERT_EQ(m_answers.messages().size(), before + 1);
        EXPECT_TRUE(m_answers.messages().last().text.startsWith(told)) << m_answers.messages().last().text.toStdString();
    }
    setEnglish(true);
}

// A level typed and not taken, then "Save to device" pressed: the press takes the level and its
// preview on the lamp fails. Its box waits until the button is released, so that the click runs and
// stores the scene (a box at the press would swallow the click: nothing stored, nothing said).
TEST_F(DaliPageChanges, ALevelTakenByThePressOnSaveIsStoredWhenItsPreviewFails)
{
    open(QStringLiteral("5:1"));
    auto page = host<configScenes>(5);
    clickRow(page.get(), "lstViewScenes", 1);
    auto* box = page->findChild<QLineEdit*>(QStringLiteral("txtValue"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("120"));
    m_fail = {{cmd::DirectArcPower, 120}};
    m_events.clear();
    const qsizetype before = m_answers.messages().size();
    auto* save = page->findChild<QAbstractButton*>(QStringLiteral("btnSaveToDevice"));
    QTest::mousePress(save, Qt::LeftButton);
    EXPECT_EQ(m_answers.messages().size(), before) << "a box while the button is down";
    QTest::mouseRelease(save, Qt::LeftButton);
    QCoreApplication::processEvents();
    m_fail.clear();
    EXPECT_EQ(commands(), (std::vector<Event>{sent(cmd::DirectArcPower, 120, kShort, 5, kNoAnswer), sent(cmd::Dtr, 120, kShort, 5),
                                              sent(cmd::StoreDtrAsScene, 1, kShort, 5)}));
    EXPECT_EQ(column(page.get(), "lstViewScenes", 1)[1], QStringLiteral("120"));
    ASSERT_EQ(m_answers.messages().size(), before + 1) << "the preview's failure is told";
    EXPECT_TRUE(m_answers.messages().last().text.startsWith(QStringLiteral("Scene 1, Light Level:")))
        << m_answers.messages().last().text.toStdString();
}

} // namespace tvk::test
