// The sends of the light control page (the lamp buttons, Go to Scene, the level) and the scene
// page's preview whose register accesses lose their answers one at a time: each failure is told,
// named by its operation, as not sent (the lamp keeps its level, and the page still shows it) or
// as may have gone out (the page shows the lamp's level as not known).
#include <functional>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "DaliPages.h"
#include "views/dali/protocol/DaliProtocol.h"
#include "views/dali/protocol/DaliTexts.h"
#include "views/dali/subviews/LightControl.h"
#include "views/dali/subviews/Scenes.h"

namespace tvk::test {

namespace {

struct LampCase {
    const char* control;      // the control that sends
    const char* operation;    // how the message names it
    bool scenes;              // on the scene page (the preview), else the light control page
    uint16_t frame;           // the frame that reaches the line
    bool levelKnownAfter;     // the page knows the lamp's level once the send went through
};

const LampCase kCases[] = {
    {"btnOff", "Off", false, 0x0B00, false},
    {"btnUp", "Up", false, 0x0B01, false},
    {"btnDown", "Down", false, 0x0B02, false},
    {"btnStepUp", "Step Up", false, 0x0B03, false},
    {"btnStepDown", "Step Down", false, 0x0B04, false},
    {"bntnRecallMaxLevel", "Recall MAX LEVEL", false, 0x0B05, false},
    {"bntnRecallMinLevel", "Recall MIN LEVEL", false, 0x0B06, false},
    {"btnStepDownAndOff", "Step Down and Off", false, 0x0B07, false},
    {"btnOnAndStepUp", "On and Step Up", false, 0x0B08, false},
    {"btnGotoScene", "Go to Scene (Scene 2)", false, 0x0B12, false},
    {"sliLightLevel", "Light Level", false, 0x0A64, true},
    {"txtLightLevel", "Light Level", false, 0x0A64, true},
    {"sliValue", "Scene 4, Light Level", true, 0x0A64, true},
};

constexpr int kHeld = 40;   // the level the lamp holds before the send

} // namespace

class DaliLampSends : public DaliPages {
protected:
    std::unique_ptr<DaliSubView> openPage(const LampCase& c)
    {
        open(QStringLiteral("5:1"));
        line().byShortAddress(5)->scenes[2] = 200;
        line().byShortAddress(5)->scenes[4] = kHeld;
        if (c.scenes) {
            auto page = host<configScenes>(5);
            clickRow(page.get(), "lstViewScenes", 4);   // previews scene 4's level: the lamp takes 40
            return page;
        }
        auto page = host<configLightControl>(5);
        ctl<QComboBox>(page.get(), "cboGotoScene")->setCurrentIndex(2);
        ctl<QSlider>(page.get(), "sliLightLevel")->setValue(kHeld);   // the lamp takes 40
        return page;
    }
    void act(DaliSubView* page, const LampCase& c)
    {
        const QString name = QString::fromLatin1(c.control);
        if (name.startsWith(QLatin1String("sli"))) {
            ctl<QSlider>(page, c.control)->setValue(100);
        } else if (name.startsWith(QLatin1String("txt"))) {
            auto* box = ctl<QLineEdit>(page, c.control);
            box->setText(QStringLiteral("100"));
            emit box->textEdited(box->text());
            emit box->returnPressed();
        } else {
            ctl<QAbstractButton>(page, c.control)->click();
        }
    }
    // The lamp's level as the page shows it: box, percentage, and whether the slider is offered.
    struct Shown {
        QString box, percent;
        bool slider = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shown(DaliSubView* page, const LampCase& c)
    {
        if (c.scenes)
            return {ctl<QLineEdit>(page, "txtValue")->text(), ctl<QLabel>(page, "lblValueSub")->text(),
                    ctl<QSlider>(page, "sliValue")->isEnabled()};
        return {ctl<QLineEdit>(page, "txtLightLevel")->text(), ctl<QLabel>(page, "lblLightLevelPerCent")->text(),
                ctl<QSlider>(page, "sliLightLevel")->isEnabled()};
    }
    static Shown level(int l) { return {QString::number(l), LevelToPercentText(static_cast<int16_t>(l)), true}; }
    static Shown notKnown() { return {QString(), QStringLiteral("?"), false}; }
};

TEST_F(DaliLampSends, ALampSendThatLostAnAnswerSaysWhatBecameOfIt)
{
    for (const LampCase& c : kCases) {
        SCOPED_TRACE(c.control);
        // The send without a loss: it is not told, the frame reaches the line, and the page shows
        // the level sent, or that it does not follow the level the command gives the lamp.
        size_t handOver = 0;
        size_t calls = 0;
        {
            auto page = openPage(c);
            ASSERT_EQ(shown(page.get(), c), level(kHeld));
            line().frames.clear();
            m_sim->clearCalls();
            const qsizetype told = m_answers.messages().size();
            act(page.get(), c);
            EXPECT_EQ(m_answers.messages().size(), told);
            EXPECT_EQ(line().frames, (std::vector<uint16_t>{c.frame}));
            EXPECT_EQ(shown(page.get(), c), c.levelKnownAfter ? level(100) : notKnown());
            calls = m_sim->calls().size();
            // The toggle write, the send's second write, hands the frame to the terminal.
            for (size_t i = 0, writes = 0; i < calls; ++i)
                if (m_sim->calls()[i].method.contains(QStringLiteral("Write")) && ++writes == 2)
                    handOver = i;
            ASSERT_GT(handOver, 0u);
        }
        int notSent = 0;
        int notKnownAfter = 0;
        for (size_t n = 0; n < calls; ++n) {
            SCOPED_TRACE("answer " + std::to_string(n) + " lost");
            auto page = openPage(c);
            const uint8_t lamp = line().byShortAddress(5)->actualLevel;
            ASSERT_EQ(lamp, kHeld);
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
            EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.operation) + QStringLiteral(": "))) << text.toStdString();
            if (n < handOver) {
                ++notSent;
                EXPECT_TRUE(text.contains(QStringLiteral("the command was not sent; the lamp keeps its level"))) << text.toStdString();
                EXPECT_EQ(line().byShortAddress(5)->actualLevel, lamp);
                EXPECT_EQ(shown(page.get(), c), c.scenes ? level(100) : level(kHeld));
            } else {
                ++notKnownAfter;
                EXPECT_TRUE(text.contains(QStringLiteral("nothing confirms it; the lamp's level is not known"))) << text.toStdString();
                // The scene page shows the scene's level being edited, never the lamp's.
                EXPECT_EQ(shown(page.get(), c), c.scenes ? level(100) : notKnown());
            }
        }
        EXPECT_GT(notSent, 0);
        EXPECT_GT(notKnownAfter, 0);
    }
}

// The page reads no level from the lamp: it opens showing none (the lamp holds 254, not the 0 it
// showed), sends nothing, and knows the level once one typed has gone out.
TEST_F(DaliLampSends, ThePageOpensWithTheLampsLevelNotKnown)
{
    open(QStringLiteral("5:1"));
    ASSERT_EQ(line().byShortAddress(5)->actualLevel, 254);
    line().frames.clear();
    auto page = host<configLightControl>(5);
    EXPECT_EQ(shown(page.get(), kCases[0]), notKnown());
    EXPECT_EQ(static_cast<configLightControl*>(page.get())->heldLevel(), std::nullopt);
    EXPECT_TRUE(line().frames.empty());
    act(page.get(), kCases[11]);   // 100 typed and taken
    EXPECT_EQ(line().frames, (std::vector<uint16_t>{0x0A64}));
    EXPECT_EQ(shown(page.get(), kCases[0]), level(100));
}

// After a level not known, a level typed is sent and shown again, and the slider is offered again.
TEST_F(DaliLampSends, ALevelSetAfterAnUnknownOneIsKnownAgain)
{
    const LampCase& off = kCases[0];
    auto page = openPage(off);
    act(page.get(), off);
    ASSERT_EQ(shown(page.get(), off), notKnown());
    act(page.get(), kCases[11]);   // 100 typed and taken
    EXPECT_EQ(line().byShortAddress(5)->actualLevel, 100);
    EXPECT_EQ(shown(page.get(), off), level(100));
    EXPECT_EQ(static_cast<configLightControl*>(page.get())->heldLevel(), std::optional<int>(100));
}

} // namespace tvk::test
