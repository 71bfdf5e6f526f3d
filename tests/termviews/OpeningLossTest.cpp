// A terminal view whose opening read loses an answer: the opening stops there (one lost answer is
// one time-out), the header and the report box tell what was not read, the view's fields show no
// value as if read (blank and grey) while what did answer is shown, and Apply reads the page again.
// What the user typed before a write that did not go through stays over the values read again.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "TermViewFixture.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

namespace {

struct LossView {
    const char* progId;
    const char* deviceName;
    const char* terminal;
    std::vector<std::pair<int, uint16_t>> held;   // R32.. as the terminal holds them
    const char* field;                            // a field of Frame(0) and what it shows once read
    const char* shown;
};

const LossView kLossViews[] = {
    {"TvkTerm.clsQT3552", "QT3552-0000",
     "<Terminal type=\"3552\" firmware=\"2A\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/></Terminal>",
     {{32, 0x0040}, {35, 1200}, {36, 800}},
     "editReg35", "1200"},
    {"TvkTerm.clsQT4264", "QT4264-0000",
     "<Terminal type=\"4264\" firmware=\"1B\" channels=\"2\"><Option name=\"defaults\" value=\"off\"/></Terminal>",
     {{32, 0x0001}, {34, 16384}},
     "txtInputGain", "16384"},
    {"TvkTerm.clsQT6551", "QT6551-0005", "<Terminal type=\"6551\" firmware=\"12\" channels=\"2\"/>",
     {{32, 0x0008}, {33, 0x0016}, {35, 0x0100}},
     nullptr, nullptr},
};

class OpeningLoss : public TermViewTest {
protected:
    void openWith(const LossView& v)
    {
        station(QLatin1String(v.terminal));
        for (const auto& [r, value] : v.held)
            poke(1, 0, r, value);
        open({QLatin1String(v.progId), 1, 0, 7, QLatin1String(v.deviceName)});
    }

    QGroupBox* frame0() const { return ctl<QGroupBox>(QStringLiteral("Frame_0")); }

    // Nothing of Frame(0) shows a value: fields and lists blank, boxes and options clear, all grey.
    void expectNothingShown() const
    {
        EXPECT_FALSE(frame0()->isEnabled());
        for (auto* f : frame0()->findChildren<QLineEdit*>()) {
            if (!qobject_cast<QComboBox*>(f->parentWidget()))
                EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString() << " shows " << f->text().toStdString();
        }
        for (auto* c : frame0()->findChildren<QComboBox*>())
            EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
        for (auto* b : frame0()->findChildren<QAbstractButton*>()) {
            if (b->isCheckable())
                EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        }
    }
};

} // namespace

// Each of the opening's three reads (R11, R9, the register window) lost in turn: the reads after it
// are not sent, R9 is shown when it answered, the window's fields show nothing, and the header line
// goes to the report box with the terminal and its position.
TEST_F(OpeningLoss, TheOpeningStopsAtItsFirstLostAnswerAndShowsNothingAsRead)
{
    const struct {
        int lost;                // the request whose answer is lost
        const char* firmware;    // lblFirmwareValue then
        const char* told;        // the beginning of the header line
    } cases[] = {
        {0, "?", "R11 nicht gelesen (ComErrTimeout1); danach nicht gelesen: R9, R32..R"},
        {1, "?", "R9 nicht gelesen (ComErrTimeout1); danach nicht gelesen: R32..R"},
        {2, nullptr, "R32..R"},
    };
    for (const LossView& v : kLossViews) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.progId) + ", request " + std::to_string(c.lost) + " lost");
            station(QLatin1String(v.terminal));
            for (const auto& [r, value] : v.held)
                poke(1, 0, r, value);
            sim::SimDeviceObj::Failure f;
            f.method = QStringLiteral("VbRegSyncReadReq");
            f.after = c.lost;
            f.answerLost = true;
            m_dev->addFailure(f);
            ScopedReportCapture report;
            open({QLatin1String(v.progId), 1, 0, 7, QLatin1String(v.deviceName)});
            m_dev->clearFailures();

            EXPECT_EQ(reads().size(), static_cast<size_t>(c.lost + 1)) << "no read after the lost one";
            if (c.firmware)
                EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QLatin1String(c.firmware));
            else
                EXPECT_NE(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("?")) << "R9 answered and is shown";
            EXPECT_TRUE(ctl(QStringLiteral("lblDeviceState"))->isVisible());
            EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).startsWith(QLatin1String(c.told)))
                << text(QStringLiteral("lblDeviceState")).toStdString();
            expectNothingShown();
            ASSERT_EQ(report.lines().size(), 1) << report.lines().join(" | ").toStdString();
            EXPECT_TRUE(report.lines()[0].startsWith(QLatin1String(v.deviceName)));
            EXPECT_TRUE(report.lines()[0].contains(QStringLiteral("(Pos. 1): ") + text(QStringLiteral("lblDeviceState"))))
                << report.lines()[0].toStdString();
        }
    }
}

// Apply on a page not read writes nothing, reads it again and then shows what the terminal holds.
TEST_F(OpeningLoss, ApplyReadsThePageAgainAndShowsWhatTheTerminalHolds)
{
    for (const LossView& v : kLossViews) {
        SCOPED_TRACE(v.progId);
        station(QLatin1String(v.terminal));
        for (const auto& [r, value] : v.held)
            poke(1, 0, r, value);
        m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncReadReq"));
        open({QLatin1String(v.progId), 1, 0, 7, QLatin1String(v.deviceName)});
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers;
            apply();
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("werden neu gelesen")));
        }
        EXPECT_TRUE(writes().empty());
        EXPECT_TRUE(frame0()->isEnabled());
        // No read problem is told; a code the view has no entry for is (the QT6551's baud rate 8).
        for (const QString& part : text(QStringLiteral("lblDeviceState")).split(QStringLiteral("; "), Qt::SkipEmptyParts))
            EXPECT_TRUE(part.contains(QStringLiteral("kennt diese Ansicht nicht"))) << part.toStdString();
        if (v.field)
            EXPECT_EQ(text(QLatin1String(v.field)), QLatin1String(v.shown));
        for (const auto& [r, value] : v.held)
            EXPECT_EQ(reg(1, 0, r), value) << "R" << r;
    }
}

// A write that does not go through (the code word refused) writes nothing; the page is read again,
// and what the user typed and ticked stays shown over it, said in the box: the next Apply writes it.
TEST_F(OpeningLoss, WhatWasTypedSurvivesTheReadAfterAWriteThatDidNotGoThrough)
{
    const LossView& v = kLossViews[1];   // QT4264
    openWith(v);
    click(QStringLiteral("chkFeature_8"));
    setText(QStringLiteral("txtInputGain"), QStringLiteral("20000"));
    m_dev->failNext(QStringLiteral("VbRegSyncWriteReq"), ComErrTableNr);
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("bleibt in seinem Feld")))
            << answers.messages()[0].text.toStdString();
    }
    EXPECT_EQ(reg(1, 0, 34), 16384) << "nothing was written";
    EXPECT_EQ(text(QStringLiteral("txtInputGain")), QStringLiteral("20000"));
    EXPECT_TRUE(ticked(QStringLiteral("chkFeature_8")));
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        EXPECT_TRUE(answers.messages().isEmpty());
    }
    EXPECT_EQ(reg(1, 0, 34), 20000);
    EXPECT_EQ(reg(1, 0, 32), 0x0101);
    // Once written, nothing typed is kept: a later write that does not go through shows what the
    // terminal holds.
    poke(1, 0, 34, 12345);
    m_dev->failNext(QStringLiteral("VbRegSyncWriteReq"), ComErrTableNr);
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_FALSE(answers.messages()[0].text.contains(QStringLiteral("bleibt in seinem Feld")));
    }
    EXPECT_EQ(text(QStringLiteral("txtInputGain")), QStringLiteral("12345"));
}

} // namespace tvk::test
