// The Ethernet coupler and controller views with one answer lost at a time at each request of their
// opening (the request reaches the station, its answer does not come back): the loss is said where
// it is seen, and Apply writes only what was read whole or typed, or refuses with the reason.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "EthernetViewFixture.h"

namespace tvk::test {

namespace {

const QString kLostHV = QStringLiteral("TvkTerm.clsSpecificHV9550");
const QString kLostNJ = QStringLiteral("TvkTerm.clsSpecificNJ9550");
constexpr int kHvWrittenRegs = 39;   // the HV9550 writes R0..R38

// Answers the reboot question No and every other box with its default.
forms::MsgBox::Hook answerRebootNo()
{
    return [](const QString&, const QString&, forms::MsgBox::Icon, forms::MsgBox::Buttons buttons)
               -> std::optional<forms::MsgBox::Result> {
        if (buttons == forms::MsgBox::Buttons::YesNo)
            return forms::MsgBox::Result::No;
        return std::nullopt;
    };
}

} // namespace

class LostAnswers : public EthernetViewTest {
protected:
    // The answer of the request after `after` others is lost.
    void loseAnswer(int after)
    {
        sim::SimDeviceObj::Failure f;
        f.after = after;
        f.answerLost = true;
        f.code = ComErrTimeout1;
        m_dev->addFailure(f);
    }
    bool anAnswerWasLost() const
    {
        for (const auto& c : m_dev->calls()) {
            if (c.result == ComErrTimeout1)
                return true;
        }
        return false;
    }
    size_t tableWrites() const
    {
        size_t n = 0;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            n += c.tableOrChannel == 100;
        return n;
    }
    bool seen(const QString& name) const { return ctl(name)->isVisibleTo(m_view.get()); }
    // Opens the view with the answer of its request after `after` others lost (the scan before it
    // gets every answer).
    void openLosing(const QString& progId, int after)
    {
        xml::Node node = scanCoupler();
        ASSERT_EQ(settingsProgId(node), progId);
        m_dev->clearCalls();
        if (after >= 0)
            loseAnswer(after);
        host(progId, node, QStringLiteral("100"), 7, true, QSize(1000, 700));
    }
};

// HV9550 (the address byte from table 0): with the answer of table 100, table 0, table 121 or 122,
// the MAC id or the address switches lost, an Apply of what is shown leaves table 100 as it was (it
// writes what was read, or nothing); a name typed is written with it. What was not read is told in
// the header's state line, which is in sight.
TEST_F(LostAnswers, HV9550ApplyWritesOnlyWhatWasReadWhole)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    const std::vector<uint16_t> before = regs(kHvWrittenRegs);
    bool lost = true;
    int losses = 0;
    for (int k = 0; lost; ++k) {
        SCOPED_TRACE(k);
        ASSERT_LT(k, 30) << "the opening ends";
        station(QStringLiteral("ethernet-hv9550.xml"));
        openLosing(kLostHV, k);
        lost = anAnswerWasLost();
        if (!lost)
            break;
        ++losses;
        EXPECT_TRUE(seen(QStringLiteral("lblDeviceState"))) << "the loss is told where it is seen";
        EXPECT_FALSE(text(QStringLiteral("lblDeviceState")).isEmpty());
        EXPECT_NE(text(QStringLiteral("editIpAddr_15")), QStringLiteral("0")) << "no byte that was not read";

        forms::ScopedMsgBoxAnswer answers(answerRebootNo());
        apply();
        EXPECT_EQ(regs(kHvWrittenRegs), before);
        for (const QString& t : answers.texts())
            EXPECT_FALSE(t.contains(QStringLiteral("Reboot")) && tableWrites() == 0) << t.toStdString();

        // A name typed goes with what was read, and nothing else changes.
        setText(QStringLiteral("editDHCPName"), QStringLiteral("Typed-7"));
        apply();
        std::vector<uint16_t> expected = before;
        expected[4] = 'T' | 'y' << 8;
        expected[5] = 'p' | 'e' << 8;
        expected[6] = 'd' | '-' << 8;
        expected[7] = '7';
        for (int r = 8; r < 14; ++r)
            expected[static_cast<size_t>(r)] = 0;
        EXPECT_EQ(regs(kHvWrittenRegs), expected);
    }
    // Table 100, tables 0, 121 and 122, the MAC id's two commands and the address switches.
    EXPECT_GE(losses, 10);
}

// The opening stops at its first lost answer: with table 100's or table 0's answer lost nothing after
// it is asked for (no further table, no command of the service: the MAC id, the switches), and
// nothing not read is shown as read.
TEST_F(LostAnswers, TheCouplerViewsOpeningStopsAtItsFirstLostAnswer)
{
    for (const char* file : {"ethernet-nw9550-tables.xml", "ethernet-hv9550.xml"}) {
        for (int after : {0, 1}) {
            SCOPED_TRACE(testing::Message() << file << ", answer " << after + 1 << " lost");
            station(QString::fromLatin1(file));
            openLosing(kLostHV, after);
            EXPECT_EQ(m_dev->calls().size(), static_cast<size_t>(after + 1)) << "requests after the lost one";
            for (const char* field : {"editMacId", "editPexilNetId", "txtStatus", "editIpAddr_0", "editIpAddr_15", "txtLastIpAddress"})
                EXPECT_EQ(text(QString::fromLatin1(field)), QString()) << field;
            EXPECT_FALSE(ctl(QStringLiteral("editIpAddr_0"))->isEnabled());
            EXPECT_EQ(text(QStringLiteral("editIpAddr_12")).isEmpty(), after == 0) << "table 100 shown as read";
            // The link bits of table 100: half set and grey while not read, read they show their state.
            for (const char* box : {"chkANEG", "chkSpeed", "chkDuplex"}) {
                EXPECT_EQ(ctl<QCheckBox>(QString::fromLatin1(box))->checkState() == Qt::PartiallyChecked, after == 0) << box;
                EXPECT_EQ(ctl(QString::fromLatin1(box))->isEnabled(), after != 0) << box;
            }
            EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("hielt"))) << text(QStringLiteral("lblDeviceState")).toStdString();
        }
    }
}

// With any answer of the opening lost the view looks as the one read whole: the same mode options
// (those of its model), no wider, its state line one line of the header that names each loss once
// (sentences joined, never "read.;"), with the whole text as its tooltip; a MAC id answered before
// the loss stays shown.
TEST_F(LostAnswers, TheLostAnswerViewKeepsTheReadViewsOptionsWidthAndMacId)
{
    const char* const options[] = {"optSpecIP", "optBootP", "optDhcp", "optDhcpIP", "optProfiNet", "optProfiNetIP"};
    for (const char* file : {"ethernet-hv9550.xml", "ethernet-hv9853.xml"}) {
        SCOPED_TRACE(file);
        station(QString::fromLatin1(file));
        openLosing(kLostHV, -1);
        const int width = m_view->width();
        const QString mac = text(QStringLiteral("editMacId"));
        ASSERT_FALSE(mac.isEmpty());
        std::vector<bool> shown;
        for (const char* o : options)
            shown.push_back(seen(QLatin1String(o)));
        bool lost = true;
        for (int k = 0; lost; ++k) {
            SCOPED_TRACE(k);
            ASSERT_LT(k, 30) << "the opening ends";
            station(QString::fromLatin1(file));
            openLosing(kLostHV, k);
            lost = anAnswerWasLost();
            if (!lost)
                break;
            for (size_t i = 0; i < std::size(options); ++i)
                EXPECT_EQ(seen(QLatin1String(options[i])), shown[i]) << options[i];
            EXPECT_EQ(m_view->width(), width) << "the view is not widened by its state line";
            auto* state = ctl<QLabel>(QStringLiteral("lblDeviceState"));
            EXPECT_FALSE(state->text().contains(QStringLiteral(".;"))) << state->text().toStdString();
            EXPECT_EQ(state->toolTip(), state->text());
            EXPECT_LE(state->geometry().right(), state->parentWidget()->width()) << "within the header";
        }
    }
    // The address switches' answer lost, after the MAC id was answered: the MAC id stays.
    station(QStringLiteral("ethernet-hv9550.xml"));
    openLosing(kLostHV, -1);
    const QString mac = text(QStringLiteral("editMacId"));
    station(QStringLiteral("ethernet-hv9550.xml"));
    xml::Node node = scanCoupler();
    sim::SimDeviceObj::Failure f;
    f.method = QStringLiteral("RegSyncWriteReq");
    f.after = 2;
    f.answerLost = true;
    m_dev->addFailure(f);
    host(kLostHV, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("address switches"))) << text(QStringLiteral("lblDeviceState")).toStdString();
    EXPECT_EQ(text(QStringLiteral("editMacId")), mac);
}

// An Apply refused because table 100 was not read reads it again; the name typed meanwhile stays in
// its field over what the read brings, the box says so, and the next Apply writes it.
TEST_F(LostAnswers, ARefusedApplyKeepsTheNameTypedAndSaysSo)
{
    station(QStringLiteral("ethernet-nw9550-tables.xml"));
    openLosing(kLostHV, 0);
    setText(QStringLiteral("editDHCPName"), QStringLiteral("MyNewName"));
    {
        forms::ScopedMsgBoxAnswer answers(answerRebootNo());
        apply();
        EXPECT_EQ(tableWrites(), 0u);
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("Was eingegeben wurde, bleibt"))) << answers.texts()[0].toStdString();
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("MyNewName"));
        EXPECT_EQ(address("editIpAddr", 3), QStringLiteral("192.168.1.30")) << "the table read again";
    }
    forms::ScopedMsgBoxAnswer answers(answerRebootNo());
    apply();
    EXPECT_EQ(tableWrites(), 1u);
    EXPECT_EQ(reg(4), 'M' | 'y' << 8);
    EXPECT_EQ(reg(1), 0x1E01);
}

// The net id's table does not answer twice: Apply refuses, saying why, writes nothing and keeps
// what was typed; with the table answering again the next Apply writes it.
TEST_F(LostAnswers, HV9550WithoutTheAddressByteRefusesAndTheNextApplyWrites)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    const std::vector<uint16_t> before = regs(kHvWrittenRegs);
    sim::SimDeviceObj::Failure f;
    f.method = QStringLiteral("VbRegSyncReadReq");
    f.tableOrChannel = 0;
    f.times = 2;
    f.answerLost = true;
    xml::Node node = scanCoupler();
    m_dev->addFailure(f);
    host(kLostHV, node, QStringLiteral("100"), 7, true, QSize(1000, 700));
    EXPECT_EQ(text(QStringLiteral("editPexilNetId")), QString());
    EXPECT_EQ(text(QStringLiteral("editIpAddr_15")), QString());
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("Tabelle 0")));
    setAddress("editIpAddr", 4, QStringLiteral("255.255.0.0"));
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers(answerRebootNo());
        apply();
        EXPECT_EQ(tableWrites(), 0u);
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("Adressbyte"))) << answers.texts()[0].toStdString();
        EXPECT_TRUE(answers.texts()[0].endsWith(QStringLiteral("nicht gelesen. Es wurde nichts geschrieben.")))
            << answers.texts()[0].toStdString();
        EXPECT_EQ(regs(kHvWrittenRegs), before);
        EXPECT_EQ(address("editIpAddr", 4), QStringLiteral("255.255.0.0")) << "what was typed stays";
    }
    forms::ScopedMsgBoxAnswer answers(answerRebootNo());
    apply();
    EXPECT_EQ(tableWrites(), 1u);
    EXPECT_EQ(reg(1), before[1]) << "the address byte as the coupler holds it";
    EXPECT_EQ(reg(3), 0x0000);
    EXPECT_EQ(text(QStringLiteral("editPexilNetId")), QStringLiteral("192.168.1.10.1.1"));
}

// NJ9550: with an answer of its opening lost, Apply never writes the table unchanged as the user's
// change. Without the mode in force it refuses, naming the read that failed, and once a mode is
// chosen the name typed is written beside the addresses as read; with only the MAC address lost
// the mode is known and the name typed is written at once.
TEST_F(LostAnswers, NJ9550TakesTheTypedNameOrRefusesSayingWhy)
{
    station(QStringLiteral("ethernet-nj9550.xml"));
    const std::vector<uint16_t> before = regs(23);
    std::vector<uint16_t> typed = before;
    typed[13] = 'T' | 'y' << 8;
    typed[14] = 'p' | 'e' << 8;
    typed[15] = 'd' | '-' << 8;
    typed[16] = '7';
    for (int r = 17; r < 23; ++r)
        typed[static_cast<size_t>(r)] = 0;
    bool lost = true;
    int losses = 0;
    for (int k = 0; lost; ++k) {
        SCOPED_TRACE(k);
        ASSERT_LT(k, 30) << "the opening ends";
        station(QStringLiteral("ethernet-nj9550.xml"));
        openLosing(kLostNJ, k);
        lost = anAnswerWasLost();
        if (!lost)
            break;
        ++losses;
        int lostTable = -1;   // -1: a command of the MAC address
        for (const auto& c : m_dev->calls()) {
            if (c.result == ComErrTimeout1 && c.method == QLatin1String("VbRegSyncReadReq"))
                lostTable = c.tableOrChannel;
        }
        setText(QStringLiteral("editDHCPName"), QStringLiteral("Typed-7"));
        m_dev->clearCalls();
        {
            forms::ScopedMsgBoxAnswer answers(answerRebootNo());
            apply();
            if (lostTable == -1) {
                EXPECT_EQ(tableWrites(), 1u);
                EXPECT_EQ(regs(23), typed);
                continue;
            }
            EXPECT_EQ(tableWrites(), 0u);
            EXPECT_EQ(regs(23), before);
            ASSERT_EQ(answers.texts().size(), 1) << answers.texts().join('\n').toStdString();
            const QString refusal = answers.texts()[0];
            EXPECT_TRUE(refusal.contains(QStringLiteral("nichts geschrieben"))) << refusal.toStdString();
            EXPECT_EQ(refusal.contains(QStringLiteral("Tabelle 120")), lostTable == 120) << refusal.toStdString();
            EXPECT_FALSE(refusal.contains(QStringLiteral(".."))) << refusal.toStdString();
            EXPECT_NE(text(QStringLiteral("lblReport")), QStringLiteral("Spend time for coupler-reboot, coupler still in "
                                                                        "process.\r\nIf you choose the communication via "
                                                                        "Nelm then reconnect to coupler."));
        }
        if (lostTable == 100)
            continue;   // table 100 itself was not read: read again, the name typed is gone
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("Typed-7")) << "what was typed stays";
        auto* combo = ctl<QComboBox>(QStringLiteral("cmbEthernetStatus"));
        pickEntry(QStringLiteral("cmbEthernetStatus"), combo->findText(QStringLiteral("FIXED IP")));
        forms::ScopedMsgBoxAnswer answers(answerRebootNo());
        apply();
        EXPECT_EQ(tableWrites(), 1u);
        EXPECT_EQ(regs(23), typed);
    }
    // Table 100, table 120 and the MAC id's two commands.
    EXPECT_GE(losses, 6);
}

} // namespace tvk::test
