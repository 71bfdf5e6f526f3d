// A coupler view whose window of table 100 is not read when it opens shows no value as if read:
// Frame(0) blank and grey, the header and the report box tell what was not read; Apply reads it
// again before anything is written. What the user typed before a write that did not go through
// stays over what is read again. The PROFIBUS watchdog factor refuses seconds between two steps.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

#include "CouplerViewFixture.h"
#include "interfaces/DevErr.h"
#include "viewkit/ReportLine.h"

namespace tvk::test {

namespace {

struct CouplerUnderTest {
    const char* progId;
    const char* device;
    int type;
    const char* attributes;
    const char* control;   // a control of Frame(0) and what it shows once read
    const char* shown;
};

const CouplerUnderTest kCouplers[] = {
    {"TvkTerm.clsSpecificHV5850", "HV5850-0000", 5850, "", "comboHV5x50_1", "125"},
    {"TvkTerm.clsSpecificHV7950", "HV7950-0000", 7950, "", "editTab100Reg0", "500"},
    {"TvkTerm.clsSpecificRG505", "RG2950-B520-0000", 2950, "class=\"0x0002\" order=\"2950-520-0\"", "editTab100Reg5", "7"},
    {"TvkTerm.clsSpecificHV3580", "HV3580-0000", 3580, "", "editReg_1", "11"},
};

class CouplerOpeningLoss : public CouplerViewTest {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German)); }
    void TearDown() override
    {
        CouplerViewTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    void openCoupler(const CouplerUnderTest& c)
    {
        CouplerOpening o;
        o.progId = QLatin1String(c.progId);
        o.deviceName = QLatin1String(c.device);
        open(o);
    }
    void makeStation(const CouplerUnderTest& c)
    {
        station(c.type, QLatin1String(c.attributes));
        std::vector<uint16_t> in(38, 0);
        in[0] = 500;   // HV7950's watchdog
        in[1] = 11;    // HV3580's min TSDR
        in[5] = 7;     // the box's R5
        in[35] = 0x1234;   // HV5850: code 4 at DIP (1,0), 125 kBit/s
        in[7] = 15;
        // Each coupler's table 100 as long as the simulated coupler has it.
        for (size_t r = 0; r < in.size(); ++r)
            m_dev->station().poke(0, family::kParameterTable, static_cast<int>(r), in[r]);
    }
    QGroupBox* frame0() const { return ctl<QGroupBox>(QStringLiteral("Frame_0")); }
};

} // namespace

TEST_F(CouplerOpeningLoss, AWindowNotReadShowsNoValueAndApplyReadsItAgain)
{
    for (const CouplerUnderTest& c : kCouplers) {
        SCOPED_TRACE(c.progId);
        makeStation(c);
        m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncReadReq"));
        ScopedReportCapture report;
        openCoupler(c);
        EXPECT_FALSE(frame0()->isEnabled());
        for (auto* f : frame0()->findChildren<QLineEdit*>()) {
            if (!qobject_cast<QComboBox*>(f->parentWidget()))
                EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString() << ": " << f->text().toStdString();
        }
        for (auto* box : frame0()->findChildren<QComboBox*>())
            EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        for (auto* b : frame0()->findChildren<QAbstractButton*>()) {
            if (b->isCheckable())
                EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        }
        EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).startsWith(QStringLiteral("Tabelle 100, R0..R")));
        ASSERT_EQ(report.lines().size(), 1);
        EXPECT_TRUE(report.lines()[0].startsWith(QLatin1String(c.device))) << report.lines()[0].toStdString();
        EXPECT_TRUE(report.lines()[0].contains(QStringLiteral("nicht gelesen (ComErrTimeout1)")));

        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("neu gelesen")));
        }
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("RegSyncWriteReq")).empty());
        EXPECT_TRUE(frame0()->isEnabled());
        EXPECT_EQ(text(QLatin1String(c.control)), QLatin1String(c.shown));
    }
}

// The write protection not lifted (its answer lost): nothing is written, the window is read again,
// and the tick and the number typed stay shown over it; the next Apply writes them.
TEST_F(CouplerOpeningLoss, WhatWasTypedSurvivesAProtectionNotLifted)
{
    const CouplerUnderTest& c = kCouplers[3];
    makeStation(c);
    poke(0, 3);   // three C2 connections, C1 off
    openCoupler(c);
    ctl<QAbstractButton>(QStringLiteral("chkReg0Bit8"))->click();
    setText(QStringLiteral("editReg_1"), QStringLiteral("20"));
    m_dev->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        ASSERT_EQ(answers.messages().size(), 1) << answers.texts().join(" | ").toStdString();
        EXPECT_TRUE(answers.messages()[0].text.contains(QStringLiteral("bleibt in seinem Feld")))
            << answers.messages()[0].text.toStdString();
    }
    EXPECT_EQ(reg(0), 3);
    EXPECT_EQ(reg(1), 11);
    EXPECT_TRUE(ticked(QStringLiteral("chkReg0Bit8")));
    EXPECT_EQ(text(QStringLiteral("editReg_1")), QStringLiteral("20"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
    }
    EXPECT_EQ(reg(0), 0x103);
    EXPECT_EQ(reg(1), 20);
}

// R7 holds the factor whose square is hundredths of a second: seconds between two of them are
// refused naming both, never rounded (1,5 s would be R7 = 12, 1,44 s).
TEST_F(CouplerOpeningLoss, TheWatchdogFactorRefusesSecondsBetweenTwoSteps)
{
    const struct {
        const char* typed;
        const char* named;   // nullptr: taken
        uint16_t r7;
    } cases[] = {
        {"1,5", "\"1,5\" liegt zwischen zwei Schritten des Feldes: 1,44 oder 1,69", 15},
        {"0,02", "\"0,02\" liegt zwischen zwei Schritten des Feldes: 0,01 oder 0,04", 15},
        {"1,44", nullptr, 12},
        {"0", nullptr, 0},
        {"650,25", nullptr, 255},
    };
    const CouplerUnderTest& c = kCouplers[3];
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        makeStation(c);
        openCoupler(c);
        setText(QStringLiteral("editReg_7"), QString::fromUtf8(k.typed));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        if (k.named)
            EXPECT_TRUE(answers.messages()[0].text.contains(QString::fromUtf8(k.named))) << answers.messages()[0].text.toStdString();
        EXPECT_EQ(reg(7), k.r7);
    }
}

} // namespace tvk::test
