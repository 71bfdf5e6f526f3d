// The stepper page's registers: the lease in the coupler's command table, the read-all and write-all
// of the four register pages inside their bracket, what Apply tells of a write refused or without
// answer, the manufacturer commands, and an opening whose answers are lost.
#include "StepperPageFixture.h"
#include "support/EachAnswerLost.h"

namespace tvk::test {

// The page holds the station's one process-data lease, as the live views hold it: the lease command
// (R1..R2 = 1 and 3000 ms, then R0 = the command), renewed every 2.5 s while no live view polls,
// given back when the page closes as its last holder.
TEST_F(StepperPage, LeaseIsTakenRenewedAndReleasedOnlyWithMonitoring)
{
    stepperStation(true);
    Probe p = openPage({0, 1});
    ASSERT_TRUE(p.holdsLease());
    using W = std::vector<std::pair<int, std::vector<int32_t>>>;
    const int command = family::kCmdMonitorLease;
    const W take{{1, {1, 3000}}, {0, {command}}};
    EXPECT_EQ(leaseWrites(), take);
    EXPECT_TRUE(couplerWrites(family::kCommandTable).empty()) << "no lease command of the page's own";
    advance(2499);
    EXPECT_EQ(leaseWrites().size(), 2u);
    EXPECT_GT(m_dev->station().monitorLease().leftMs(), 0);
    advance(1);
    EXPECT_EQ(leaseWrites().size(), 4u);
    advance(2500);
    EXPECT_EQ(leaseWrites(), (W{take[0], take[1], take[0], take[1], take[0], take[1]}));
    EXPECT_GT(m_dev->station().monitorLease().leftMs(), 0) << "renewed before it lapses";
    p.Terminate();
    const W all = leaseWrites();
    EXPECT_EQ((W{all.end() - 2, all.end()}), (W{{1, {1, 0}}, {0, {command}}}));
    EXPECT_FALSE(p.holdsLease());
    EXPECT_EQ(m_dev->station().monitorLease().leftMs(), 0) << "given back";

    // Without online monitoring in the program, or a coupler without the feature: no lease.
    for (const auto& [monitoring, displayMode] : {std::pair{true, 0}, std::pair{false, 1}}) {
        stepperStation(monitoring);
        EXPECT_FALSE(openPage({0, displayMode}).holdsLease());
        EXPECT_TRUE(couplerWrites(family::kCommandTable).empty());
        EXPECT_TRUE(leaseWrites().empty());
    }
}

TEST_F(StepperPage, ALeaseWhoseWriteFailedIsNotHeld)
{
    stepperStation(true);
    // Every attempt of the lease command fails on the line.
    m_dev->addFailure({QStringLiteral("RegSyncWriteReq"), 0, family::kCommandTable, 1, 3, false, ComErrTimeout1});
    Probe p = openPage({0, 1});
    EXPECT_FALSE(p.holdsLease());
    EXPECT_FALSE(p.reports().isEmpty());
    advance(60000);
    // The three failed attempts of the lease command, and no command after them.
    using W = std::vector<std::pair<int, std::vector<int32_t>>>;
    const std::pair<int, std::vector<int32_t>> attempt{1, {1, 3000}};
    EXPECT_EQ(leaseWrites(), (W{attempt, attempt, attempt}));
    EXPECT_EQ(m_dev->station().monitorLease().leftMs(), 0);
}

TEST_F(StepperPage, ReadAllWalksTheFourRegisterPagesInsideTheBracket)
{
    stepperStation(false);
    m_dev->clearCalls();
    Probe p = openPage({});
    const std::vector<std::string> seq = terminalAccesses();
    // Firmware, process inputs (R0..R9), then the read-all.
    const auto start = std::find(seq.begin(), seq.end(), "w4=0");
    ASSERT_NE(start, seq.end());
    std::vector<std::string> expect{"w4=0", "w31=" + std::to_string(devcom::stepperPageCodeWord()), "r32", "r52", "r18", "w4=1"};
    for (int r = 32; r < 48; ++r)
        expect.push_back("r" + std::to_string(r));
    for (const char* s : {"w4=2", "r32x32", "w4=3", "r32x32", "w4=0", "r32x32", "w31=0"})
        expect.push_back(s);
    EXPECT_EQ((std::vector<std::string>{start, seq.end()}), expect);
    EXPECT_EQ(p.userRegister(39), 1049);
    EXPECT_EQ(p.currentTableValue(63), 15);
    EXPECT_EQ(p.veloAccRegister(32), 100);
    EXPECT_EQ(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex(), 3);
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("lblFirmwareValue")), QStringLiteral("Version 3 D"));
}

TEST_F(StepperPage, ApplyWritesEveryPageAndTheTerminalKeepsThem)
{
    stepperStation(false);
    Probe p = openPage({});
    type(QStringLiteral("txtTargetPos_0"), QStringLiteral("-1"));
    type(QStringLiteral("txtTargetPos_1"), QStringLiteral("65536"));
    type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
    type(QStringLiteral("lblRegValue_43"), QStringLiteral("15"));
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_43")), QStringLiteral("15 %"));
    m_dev->clearCalls();
    apply();
    const std::vector<std::string> seq = terminalAccesses();
    std::vector<std::string> expect{"w31=" + std::to_string(devcom::stepperPageCodeWord()), "w4=1"};
    for (int r = 32; r < 48; ++r)
        expect.push_back("w" + std::to_string(r));
    for (const char* s : {"w4=2", "w32x32", "w4=3", "w32x32", "w4=0", "w33x31", "w32", "w52", "w31=0"})
        expect.push_back(s);
    ASSERT_GE(seq.size(), expect.size());
    EXPECT_EQ((std::vector<std::string>{seq.begin(), seq.begin() + static_cast<long>(expect.size())}), expect);
    EXPECT_EQ(motor().page(2, 32), 0xFFFF);
    EXPECT_EQ(motor().page(2, 33), 0xFFFF);
    EXPECT_EQ(motor().page(2, 34), 0);
    EXPECT_EQ(motor().page(2, 35), 1);
    EXPECT_EQ(motor().page(3, 34), 2047);
    EXPECT_EQ(motor().page(0, 43), 15);
    // The QT2791 has no encoder feedback: an unchanged Apply writes bit 11 of R32.
    EXPECT_EQ(motor().page(0, 32) & 0x0818, 0x0818);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    EXPECT_EQ(reg(1, 0, family::kRegPageSelect), 0);
    // The read-back shows the signed form.
    EXPECT_EQ(shown(QStringLiteral("txtTargetPos_0")), QStringLiteral("-1"));
}

// A part of Apply that the terminal refuses is told as not taken and the others are written and
// read back; one whose answer was lost is not called so: the terminal may hold it, the station does
// not answer, and nothing is written after it but the close of the bracket, nor read back.
TEST_F(StepperPage, ApplyTellsARefusedWriteFromOneWithoutAnswer)
{
    const struct {
        const char* name;
        int32_t code;
        bool answerLost;
        const char* told;
        const char* summary;
    } cases[] = {
        {"refused", ComErrRegResponse, false, "Stromtabelle: nicht genommen (ComErrRegResponse).",
         "Geschrieben und bestätigt: Zielpositionen, Geschwindigkeiten und Beschleunigungen, Register R33..R63, R32, R52; "
         "nicht genommen: Stromtabelle. Alles wurde wieder gelesen."},
        {"no answer", ComErrTimeout1, true,
         "Stromtabelle: keine verwertbare Antwort (ComErrTimeout1); die Station hat das Geschriebene vielleicht übernommen. "
         "Nichts Weiteres wurde geschrieben.",
         "Geschrieben und bestätigt: nichts; ohne Antwort, vielleicht übernommen: Stromtabelle; nicht geschrieben: "
         "Zielpositionen, Geschwindigkeiten und Beschleunigungen, Register R33..R63, R32, R52. Nicht wieder gelesen: die "
         "Klemme antwortet nicht. Die Felder behalten, was Sie eingegeben haben; was die Klemme jetzt hält, ist erst nach "
         "dem nächsten Lesen bekannt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stepperStation(false);
        Probe p = openPage({});
        const int velocity = motor().page(3, 34);
        type(QStringLiteral("txtTargetVelo_2"), QStringLiteral("2047"));
        // R33 of the current table's page.
        sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, 33, 1, false, c.code};
        f.answerLost = c.answerLost;
        m_dev->addFailure(f);
        const qsizetype before = p.reports().size();
        m_dev->clearCalls();
        apply();
        EXPECT_EQ(p.reports().mid(before), (QStringList{QString::fromUtf8(c.told), QString::fromUtf8(c.summary)}));
        EXPECT_EQ(motor().page(3, 34), c.answerLost ? velocity : 2047) << "the parts after it";
        const std::vector<std::string> seq = terminalAccesses();
        EXPECT_EQ(std::count_if(seq.begin(), seq.end(), [](const std::string& a) { return a[0] == 'r'; }), c.answerLost ? 0 : 5)
            << "read back (R32, R52 and the three pages)";
        EXPECT_EQ(shown(QStringLiteral("txtTargetVelo_2")), QStringLiteral("2047"));
        EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
    }
}

// Apply ends at a code word or a page select the terminal does not take, refused or without answer:
// nothing is written after it but the close of the bracket, so nothing lands in a page it was not
// meant for (the terminal's pages stay byte for byte as they were), and the report names the step.
TEST_F(StepperPage, ApplyEndsAtACodeWordOrPageSelectNotTaken)
{
    const struct {
        const char* step;
        int reg;
        int after;   // writes of the register that pass first
        const char* told;
    } cases[] = {
        {"code word", 31, 0, "Codewort R31: "},
        {"current table page", 4, 0, "Seitenwahl R4 = 1: "},
        {"targets page", 4, 1, "Seitenwahl R4 = 2: "},
        {"velocities page", 4, 2, "Seitenwahl R4 = 3: "},
        {"user page", 4, 3, "Seitenwahl R4 = 0: "},
    };
    for (const auto& c : cases) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(c.step) + (lost ? ", answer lost" : ", refused"));
            stepperStation(false);
            Probe p = openPage({});
            std::vector<uint16_t> held;
            for (int page = 0; page < 4; ++page)
                for (int r = 32; r < 64; ++r)
                    held.push_back(motor().page(page, r));
            sim::SimDeviceObj::Failure f{QStringLiteral("VbRegSyncWriteReq"), 1, 0, c.reg, 1, false,
                                         lost ? ComErrTimeout1 : ComErrRegResponse};
            f.after = c.after;
            f.answerLost = lost;
            m_dev->addFailure(f);
            m_dev->clearCalls();
            apply();
            const std::vector<std::string> seq = terminalAccesses();
            // The failed write, then nothing but the close.
            int seen = -1;
            size_t at = seq.size();
            for (size_t i = 0; i < seq.size() && at == seq.size(); ++i)
                if (seq[i].rfind("w" + std::to_string(c.reg) + "=", 0) == 0 && ++seen == c.after)
                    at = i;
            ASSERT_LT(at + 1, seq.size());
            EXPECT_EQ(seq[at + 1], "w31=0");
            std::vector<uint16_t> now;
            for (int page = 0; page < 4; ++page)
                for (int r = 32; r < 64; ++r)
                    now.push_back(motor().page(page, r));
            EXPECT_EQ(now, held);
            const QStringList reports = p.reports();
            EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [&](const QString& r) {
                return r.startsWith(QLatin1String(c.told)) && r.endsWith(QStringLiteral("Nichts Weiteres wurde geschrieben."));
            })) << reports.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);
        }
    }
}

// A manufacturer command and a path limit are sent only inside a bracket the terminal took, the
// limit only on its page: a code word or page select not taken sends neither, and says so.
TEST_F(StepperPage, CommandsAndLimitsNeedTheirBracketAndPage)
{
    stepperStation(false);
    Probe p = openPage({static_cast<int>(devcom::manufacturerModeValue())});
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 31, 1, false, ComErrRegResponse});
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 0);
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Codewort R31: nicht genommen (ComErrRegResponse). Der Befehl wurde "
                                                    "nicht gesendet.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 1);

    ctl<QTabWidget>(QStringLiteral("SSTab"))->setCurrentIndex(3);
    const uint16_t limit = motor().page(0, 39);
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 4, 1, false, ComErrRegResponse});
    m_dev->clearCalls();
    type(QStringLiteral("txtControlData_1"), QStringLiteral("0"));
    EXPECT_EQ(motor().page(0, 39), limit);
    EXPECT_EQ(terminalAccesses(), (std::vector<std::string>{"w4=0"})) << "nothing after the page select";
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Seitenwahl R4 = 0: nicht genommen (ComErrRegResponse). R39 wurde nicht "
                                                    "geschrieben.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
}

// "reload" reads the current table only after its page select was taken: registers read in another
// page are no current table.
TEST_F(StepperPage, TheCurrentTableIsReloadedOnlyFromItsPage)
{
    stepperStation(false);
    Probe p = openPage({});
    const int before = p.currentTableValue(3);
    forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
    m_dev->addFailure({QStringLiteral("VbRegSyncWriteReq"), 1, 0, 4, 1, false, ComErrRegResponse});
    m_dev->clearCalls();
    click(QStringLiteral("cmdReload"));
    EXPECT_EQ(terminalAccesses(), (std::vector<std::string>{"w4=1"})) << "nothing read after the page select";
    EXPECT_EQ(p.currentTableValue(3), before);
    EXPECT_TRUE(p.reports().contains(QStringLiteral("Seitenwahl R4 = 1: nicht genommen (ComErrRegResponse). Die "
                                                    "Stromtabelle wurde nicht gelesen.")))
        << p.reports().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StepperPage, TheOneAndAHalfAmpereTerminalWritesEncoderFeedbackOff)
{
    // The QT2791 has no encoder: its hidden box "Encoder position feedback" stays unticked, and the
    // inverted bit 11 ("no position feedback from the encoder") goes to the terminal set. Every
    // other terminal writes back what it read.
    struct Case {
        const char* name;
        uint16_t read;
        uint16_t written;
    };
    const Case cases[] = {
        {"QT2791-0000", 0x0019, 0x0819},
        {"QT2791-0000", 0x0819, 0x0819},
        {"QT2793-0000", 0x0019, 0x0019},
        {"QT2793-0000", 0x0819, 0x0819},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.read));
        stepperStation(false);
        const uint16_t open[] = {devcom::stepperPageCodeWord(), 0};
        m_dev->station().write(1, 0, family::kRegCodeWord, 1, &open[0]);
        m_dev->station().write(1, 0, 32, 1, &c.read);
        m_dev->station().write(1, 0, family::kRegCodeWord, 1, &open[1]);
        Open o;
        o.name = QLatin1String(c.name);
        openPage(o);
        EXPECT_EQ(ticked(QStringLiteral("chkFeature_11")), (c.read & 0x0800) == 0 && o.name != QLatin1String("QT2791-0000"));
        apply();
        EXPECT_EQ(motor().page(0, 32), c.written);
    }
}

TEST_F(StepperPage, NothingIsWrittenBackWhenTheRegistersCouldNotBeRead)
{
    stepperStation(false);
    m_dev->addFailure({QStringLiteral("VbRegSyncReadReq"), 1, 0, 32, -1, false, ComErrTimeout1});
    Probe p = openPage({});
    m_dev->clearFailures();
    m_dev->clearCalls();
    apply();
    for (const auto& c : writes())
        EXPECT_FALSE(c.position == 1 && c.first >= 32) << c.first;
    EXPECT_FALSE(p.reports().isEmpty());
}

// Answers lost one at a time at each request of the page's opening (the N-th request of any kind,
// N = 0, 1, 2, ...): each loss is told, every field shows what the terminal holds or is blank,
// never a value not read, and Transfer writes nothing while a part was not read.
TEST_F(StepperPage, ALostAnswerAtAnyStepOfTheOpeningIsToldAndLeavesItsFieldsBlank)
{
    stepperStation(false);
    const char* const bases[] = {"lblRegValue", "txtTargetPos", "txtTargetVelo", "txtTargetAccel", "txtCurrent", "lblFirmwareValue"};
    auto fields = [&] {
        std::map<QString, QString> out;
        for (auto* e : m_view->findChildren<QLineEdit*>())
            for (const char* b : bases)
                if (e->objectName().startsWith(QLatin1String(b)))
                    out[e->objectName()] = e->text();
        out[QStringLiteral("lblFirmwareValue")] = text(QStringLiteral("lblFirmwareValue"));
        out[QStringLiteral("cmbOpMode")] = QString::number(ctl<QComboBox>(QStringLiteral("cmbOpMode"))->currentIndex());
        for (auto* c : m_view->findChildren<QCheckBox*>())
            if (c->objectName().startsWith(QLatin1String("chkFeature")))
                out[c->objectName()] = QString::number(c->checkState());
        return out;
    };
    // The register fields, the calculator's boxes and the motor parameters it derives, as shown.
    auto shown = [&] {
        std::map<QString, QString> out = fields();
        for (auto* e : m_view->findChildren<QLineEdit*>())
            if (e->objectName().startsWith(QLatin1String("txtCalcValue")) || e->objectName().startsWith(QLatin1String("txtControlData")))
                out[e->objectName()] = e->text();
        for (auto* l : m_view->findChildren<QLabel*>())
            if (l->objectName().startsWith(QLatin1String("lblMotorParamVal_")))
                out[l->objectName()] = l->text();
        return out;
    };
    std::map<QString, QString> whole;
    eachAnswerLost(
        *m_dev, [&] { openPage({}); },
        [&] {
            whole = shown();
            ASSERT_TRUE(page().reports().isEmpty());
        },
        [&](const sim::SimDeviceObj::Call& lost, const forms::ScopedMsgBoxAnswer&) {
            Probe p = page();
            const std::map<QString, QString> now = shown();
            int blank = 0;
            for (const auto& [name, value] : now) {
                const bool notShown = value.isEmpty() || value == QLatin1String("-1") || value == QString::number(Qt::PartiallyChecked);
                EXPECT_TRUE(value == whole.at(name) || notShown) << name.toStdString() << ": " << value.toStdString();
                blank += notShown && value != whole.at(name);
            }
            const bool processInput = lost.position == 1 && lost.first < 10
                && lost.method == QLatin1String("VbRegSyncReadReq") && lost.first != 9;
            if (lost.position == 0 || processInput)
                return;   // the coupler's feature word (no monitoring asked) and the live inputs
            EXPECT_FALSE(p.reports().isEmpty()) << "the loss is told";
            const bool readLost = lost.method == QLatin1String("VbRegSyncReadReq") || lost.first == 4;
            if (readLost)
                EXPECT_GT(blank, 0) << "what was lost is not shown";
            if (lost.first == 9)
                return;   // the firmware: the registers themselves were read
            // Transfer writes nothing from what was not read: nothing at all while a page was not
            // read, and no current table that was not read.
            const bool registersNotRead = p.reports().join(u' ').contains(QStringLiteral("Übertragen schreibt nichts"));
            const bool tableNotRead = now.at(QStringLiteral("txtCurrent_0")).isEmpty();
            EXPECT_TRUE(registersNotRead || tableNotRead) << p.reports().join(u'|').toStdString();
            m_dev->clearCalls();
            apply();
            const std::vector<std::string> transfer = terminalAccesses();
            if (registersNotRead) {
                for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
                    EXPECT_FALSE(c.position == 1 && c.first >= 32) << "R" << c.first << " written";
            }
            if (tableNotRead)
                EXPECT_EQ(std::find(transfer.begin(), transfer.end(), "w4=1"), transfer.end()) << "the table is written";
        });
}

TEST_F(StepperPage, ManufacturerCommandsReachTheTerminal)
{
    stepperStation(false);
    Probe p = openPage({static_cast<int>(devcom::manufacturerModeValue())});
    EXPECT_TRUE(p.manufacturerMode());
    EXPECT_FALSE(ctl(QStringLiteral("cmdSWReset"))->isHidden());
    EXPECT_EQ(text(QStringLiteral("lblValueChannel")), QStringLiteral("1"));
    click(QStringLiteral("cmdSWReset"));
    EXPECT_EQ(motor().softwareResets, 1);
    EXPECT_EQ(reg(1, 0, family::kRegCodeWord), 0);

    // Factory settings after Yes bring back the terminal's defaults; No writes nothing.
    type(QStringLiteral("lblRegValue_33"), QStringLiteral("400"));
    apply();
    ASSERT_EQ(motor().page(0, 33), 400);
    {
        forms::ScopedMsgBoxAnswer no{forms::MsgBox::Result::No};
        m_dev->clearCalls();
        click(QStringLiteral("cmdFactorySettings"));
        EXPECT_TRUE(writes().empty());
    }
    forms::ScopedMsgBoxAnswer yes{forms::MsgBox::Result::Yes};
    click(QStringLiteral("cmdFactorySettings"));
    EXPECT_EQ(motor().page(0, 33), 200);
    EXPECT_EQ(p.userRegister(33), 200);

    // Not in manufacturer mode: the commands stay hidden.
    openPage({1});
    EXPECT_TRUE(ctl(QStringLiteral("cmdSWReset"))->isHidden());
}

} // namespace tvk::test
