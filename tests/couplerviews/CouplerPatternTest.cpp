// The coupler view pattern, with the HV8550 view: the register window and its count, the write
// inside the write-protection bracket, the reboot question, the read-back, offline behaviour and
// what happens when the coupler cannot be read.
#include <QElapsedTimer>

#include "CouplerViewFixture.h"
#include "interfaces/DevErr.h"

namespace tvk::test {

namespace {

const QString kHV8550 = QStringLiteral("TvkTerm.clsSpecificHV8550");

CouplerOpening hv8550(int length = 256)
{
    CouplerOpening o;
    o.progId = kHV8550;
    o.deviceName = QStringLiteral("HV8550-0000");
    o.tableLength = length;
    return o;
}

// The service requests in the call log: command code and argument of each command-table write.
std::vector<std::pair<int, int>> commands(const sim::SimDeviceObj& dev)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& c : dev.callsOf(QStringLiteral("RegSyncWriteReq"))) {
        if (c.tableOrChannel == family::kCommandTable && c.data.size() >= 2)
            out.emplace_back(c.data[0], c.data[1]);
    }
    return out;
}

// The one read of the window: at position 0, table 100, from register 0, count registers.
void expectOneWindowRead(const sim::SimDeviceObj& dev, int count)
{
    const auto reads = dev.callsOf(QStringLiteral("VbRegSyncReadReq"));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].position, 0);
    EXPECT_EQ(reads[0].tableOrChannel, 100);
    EXPECT_EQ(reads[0].first, 0);
    EXPECT_EQ(reads[0].count, count);
}

} // namespace

TEST_F(CouplerViewTest, ShowsTheWindowOfTable100)
{
    station(8550);
    pokeAll({250, 7, 1500});
    open(hv8550());
    EXPECT_EQ(text("editTab100Reg0"), "250");
    EXPECT_EQ(text("editTab100Reg1"), "7");
    EXPECT_EQ(text("editTab100Reg2"), "1500");
    EXPECT_EQ(text("lblValueType"), "HV8550-0000     (Buskoppler)");
    EXPECT_EQ(text("lblType"), "Typ:");
    EXPECT_EQ(text("cmdApply"), "&Übernehmen");
    EXPECT_EQ(text("lblHV8x50_1"), "Response delay [ms]");
    expectOneWindowRead(*m_dev, 3);
}

TEST_F(CouplerViewTest, EnglishCaptions)
{
    station(8550);
    CouplerOpening o = hv8550();
    o.languageId = 9;
    open(o);
    EXPECT_EQ(text("cmdApply"), "&Apply");
    EXPECT_EQ(text("cmdCancel"), "&Cancel");
    EXPECT_EQ(text("lblType"), "Type:");
    EXPECT_EQ(text("lblValueType"), "HV8550-0000     (Bus coupler)");
}

// The count is the preset, or the description's length of table 100 where that is shorter. A
// table shorter than the registers the view shows (none listed, no Length, Length 0 or 2 of the
// HV8550's 3) is no window for its fields: nothing is read or shown as read, the fields are blank
// and grey, the state line names the description, and Apply writes nothing, says so once, and
// asks no reboot. (Shown from the image, the field of R2 showed 0 as if read, and a number typed
// there was taken by no write while Apply asked for the reboot and the field showed it afterwards.)
TEST_F(CouplerViewTest, ATableShorterThanTheViewIsNeitherReadNorWritten)
{
    struct Case {
        const char* what;
        int length;          // -1: no table 100
        bool lengthGiven;
        int count;           // registers read; 0: nothing read
    };
    const Case cases[] = {
        {"Length 300", 300, true, 3}, {"Length 3", 3, true, 3},      {"Length 2", 2, true, 0},
        {"Length 0", 0, true, 0},     {"no Length", 0, false, 0},    {"no table 100", -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station(8550);
        pokeAll({11, 22, 33});
        CouplerOpening o = hv8550(c.length);
        o.lengthGiven = c.lengthGiven;
        open(o);
        const auto reads = m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"));
        if (c.count == 0) {
            EXPECT_TRUE(reads.empty());
            EXPECT_TRUE(ctl<QLabel>("lblDeviceState")->isVisibleTo(m_view.get()));
            if (c.length >= 0)
                EXPECT_TRUE(text("lblDeviceState").contains(QStringLiteral("R0..R2"))) << text("lblDeviceState").toStdString();
            for (const char* field : {"editTab100Reg0", "editTab100Reg2"})
                EXPECT_EQ(text(field), "") << field;
            EXPECT_FALSE(ctl("Frame_0")->isEnabled());
            m_dev->clearCalls();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
            apply();
            EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
            EXPECT_TRUE(commands(*m_dev).empty()) << "no protection lifted, no reboot";
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_NE(answers.messages()[0].icon, forms::MsgBox::Icon::Question);
            EXPECT_EQ(regs(3), (std::vector<uint16_t>{11, 22, 33}));
            continue;
        }
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].count, c.count);
        EXPECT_EQ(text("editTab100Reg2"), "33");
        setText("editTab100Reg0", "12");
        setText("editTab100Reg2", "99");
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        EXPECT_EQ(regs(3), (std::vector<uint16_t>{12, 22, 99}));
    }
}

// A reboot the coupler did not take is told (refused, or without an answer: perhaps under way).
TEST_F(CouplerViewTest, ARebootNotTakenIsTold)
{
    const struct {
        int32_t code;
        const char* told;
    } cases[] = {
        {ComErrRegResponse, "Der Neustart wurde nicht ausgeführt (ComErrRegResponse, 13)."},
        {ComErrTimeout1, "Der Neustart blieb ohne Antwort (ComErrTimeout1, 1); der Koppler startet vielleicht neu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        station(8550);
        pokeAll({100, 0, 1000});
        open(hv8550());
        setText("editTab100Reg1", "25");
        // The protection's abolish and set pass; the reset command after them fails.
        sim::SimDeviceObj::Failure reset;
        reset.method = QStringLiteral("RegSyncWriteReq");
        reset.tableOrChannel = family::kCommandTable;
        reset.after = 2;
        reset.code = c.code;
        m_dev->addFailure(reset);
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        apply();
        ASSERT_EQ(answers.messages().size(), 2);
        EXPECT_EQ(answers.messages()[1].text.toStdString(), std::string(c.told));
        EXPECT_EQ(regs(3), (std::vector<uint16_t>{100, 25, 1000})) << "the settings were written";
    }
}

TEST_F(CouplerViewTest, ApplyWritesInsideTheProtectionBracketAndReadsBack)
{
    station(8550);
    pokeAll({100, 0, 1000});
    open(hv8550());
    // The table is protected: a write outside the bracket is refused.
    const int32_t direct[1] = {5};
    EXPECT_EQ(m_dev->VbRegSyncWriteReq(0, 100, 0, 1, direct), ComErrRegResponse);
    EXPECT_EQ(reg(0), 100);

    m_dev->clearCalls();
    setText("editTab100Reg1", "25");
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].text, "Reboot um Einstellungen zu übernehmen ?");
    EXPECT_EQ(answers.messages()[0].buttons, forms::MsgBox::Buttons::YesNo);
    EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::Question);
    EXPECT_EQ(regs(3), (std::vector<uint16_t>{100, 25, 1000}));
    EXPECT_TRUE(m_dev->station().writeProtected());

    // Abolish, write, set again; then the read-back. No reboot on No.
    std::vector<QString> order;
    for (const auto& c : m_dev->calls()) {
        if (c.method == QLatin1String("RegSyncWriteReq") && c.tableOrChannel == family::kCommandTable)
            order.push_back(QStringLiteral("cmd %1/%2").arg(c.data[0]).arg(c.data[1]));
        else if (c.method == QLatin1String("VbRegSyncWriteReq") || c.method == QLatin1String("VbRegSyncReadReq"))
            order.push_back(c.method + QStringLiteral(" %1:%2").arg(c.tableOrChannel).arg(c.count));
    }
    EXPECT_EQ(order, (std::vector<QString>{"cmd 1/0", "VbRegSyncWriteReq 100:3", "cmd 1/1", "VbRegSyncReadReq 100:3"}));
}

TEST_F(CouplerViewTest, RebootOnYesRestartsTheCouplerBeforeTheReadBack)
{
    station(8550);
    open(hv8550());
    // The restart clears the command table's volatile contents and sets the protection again.
    m_dev->clearCalls();
    setText("editTab100Reg2", "2000");
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    QElapsedTimer timer;
    timer.start();
    apply();
    EXPECT_GE(timer.elapsed(), 950);   // the coupler is given a second to restart
    EXPECT_EQ(commands(*m_dev), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(m_dev->calls().back().method, "VbRegSyncReadReq");
    EXPECT_EQ(reg(2), 2000);
    EXPECT_EQ(text("editTab100Reg2"), "2000");
}

TEST_F(CouplerViewTest, OfflineShowsTheNameAndApplyDoesNothing)
{
    station(8550);
    CouplerOpening o = hv8550();
    o.online = false;
    open(o);
    EXPECT_EQ(text("lblValueType"), "HV8550-0000     (Buskoppler)");
    for (const char* f : {"editTab100Reg0", "editTab100Reg1", "editTab100Reg2"})
        EXPECT_EQ(text(f), "0");
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();
    EXPECT_TRUE(answers.messages().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(CouplerViewTest, NodeWithoutPositionReadsNothing)
{
    station(8550);
    CouplerOpening o = hv8550();
    o.withPos = false;
    open(o);
    EXPECT_EQ(text("lblValueType"), "ValueType");
    EXPECT_TRUE(m_dev->calls().empty());
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(m_dev->calls().empty());
}

TEST_F(CouplerViewTest, AFailedReadIsShownAndApplyWritesNothing)
{
    station(8550);
    pokeAll({100, 0, 1000});
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    open(hv8550());
    EXPECT_TRUE(ctl<QLabel>("lblDeviceState")->isVisibleTo(m_view.get()));
    EXPECT_EQ(text("editTab100Reg0"), "");
    EXPECT_FALSE(ctl("Frame_0")->isEnabled());
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.contains("nichts"));
    }
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    EXPECT_TRUE(commands(*m_dev).empty());
    // The read was repeated and succeeded: the coupler's values are shown and Apply works again.
    EXPECT_EQ(text("editTab100Reg0"), "100");
    EXPECT_FALSE(ctl<QLabel>("lblDeviceState")->isVisibleTo(m_view.get()));
    setText("editTab100Reg0", "150");
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(reg(0), 150);
}

TEST_F(CouplerViewTest, EntriesThatCannotBeTakenStopApply)
{
    station(8550);
    pokeAll({100, 0, 1000});
    open(hv8550());
    // An emptied field is no such entry: it stands for the value read (EmptiedFieldTest).
    for (const char* bad : {"abc", "70000", "-1"}) {
        SCOPED_TRACE(bad);
        m_dev->clearCalls();
        setText("editTab100Reg0", "5");
        setText("editTab100Reg1", QString::fromLatin1(bad));
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.messages()[0].text.startsWith("Response delay [ms]"))
            << answers.messages()[0].text.toStdString();
        EXPECT_TRUE(m_dev->calls().empty());
        EXPECT_EQ(reg(0), 100);
    }
}

TEST_F(CouplerViewTest, AFailedWriteIsToldAndAsksNoReboot)
{
    station(8550);
    open(hv8550());
    m_dev->failNext(QStringLiteral("VbRegSyncWriteReq"), ComErrTimeout1);
    setText("editTab100Reg0", "77");
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_EQ(answers.messages()[0].icon, forms::MsgBox::Icon::Critical);
    // The protection is set again all the same; the table was read again (it holds 100) and what
    // was typed stays shown over it, as the box says, for the next Apply.
    EXPECT_EQ(commands(*m_dev).back(), (std::pair<int, int>{1, 1}));
    EXPECT_TRUE(m_dev->station().writeProtected());
    EXPECT_EQ(reg(0), 100);
    EXPECT_TRUE(answers.messages()[0].text.contains("bleibt in seinem Feld"));
    EXPECT_EQ(text("editTab100Reg0"), "77");
}

// The table's write gets no answer: the coupler may have taken the settings, so the message does
// not say they were not taken, asks no reboot, and the fields show what the coupler holds.
TEST_F(CouplerViewTest, AWriteWithoutAnswerIsNotCalledNotTaken)
{
    station(8550);
    open(hv8550());
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    setText("editTab100Reg0", "77");
    forms::ScopedMsgBoxAnswer answers;
    apply();
    ASSERT_EQ(answers.messages().size(), 1);
    const QString told = answers.messages()[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Ob der Koppler die Einstellungen übernommen hat, ist nicht bekannt:\n"
                                               "Tabelle 100 schreiben: keine verwertbare Antwort (ComErrTimeout1)")))
        << told.toStdString();
    EXPECT_TRUE(m_dev->station().writeProtected());
    EXPECT_EQ(text("editTab100Reg0"), "77");
}

TEST_F(CouplerViewTest, CancelAsksTheHostToClose)
{
    station(8550);
    open(hv8550());
    QStringList events;
    QObject::connect(static_cast<ViewBase*>(m_view.get()), &ViewBase::ObjectEvent,
                     [&](const QString& name, const QVariantList&) { events << name; });
    m_dev->clearCalls();
    click("cmdCancel");
    EXPECT_EQ(events, QStringList{"ReqUnload"});
    EXPECT_TRUE(m_dev->calls().empty());
}

} // namespace tvk::test
