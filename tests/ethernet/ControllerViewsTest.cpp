// The Ethernet controller views against the simulated station: opened from the scanned station,
// Apply writes table 100 under write protection, the reboot makes the controller take the
// settings, and the view waits for it (on the test's clock) before it reads everything again.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QRadioButton>

#include "EthernetViewFixture.h"

namespace tvk::test {

namespace {
constexpr int kInForce = 120;
const QString kNJ = QStringLiteral("TvkTerm.clsSpecificNJ9550");
const QString kNW = QStringLiteral("TvkTerm.clsSpecificNW9x00");
} // namespace

class ControllerViewTest : public EthernetViewTest {
protected:
    bool waiting() const { return m_view->findChild<QProgressBar*>(QStringLiteral("prgReboot"))->isVisibleTo(m_view.get()); }
    std::vector<QString> methods() const
    {
        std::vector<QString> m;
        for (const auto& c : m_dev->calls())
            m.push_back(QStringLiteral("%1 %2").arg(c.method).arg(c.tableOrChannel));
        return m;
    }
};

TEST_F(ControllerViewTest, NJ9550ShowsStoredAndRunningSettings)
{
    station(QStringLiteral("ethernet-nj9550.xml"));
    open(kNJ);
    EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QStringLiteral("FIXED IP"));
    EXPECT_EQ(text(QStringLiteral("cmbEthernetStatus")), QStringLiteral("FIXED IP"));
    EXPECT_EQ(text(QStringLiteral("editMacId")), QStringLiteral("00-01-05-1A-2B-FF"));
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(address("editIpAddr", 1), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(address("editTab100", 2), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(address("editTab100", 3), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("NJ-Line-1"));
    EXPECT_TRUE(ctl(QStringLiteral("editTab100_0"))->isEnabled());
    // The settings in force, read, are shown in white fields that take no entry.
    EXPECT_TRUE(ctl(QStringLiteral("editIpAddr_0"))->isEnabled());
    EXPECT_TRUE(ctl<QLineEdit>(QStringLiteral("editIpAddr_0"))->isReadOnly());
    EXPECT_EQ(text(QStringLiteral("lblReport")), QString());
}

TEST_F(ControllerViewTest, NJ9550ChangedAddressSurvivesTheRebootAndTheWaits)
{
    station(QStringLiteral("ethernet-nj9550.xml"));
    open(kNJ);
    setAddress("editTab100", 0, QStringLiteral("192.168.1.20"));
    setText(QStringLiteral("editDHCPName"), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();

    // Written: the whole name up to R22, between the two write-protection requests, then the reboot.
    EXPECT_EQ(reg(0), 0xA8C0);
    EXPECT_EQ(reg(1), 0x1401);
    EXPECT_EQ(reg(12), 0xFE01);
    EXPECT_EQ(reg(21), 0x5251);   // "QR"
    EXPECT_EQ(reg(22), 0x0053);   // "S", the nineteenth character, and the closing 0
    const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].count, 23);
    EXPECT_TRUE(sim().writeProtected());
    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
    // The controller took the settings at its restart.
    EXPECT_EQ(tableReg(kInForce, 2), 0xA8C0);
    EXPECT_EQ(tableReg(kInForce, 3), 0x1401);

    // The first wait: the window stays usable, nothing is read before 20 s have passed.
    EXPECT_TRUE(waiting());
    EXPECT_FALSE(ctl(QStringLiteral("cmdApply"))->isEnabled());
    EXPECT_FALSE(text(QStringLiteral("lblReport")).isEmpty());
    m_dev->clearCalls();
    advance(19999);
    EXPECT_TRUE(m_dev->calls().empty());
    advance(1);
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("192.168.1.20"));
    // The state read back equals the one before Apply: a second wait and one more read.
    EXPECT_TRUE(waiting());
    const size_t readsAfterFirst = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size();
    advance(20000);
    EXPECT_GT(m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size(), readsAfterFirst);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(ctl(QStringLiteral("cmdApply"))->isEnabled());
    EXPECT_EQ(text(QStringLiteral("lblReport")), QString());
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
}

TEST_F(ControllerViewTest, NJ9550ModeFromTheListDecidesWhatIsWritten)
{
    station(QStringLiteral("ethernet-nj9550.xml"));
    open(kNJ);
    auto* combo = ctl<QComboBox>(QStringLiteral("cmbEthernetStatus"));
    const int dhcp = combo->findText(QStringLiteral("DHCP"));
    combo->setCurrentIndex(dhcp);
    emit combo->activated(dhcp);
    EXPECT_FALSE(ctl(QStringLiteral("editTab100_0"))->isEnabled());
    EXPECT_TRUE(ctl(QStringLiteral("editTab100_12"))->isEnabled());
    setAddress("editTab100", 0, QStringLiteral("10.0.0.1"));   // disabled: not written
    setAddress("editTab100", 3, QStringLiteral("8.8.4.4"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(reg(0), 0xA8C0);
    EXPECT_EQ(reg(1), 0x0A01);
    EXPECT_EQ(reg(6), 0x0808);
    EXPECT_EQ(reg(7), 0x0404);
    EXPECT_EQ(reg(12), 0xFB04);
    // No reboot: the controller still runs its fixed address, and the state differs from the
    // one picked, so the view reads back at once and does not wait.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QStringLiteral("FIXED IP"));
}

TEST_F(ControllerViewTest, AByteThatIsNoByteIsRefusedNamingItsField)
{
    struct Case {
        const char* field;
        const char* text;
        const char* row;
    };
    const Case cases[] = {
        {"editTab100_1", "300", "IP-Adresse"},
        {"editTab100_4", "-1", "SubNet Maske"},
        {"editTab100_13", "abc", "DNS Server 1"},
    };
    station(QStringLiteral("ethernet-nj9550.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        open(kNJ);
        setText(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().contains(QString::fromUtf8(c.row))) << answers.texts().front().toStdString();
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("RegSyncWriteReq")).empty());
        EXPECT_EQ(reg(0), 0xA8C0);
        EXPECT_EQ(reg(1), 0x0A01);
    }
}

// A read that fails is named where it is seen and, when it leaves the mode in force unknown, by
// Apply's refusal; what was read (the state, the name) is shown as read and Apply writes it, the
// MAC address not read or not.
TEST_F(ControllerViewTest, FailedReadsAreNamedAndWhatWasReadIsWritten)
{
    struct Case {
        const char* what;
        const char* progId;
        const char* file;
        int failedTable;       // the read that fails: 120, or -1 for the MAC address (a command)
        uint16_t r0;           // table 120 R0 poked first (0: as the file has it)
        const char* status;    // txtEthernetStatus then
        const char* name;      // editDHCPName then
        const char* refusal;   // the words of Apply's refusal; nullptr: Apply writes
    };
    const Case cases[] = {
        {"NJ9550, MAC address lost", "TvkTerm.clsSpecificNJ9550", "ethernet-nj9550.xml", -1, 0, "FIXED IP",
         "NJ-Line-1", nullptr},
        {"NW9500, MAC address lost", "TvkTerm.clsSpecificNW9x00", "ethernet-nw9500.xml", -1, 0, "DHCP is valid",
         "NW-Pump", nullptr},
        {"NJ9550, table 120 lost", "TvkTerm.clsSpecificNJ9550", "ethernet-nj9550.xml", 120, 0, "Communication failed",
         "NJ-Line-1", "Tabelle 120 (Einstellungen in Kraft) wurde nicht gelesen"},
        {"NW9500, table 120 lost", "TvkTerm.clsSpecificNW9x00", "ethernet-nw9500.xml", 120, 0, "Communication failed",
         "NW-Pump", "Tabelle 120 (Einstellungen in Kraft) wurde nicht gelesen"},
        {"NJ9550, unknown mode", "TvkTerm.clsSpecificNJ9550", "ethernet-nj9550.xml", 0, 5, "", "NJ-Line-1",
         "Tabelle 120 R0 = 0x0005"},
        {"NW9500, unknown mode", "TvkTerm.clsSpecificNW9x00", "ethernet-nw9500.xml", 0, 5, "", "NW-Pump",
         "Tabelle 120 R0 = 0x0005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station(QString::fromLatin1(c.file));
        if (c.r0)
            pokeTable(kInForce, 0, c.r0);
        const std::vector<uint16_t> before = regs(23);
        xml::Node node = scanCoupler();
        if (c.failedTable == 120) {
            sim::SimDeviceObj::Failure f;
            f.method = QStringLiteral("VbRegSyncReadReq");
            f.tableOrChannel = kInForce;
            f.code = ComErrTimeout1;
            m_dev->addFailure(f);
        } else if (c.failedTable == -1) {
            m_dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrTimeout1);
        }
        host(QString::fromLatin1(c.progId), node, QStringLiteral("100"), 7, true, QSize(1000, 700));
        EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QLatin1String(c.status));
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QLatin1String(c.name));
        const QString report = text(QStringLiteral("lblReport"));
        EXPECT_EQ(report.contains(QStringLiteral("MAC")), c.failedTable == -1) << report.toStdString();
        if (c.failedTable == -1)
            EXPECT_EQ(text(QStringLiteral("editMacId")), QString()) << "no MAC address that was not read";

        setText(QStringLiteral("editDHCPName"), QStringLiteral("Hall-4"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        if (c.refusal) {
            ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
            EXPECT_TRUE(answers.texts()[0].contains(QString::fromUtf8(c.refusal))) << answers.texts()[0].toStdString();
            EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
            EXPECT_EQ(regs(23), before);
            EXPECT_FALSE(waiting());
        } else {
            ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
            std::vector<uint16_t> expected = before;
            expected[13] = 'H' | 'a' << 8;
            expected[14] = 'l' | 'l' << 8;
            expected[15] = '-' | '4' << 8;
            for (int r = 16; r < 23; ++r)
                expected[static_cast<size_t>(r)] = 0;
            EXPECT_EQ(regs(23), expected);
        }
    }
}

// An Apply whose write did not go through (the protection's lift refused or unanswered, the table's
// write refused) keeps what was typed in its field over the read-back, says so, and the next Apply
// writes it, as the other coupler views do. (The read-back put the stored value over it: the user's
// entry was gone with the box that said it was not taken.)
TEST_F(ControllerViewTest, WhatWasTypedStaysWhenTheWriteDidNotGoThrough)
{
    const struct {
        const char* what;
        const char* method;
        int table;
        bool answerLost;
    } cases[] = {
        {"the protection's lift refused", "RegSyncWriteReq", family::kCommandTable, false},
        {"the protection's lift unanswered", "RegSyncWriteReq", family::kCommandTable, true},
        {"the table's write refused", "VbRegSyncWriteReq", 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(QStringLiteral("ethernet-nj9550.xml"));
        open(kNJ);
        const uint16_t held = reg(9);
        auto* dns = ctl<QLineEdit>(QStringLiteral("editTab100_19"));
        ASSERT_TRUE(dns->isEnabled());
        dns->setText(QStringLiteral("77"));
        setText(QStringLiteral("editDHCPName"), QStringLiteral("Hall-4"));
        sim::SimDeviceObj::Failure f;
        f.method = QLatin1String(c.method);
        f.tableOrChannel = c.table;
        f.code = c.answerLost ? ComErrTimeout1 : ComErrRegResponse;
        f.answerLost = c.answerLost;
        m_dev->addFailure(f);
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            for (int i = 0; i < 80; ++i)
                advance(500);
            ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
            EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("Was eingegeben wurde, bleibt"))) << answers.texts()[0].toStdString();
        }
        EXPECT_EQ(reg(9), held) << "nothing of it was written";
        EXPECT_EQ(dns->text(), QStringLiteral("77"));
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("Hall-4"));
        m_dev->clearFailures();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        for (int i = 0; i < 80; ++i)
            advance(500);
        EXPECT_EQ(reg(9) >> 8, 77);
        EXPECT_EQ(reg(13), 'H' | 'a' << 8);
    }
}

// A controller whose description lists no table 120 shows nothing of the settings in force as read
// (no address 0.0.0.0, no mode said to be unknown from a register never read), says why, and shows
// the MAC address that was answered; Apply without a mode picked writes nothing and names the reason.
TEST_F(ControllerViewTest, WithoutTable120TheSettingsInForceAreNotReadAndTheMacIsShown)
{
    station(QStringLiteral("couplers-nj.xml"));
    open(kNJ, 9);
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")).size() >= 1);
    for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")))
        EXPECT_NE(call.tableOrChannel, kInForce);
    for (int i = 0; i < 24; ++i) {
        const QString field = QStringLiteral("editIpAddr_%1").arg(i);
        EXPECT_EQ(text(field), QString()) << field.toStdString();
        EXPECT_FALSE(ctl(field)->isEnabled()) << field.toStdString();
    }
    const QString report = text(QStringLiteral("lblReport"));
    EXPECT_TRUE(report.contains(QStringLiteral("names no registers of table 120"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("0x0000"))) << report.toStdString();
    EXPECT_NE(text(QStringLiteral("txtEthernetStatus")), QStringLiteral("Communication failed"));
    EXPECT_EQ(text(QStringLiteral("editMacId")), QStringLiteral("00-01-05-00-00-01")) << "as the controller answered";
    EXPECT_TRUE(ctl(QStringLiteral("editMacId"))->isEnabled());

    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("names no registers of table 120")))
        << answers.texts()[0].toStdString();
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
}

// A value not read stands blank and grey, one read is shown in a white field: with table 100's answer
// lost (the opening stops there: nothing more is asked), with table 120's lost, and with all read.
TEST_F(ControllerViewTest, WhatWasNotReadIsBlankAndGreyAndWhatWasReadIsWhite)
{
    const struct {
        const char* what;
        int lost;              // the request whose answer is lost; -1: none
        size_t requests;       // the opening's requests
        bool stored;           // table 100 shown (editTab100)
        bool inForce;          // table 120 shown (editIpAddr)
        bool mac;
    } cases[] = {
        {"table 100 lost", 0, 1, false, false, false},
        {"table 120 lost", 1, 2, true, false, false},
        {"all read", -1, 6, true, true, true},   // the MAC address: two commands of the service
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(QStringLiteral("ethernet-nw9500.xml"));
        xml::Node node = scanCoupler();
        m_dev->clearCalls();
        if (c.lost >= 0) {
            sim::SimDeviceObj::Failure f;
            f.after = c.lost;
            f.answerLost = true;
            m_dev->addFailure(f);
        }
        host(kNW, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        EXPECT_EQ(m_dev->calls().size(), c.requests);
        const auto shows = [this](const QString& field, bool read, const char* value) {
            SCOPED_TRACE(field.toStdString());
            EXPECT_EQ(ctl(field)->isEnabled(), read);
            EXPECT_EQ(text(field), read ? QString::fromLatin1(value) : QString());
        };
        shows(QStringLiteral("editIpAddr_0"), c.inForce, "192");
        shows(QStringLiteral("editIpAddr_3"), c.inForce, "77");
        shows(QStringLiteral("editIpAddr_12"), c.inForce, "192");   // DNS server 1
        shows(QStringLiteral("editMacId"), c.mac, "00-01-05-22-33-44");
        shows(QStringLiteral("editTab100_12"), c.stored, "192");
        EXPECT_EQ(text(QStringLiteral("editTab100_0")), c.stored ? QStringLiteral("192") : QString());
        for (const char* o : {"optSpecIP", "optDhcp", "optBootP"})
            EXPECT_EQ(ctl<QRadioButton>(QString::fromLatin1(o))->isChecked(), c.inForce && QLatin1String(o) == QLatin1String("optDhcp")) << o;
    }
}

// A field the user edits shows no failure as its value (Apply would send it): with table 100's
// answer lost the name and the mode list stand blank and grey, with table 120's the name read is
// shown and a mode can be picked; the state in force, a label, says "Communication failed" and
// the report line says what was not read.
TEST_F(ControllerViewTest, TheFieldsTheUserEditsShowNoFailureAsTheirValue)
{
    const struct {
        const char* what;
        const QString& progId;
        const char* file;
        int lost;           // the request whose answer is lost: 0 table 100, 1 table 120
        const char* name;   // editDHCPName as read
    } cases[] = {
        {"NJ9550, table 100 lost", kNJ, "ethernet-nj9550.xml", 0, "NJ-Line-1"},
        {"NJ9550, table 120 lost", kNJ, "ethernet-nj9550.xml", 1, "NJ-Line-1"},
        {"NW9500, table 100 lost", kNW, "ethernet-nw9500.xml", 0, "NW-Pump"},
        {"NW9500, table 120 lost", kNW, "ethernet-nw9500.xml", 1, "NW-Pump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(QString::fromLatin1(c.file));
        xml::Node node = scanCoupler();
        sim::SimDeviceObj::Failure f;
        f.after = c.lost;
        f.answerLost = true;
        m_dev->addFailure(f);
        host(c.progId, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        const bool stored = c.lost != 0;
        EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QStringLiteral("Communication failed"));
        EXPECT_FALSE(text(QStringLiteral("lblReport")).isEmpty());
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), stored ? QString::fromLatin1(c.name) : QString());
        EXPECT_EQ(ctl(QStringLiteral("editDHCPName"))->isEnabled(), stored);
        if (c.progId == kNJ) {
            EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbEthernetStatus"))->currentText(), QString());
            EXPECT_EQ(ctl(QStringLiteral("cmbEthernetStatus"))->isEnabled(), stored);
        }
    }
}

// A read that left something unknown (the mode in force, the address byte of the net id) is named
// after the entries the Apply refuses: one box names them all, and the entry refused keeps its text
// and the focus where the user typed it. Nothing is written.
TEST_F(ControllerViewTest, ARefusedEntryKeepsTheFocusBesideAValueNotKnown)
{
    const struct {
        const char* what;
        QString progId;
        const char* file;
        const char* field;
        const char* unknown;   // words of the refusal of what is not known
    } cases[] = {
        {"NJ9550, unknown mode", kNJ, "ethernet-nj9550.xml", "editTab100_0", "0x0005"},
        {"NW9500, unknown mode", kNW, "ethernet-nw9500.xml", "editTab100_0", "0x0005"},
        {"HV9550, table 0 lost", QStringLiteral("TvkTerm.clsSpecificHV9550"), "ethernet-hv9550.xml", "editIpAddr_12",
         "Pexil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        station(QString::fromLatin1(c.file));
        xml::Node node = scanCoupler();
        if (c.progId == QLatin1String("TvkTerm.clsSpecificHV9550")) {
            sim::SimDeviceObj::Failure f;
            f.method = QStringLiteral("VbRegSyncReadReq");
            f.tableOrChannel = 0;
            f.times = 2;
            f.answerLost = true;
            m_dev->addFailure(f);
        } else {
            pokeTable(kInForce, 0, 5);
        }
        host(c.progId, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        auto* field = ctl<QLineEdit>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field->isEnabled());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("300"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        QTest::mouseClick(ctl(QStringLiteral("cmdApply")), Qt::LeftButton);
        ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("\"300\""))) << answers.texts()[0].toStdString();
        EXPECT_TRUE(answers.texts()[0].contains(QLatin1String(c.unknown))) << answers.texts()[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QStringLiteral("300"));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    }
}

// The mode word goes back as the controller holds it unless a mode is picked in the list: a mode
// stored and not yet in force is not overwritten by the one in force.
TEST_F(ControllerViewTest, TheStoredModeWordIsKeptUnlessAModeIsPicked)
{
    for (const QString& progId : {kNJ, kNW}) {
        SCOPED_TRACE(progId.toStdString());
        station(progId == kNJ ? QStringLiteral("ethernet-nj9550.xml") : QStringLiteral("ethernet-nw9500.xml"));
        const uint16_t inForce = tableReg(kInForce, 0);
        pokeTable(100, 12, 0xFC03);   // BOOTP stored, the state in force as before
        open(progId);
        EXPECT_EQ(tableReg(kInForce, 0), inForce);
        setText(QStringLiteral("editDHCPName"), QStringLiteral("Hall-5"));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        EXPECT_EQ(reg(12), 0xFC03);
        EXPECT_EQ(reg(13), 'H' | 'a' << 8);
    }
    station(QStringLiteral("ethernet-nj9550.xml"));
    pokeTable(100, 12, 0xFC03);
    open(kNJ);
    pickEntry(QStringLiteral("cmbEthernetStatus"), ctl<QComboBox>(QStringLiteral("cmbEthernetStatus"))->findText(QStringLiteral("FIXED IP")));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(reg(12), 0xFE01);
}

TEST_F(ControllerViewTest, OfflineNothingIsReadOrWritten)
{
    station(QStringLiteral("ethernet-nj9550.xml"));
    open(kNJ, 9, false);
    m_dev->clearCalls();
    EXPECT_TRUE(text(QStringLiteral("lblReport")).startsWith(QStringLiteral("Offline")));
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());
    EXPECT_FALSE(waiting());
}

TEST_F(ControllerViewTest, NW9x00ShowsTheStateInForce)
{
    struct Case {
        uint16_t r0;
        const char* caption;
        const char* option;   // nullptr: none
        bool fixedFields;     // editTab100 0..11 enabled (field 3 never)
    };
    const Case cases[] = {
        {1, "FIXED IP", "optSpecIP", true},
        {0x8002, "DHCP is valid", "optDhcp", false},
        {4, "BOOTP & SAVE", "optBootP", false},
        {0x8003, "BOOTP is valid", "optBootP", false},
        {5, "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        station(QStringLiteral("ethernet-nw9500.xml"));
        pokeTable(kInForce, 0, c.r0);
        open(kNW);
        EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QString::fromLatin1(c.caption));
        for (const char* o : {"optSpecIP", "optDhcp", "optBootP"})
            EXPECT_EQ(ctl<QRadioButton>(QString::fromLatin1(o))->isChecked(), c.option && QLatin1String(o) == QLatin1String(c.option)) << o;
        if (c.option) {
            EXPECT_EQ(ctl(QStringLiteral("editTab100_0"))->isEnabled(), c.fixedFields);
            EXPECT_TRUE(ctl(QStringLiteral("editTab100_12"))->isEnabled());
        } else {
            EXPECT_FALSE(text(QStringLiteral("lblReport")).isEmpty());
        }
        EXPECT_FALSE(ctl(QStringLiteral("editTab100_3"))->isEnabled());
        EXPECT_TRUE(ctl(QStringLiteral("frmDipSchalter"))->isVisibleTo(m_view.get()));
    }
}

TEST_F(ControllerViewTest, NW9500WritesTheDnsServersOfItsDhcpModeAndWaitsOnce)
{
    station(QStringLiteral("ethernet-nw9500.xml"));
    open(kNW, 9);
    EXPECT_EQ(text(QStringLiteral("optSpecIP")), QStringLiteral("Specific IP")) << "English caption";
    EXPECT_EQ(text(QStringLiteral("frmDipSchalter")), QStringLiteral("DIP Switch Settings"));
    EXPECT_EQ(text(QStringLiteral("txtEthernetStatus")), QStringLiteral("DHCP is valid"));
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("192.168.1.77"));
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("NW-Pump"));
    // The DIP frame: DHCP remembers the last byte in force and shows switch 10.
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("0"));
    EXPECT_FALSE(ctl(QStringLiteral("picDip_10"))->isVisibleTo(m_view.get()));
    EXPECT_TRUE(ctl(QStringLiteral("picDip_9"))->isVisibleTo(m_view.get()));
    click(QStringLiteral("picDip_20"));
    EXPECT_TRUE(ctl<QRadioButton>(QStringLiteral("optSpecIP"))->isChecked());
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("77"));

    setAddress("editTab100", 3, QStringLiteral("8.8.8.8"));
    setText(QStringLiteral("editDHCPName"), QStringLiteral("Pump-2"));
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();
    EXPECT_EQ(reg(6), 0x0808);
    EXPECT_EQ(reg(7), 0x0808);
    EXPECT_EQ(reg(12), 0xFB04);
    EXPECT_EQ(reg(1), 0x6401);   // stored address kept
    EXPECT_TRUE(waiting());
    advance(20000);
    // The controller is back with an address: no second wait.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(address("editIpAddr", 3), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("Pump-2"));
}

// Apply by its access key while a name is typed key by key: the waits lock the Apply button, which
// gives the focus away; at their end it comes back to the button, whatever the reboot answer was,
// and the name typed is written.
TEST_F(ControllerViewTest, TheFocusComesBackAfterTheWaits)
{
    for (const auto reboot : {forms::MsgBox::Result::No, forms::MsgBox::Result::Yes}) {
        SCOPED_TRACE(reboot == forms::MsgBox::Result::Yes ? "reboot" : "no reboot");
        station(QStringLiteral("ethernet-nj9550.xml"));
        open(kNJ, 9);
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        auto* name = ctl<QLineEdit>(QStringLiteral("editDHCPName"));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Hall-2"));
        forms::ScopedMsgBoxAnswer answers{reboot};
        QTest::keyClick(name, Qt::Key_A, Qt::AltModifier);
        for (int i = 0; i < 50 && answers.texts().isEmpty(); ++i)
            QTest::qWait(20);   // the access key clicks after a short animation
        ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot to take settings ?")});
        ASSERT_TRUE(waiting());
        EXPECT_NE(QApplication::focusWidget(), ctl(QStringLiteral("cmdApply")));
        advance(20000);
        advance(20000);
        ASSERT_FALSE(waiting());
        EXPECT_EQ(QApplication::focusWidget(), ctl(QStringLiteral("cmdApply")));
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("Hall-2"));
        EXPECT_EQ(tableReg(100, 13), 'H' | 'a' << 8);
    }
}

} // namespace tvk::test
