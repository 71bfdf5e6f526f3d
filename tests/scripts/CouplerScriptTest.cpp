// The coupler script: the run on the simulated station with its exact log, and the dialog around
// it (file choice, write protection, reboot question).
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/modScript.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/HvService.h"

namespace tvk::test {

namespace {

using tools::scripts::fRunCouplerScript;
using tools::scripts::frmScriptInitCoupler;

// Fixture for two layers of tests. The first ones call the script runner directly through run()
// and compare its log. The later ones open the dialog, press Start through the ScriptTest helpers
// and so cover the lifting and setting again of the protection around the same runner. Position 0
// is the coupler in both.
class CouplerScript : public ScriptTest {
protected:
    // Runs a script text on the coupler (its protection lifted first, as the dialog does).
    bool run(const QString& text, QString& log)
    {
        // The document stays in scope until the runner has returned, so the script element handed
        // over never outlives it. A text that does not load is only an EXPECT failure: the run
        // still goes on with what the document holds.
        xml::Document doc;
        EXPECT_TRUE(doc.loadXML(text)) << doc.parseError().text().toStdString();
        // Lifted on the simulated station itself, not by a request through m_dev, so a failure
        // armed for the next request hits the runner and not the lift. Nothing here sets the
        // protection again afterwards.
        station().setWriteProtected(false);
        // The runner hands over its log in pieces and each is appended. The caller's string is not
        // emptied first, so a test that runs twice and compares the whole log has to clear it in
        // between.
        return fRunCouplerScript(tools::scripts::scriptElement(doc), m_dev.get(), [&log](const QString& t) { log += t; });
    }

    // Counts the register write requests sent to one coupler table since the calls were last
    // cleared. Requests are counted, not successes: a write whose answer was lost counts too.
    int tableWrites(int table)
    {
        int n = 0;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            n += c.position == 0 && c.tableOrChannel == table ? 1 : 0;
        return n;
    }

    // Last line of the log of each run that stops or never starts its script. A run that succeeds
    // does not have it.
    const QString kAbort = QStringLiteral("Error script-init ! Abort.\r\n");
};

} // namespace

TEST_F(CouplerScript, WritesEveryTableAndVerifiesEachRegister)
{
    demoStation();
    QString log;
    // The entries vary in form on purpose: Value before Offset, a value with blanks and a capital
    // X prefix, a comment between tables, a table number used twice and a table without registers.
    // Values are hexadecimal without a prefix too: 1F4 is 1*256 + 15*16 + 4 = 500, and 10 is 16.
    EXPECT_TRUE(run(QStringLiteral("<Script><Desc>d</Desc>"
                                   "<Table><Nummer>100</Nummer>"
                                   "<Register><Offset>5</Offset><Value>1F4</Value><Desc>five</Desc></Register>"
                                   "<Register><Value>10</Value><Offset>6</Offset></Register></Table>"
                                   "<!-- a comment --><Table><Nummer>1</Nummer>"
                                   "<Register><Offset>2</Offset><Value> 0X0a </Value><Desc>two</Desc></Register></Table>"
                                   "<Table><Nummer>1</Nummer></Table></Script>"),
                    log));
    // The exact layout is fixed here: table and register in three digits, the value as four
    // hexadecimal digits and then as five decimal ones. A missing Desc leaves the text after the
    // last tab empty. The second table 1 gets its own heading although it has no registers; equal
    // numbers are not merged.
    EXPECT_EQ(log, QStringLiteral("\r\nTabelle: 100\r\n"
                                  "Register: 005\tDatum : 01F4 (00500)\tVerify : OK\tfive\r\n"
                                  "Register: 006\tDatum : 0010 (00016)\tVerify : OK\t\r\n"
                                  "\r\nTabelle: 001\r\n"
                                  "Register: 002\tDatum : 000A (00010)\tVerify : OK\ttwo\r\n"
                                  "\r\nTabelle: 001\r\n"));
    // Looks at the registers themselves, so the test does not rest on what the log claims.
    EXPECT_EQ(reg(0, 100, 5), 500);
    EXPECT_EQ(reg(0, 100, 6), 16);
    EXPECT_EQ(reg(0, 1, 2), 10);
}

TEST_F(CouplerScript, AMismatchStopsTheRunAndKeepsWhatWasWritten)
{
    demoStation();
    QString log;
    // The value -1 passes the check before the run, because signed values may go down to -32768;
    // it fails only when register 7 is read back. Register 6 and table 1 come after it to show
    // that the stop ends both the current table and those that follow.
    EXPECT_FALSE(run(QStringLiteral("<Script><Table><Nummer>100</Nummer>"
                                    "<Register><Offset>5</Offset><Value>2</Value></Register>"
                                    "<Register><Offset>7</Offset><Value>-1</Value></Register>"
                                    "<Register><Offset>6</Offset><Value>3</Value></Register></Table>"
                                    "<Table><Nummer>1</Nummer><Register><Offset>0</Offset><Value>1</Value></Register>"
                                    "</Table></Script>"),
                     log));
    // The same -1 appears as the 16-bit pattern FFFF and, in brackets, as a signed number with
    // five digits. The failed register still gets its line before the abort line.
    EXPECT_EQ(log, QStringLiteral("\r\nTabelle: 100\r\nRegister: 005\tDatum : 0002 (00002)\tVerify : OK\t\r\n"
                                  "Register: 007\tDatum : FFFF (-00001)\tVerify : Fehler\t\r\n")
                       + kAbort);
    // Nothing is rolled back: the register verified before the stop keeps its new value.
    EXPECT_EQ(reg(0, 100, 5), 2);
    EXPECT_NE(reg(0, 100, 6), 3) << "nothing after the stop is written";
    EXPECT_EQ(tableWrites(1), 0);
}

// A write whose answer is lost is judged by the verify alone: a register read back with the value
// is OK; one that cannot be read back is never OK (not even for the value 0) and the log says the
// station may have taken the write.
TEST_F(CouplerScript, AWriteWithoutAnswerIsJudgedByWhatIsReadBack)
{
    demoStation();
    const QString script = QStringLiteral("<Script><Table><Nummer>100</Nummer>"
                                          "<Register><Offset>5</Offset><Value>0</Value></Register>"
                                          "<Register><Offset>6</Offset><Value>3</Value></Register></Table></Script>");
    // The 9 makes the result clear: reading back 0 afterwards can only come from the write, not
    // from the value that stood there before.
    station().poke(0, 100, 5, 9);
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    QString log;
    EXPECT_TRUE(run(script, log));
    EXPECT_TRUE(log.contains(QStringLiteral("Register: 005\tDatum : 0000 (00000)\tVerify : OK"))) << log.toStdString();

    // The first run left register 5 at 0, so it is set to 9 once more; otherwise the check at the
    // end could not tell whether the second write arrived.
    station().poke(0, 100, 5, 9);
    m_dev->loseAnswerOfNext(QStringLiteral("VbRegSyncWriteReq"));
    // Now the read back fails as well. The script value 0 is the hard case: comparing it with a
    // result variable that still holds zero would look like a match, so the read's own error has
    // to decide.
    m_dev->failNext(QStringLiteral("VbRegSyncReadReq"), ComErrTimeout1);
    log.clear();
    EXPECT_FALSE(run(script, log));
    EXPECT_EQ(log, QStringLiteral("\r\nTabelle: 100\r\nRegister: 005\tDatum : 0000 (00000)\tVerify : Fehler\t\r\n"
                                  "R5 nicht zurückgelesen (ComErrTimeout1); keine verwertbare Antwort (ComErrTimeout1); "
                                  "die Station hat das Geschriebene vielleicht übernommen.\r\n")
                       + kAbort);
    EXPECT_EQ(reg(0, 100, 5), 0) << "the station took the write";
    // The calls are not cleared between the runs: the first wrote registers 5 and 6, the second
    // only register 5, which makes 3. A fourth write would mean that the second run went on after
    // its failed verify.
    EXPECT_EQ(tableWrites(100), 3) << "nothing after the stop is written";
}

// Every entry is checked before the first write: a script with an entry that cannot be written
// writes nothing, and the log names each such entry and says why.
TEST_F(CouplerScript, AScriptWithAnEntryThatCannotBeWrittenWritesNothing)
{
    // Language 7 expects German sentences, 9 English ones. A register is named by its offset when
    // that can be read, otherwise by its running number in the table; a table is likewise named by
    // number or by its place in the script, where the good table 100 is entry 1. The digits 65535
    // are refused because they are read as 0x65535, which is above 0xFFFF, while -40000 is decimal
    // and lies below -32768.
    const struct {
        int language;
        const char* secondTable;   // after a table 100 whose registers are all good
        const char* lines;         // the log before the closing sentence and the abort line
    } cases[] = {
        // A value of digits is read as hexadecimal ("10000" is 0x10000): its bounds are told so; a
        // signed value is decimal, with decimal bounds.
        {7, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset><Value>10000</Value></Register></Table>",
         "Tabelle 001, Register 007: \"10000\" liegt nicht zwischen 0x0000 und 0xFFFF\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset><Value>65535</Value></Register></Table>",
         "Table 001, Register 007: \"65535\" is not between 0x0000 and 0xFFFF\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset><Value>-40000</Value></Register></Table>",
         "Table 001, Register 007: \"-40000\" is not between -32768 and 65535\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset><Value>12G</Value></Register></Table>",
         "Table 001, Register 007: \"12G\" is not a number; enter a number between 0x0000 and 0xFFFF\r\n"},
        // A blank inside a number ends no number: "0x3F FF" is refused, never written as 0x003F.
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset><Value>0x3F FF</Value></Register></Table>",
         "Table 001, Register 007: \"0x3F FF\" is not a number; enter a number between 0x0000 and 0xFFFF\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7 1</Offset><Value>1</Value></Register></Table>",
         "Table 001, Register entry 1, Offset: \"7 1\" is not a number; enter a number between 0 and 65535\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Offset>7</Offset></Register></Table>",
         "Table 001, Register 007: no Value element\r\n"},
        {9, "<Table><Nummer>1</Nummer><Register><Value>1</Value></Register><Register><Offset>x</Offset><Value>1</Value>"
            "</Register></Table>",
         "Table 001, Register entry 1: no Offset element\r\nTable 001, Register entry 2, Offset: \"x\" is not a number; enter a number between 0 and 65535\r\n"},
        {7, "<Table><Nummer>1</Nummer><Register><Offset>70000</Offset><Value>1</Value></Register></Table>",
         "Tabelle 001, Register-Eintrag 1, Offset: \"70000\" liegt nicht zwischen 0 und 65535\r\n"},
        {9, "<Table><Register><Offset>7</Offset><Value>1</Value></Register></Table>"
            "<Table><Nummer>300</Nummer><Register><Offset>7</Offset><Value>70000</Value></Register></Table>",
         "Table entry 2: no Nummer element\r\nTable entry 3, Nummer: \"300\" is not between 0 and 255\r\n"
         "Table entry 3, Register 007: \"70000\" is not between 0x0000 and 0xFFFF\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondTable);
        demoStation();
        m_dev->clearCalls();
        QString log;
        xml::Document doc;
        // The good table stands in front of the faulty one. A runner that checked each entry only
        // when its turn came would already have written register 5 by then.
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Script><Table><Nummer>100</Nummer>"
                                               "<Register><Offset>5</Offset><Value>2</Value></Register></Table>%1</Script>")
                                    .arg(QLatin1String(c.secondTable))));
        // With the protection off, only the check of the entries can be the reason that nothing is
        // written.
        station().setWriteProtected(false);
        // Calls the runner directly instead of through run(), which has no parameter for the
        // language.
        EXPECT_FALSE(fRunCouplerScript(tools::scripts::scriptElement(doc), m_dev.get(),
                                       [&log](const QString& t) { log += t; }, c.language));
        EXPECT_EQ(log.toStdString(), std::string(c.lines)
                                         + (c.language == 9 ? "Nothing was written." : "Es wurde nichts geschrieben.")
                                         + "\r\n" + kAbort.toStdString());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "not even the good entries";
        EXPECT_NE(reg(0, 100, 5), 2);
    }
}

// An indented script holds its numbers between line breaks and tabs: each is written as the
// number it is.
TEST_F(CouplerScript, NumbersBetweenLineBreaksAndTabsAreWritten)
{
    demoStation();
    QString log;
    // Table number, offset and value each have white space on both sides. Only white space around
    // a number is dropped; inside a number it is an error, as the cases of the test above show.
    EXPECT_TRUE(run(QStringLiteral("<Script>\r\n\t<Table>\r\n\t\t<Nummer>\r\n\t\t\t100\r\n\t\t</Nummer>\r\n"
                                   "\t\t<Register>\r\n\t\t\t<Offset>\t5\t</Offset>\r\n"
                                   "\t\t\t<Value>\r\n\t\t\t\t0x3FFF\r\n\t\t\t</Value>\r\n\t\t</Register>\r\n"
                                   "\t</Table>\r\n</Script>"),
                    log))
        << log.toStdString();
    EXPECT_EQ(reg(0, 100, 5), 0x3FFF);
}

TEST_F(CouplerScript, NoScriptOrAFailingDeviceAborts)
{
    demoStation();
    QString log;
    // A null node is a failure with nothing but the abort line, unlike an empty Script element,
    // which succeeds further down.
    EXPECT_FALSE(fRunCouplerScript(xml::Node(), m_dev.get(), [&log](const QString& t) { log += t; }));
    EXPECT_EQ(log, kAbort);

    log.clear();
    // The request throws instead of returning an error code. The runner has to turn that into a
    // false result; the log then holds the table heading but no register line, since that line is
    // added with the verify result.
    m_dev->throwNext(QStringLiteral("VbRegSyncWriteReq"), 7);
    EXPECT_FALSE(run(QStringLiteral("<Script><Table><Nummer>100</Nummer><Register><Offset>5</Offset><Value>2</Value>"
                                    "</Register></Table></Script>"),
                     log));
    EXPECT_EQ(log, QStringLiteral("\r\nTabelle: 100\r\n") + kAbort);

    log.clear();
    EXPECT_TRUE(run(QStringLiteral("<Script/>"), log)) << "no table: nothing to do";
    EXPECT_EQ(log, QString());
}

// ---- The dialog ------------------------------------------------------------------------------------

TEST_F(CouplerScript, SampleScriptVerifiesOnTheDemoStationAndNoToTheRebootSetsTheProtectionAgain)
{
    demoStation();
    ASSERT_TRUE(station().writeProtected());
    auto* w = open<frmScriptInitCoupler>(QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.xml"));
    ASSERT_EQ(m_choices.size(), 1u) << "the file choice opens at once";
    EXPECT_TRUE(m_choices[0].folder.endsWith(QStringLiteral("/Scripts/Coupler")));
    EXPECT_EQ(m_choices[0].title, "Select a script-file");
    // The filter names its patterns once.
    EXPECT_EQ(m_choices[0].filter, "Coupler XML Script (*.xml *.XML)");
    // The side bar lists the folder the choice opens in.
    EXPECT_EQ(m_choices[0].places, QStringList{m_choices[0].folder});
    EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("txtDesc"))->toPlainText().startsWith("Coupler-script-initialisation"));

    // Has to be set before Start, because the reboot question is asked and answered while Start is
    // still running.
    m_answer = forms::MsgBox::Result::No;
    EXPECT_TRUE(start(w));
    const QString log = logOf(w);
    EXPECT_EQ(log.count(QStringLiteral("Verify : OK")), 4) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Fehler")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Script: You have to reboot to activate new settings !\n\nReboot ?");
    EXPECT_TRUE(station().writeProtected()) << "no reboot: the protection is set again";
    EXPECT_EQ(reg(0, 100, 4), 100);
}

// A run that stopped asks for no reboot: the protection is set again, told, and the log ends with the
// state the station is left in; a set-again without answer is told as such.
TEST_F(CouplerScript, AStoppedRunAsksForNoRebootAndTellsTheProtectionItSetAgain)
{
    // Register 7 does not keep -1, so this script passes the check of its entries and stops at the
    // verify, after the protection was lifted.
    const QString mismatch = QStringLiteral("<Script><Table><Nummer>100</Nummer><Register><Offset>7</Offset>"
                                            "<Value>-1</Value></Register></Table></Script>");
    demoStation();
    auto* w = open<frmScriptInitCoupler>(scriptFile(mismatch));
    // Yes is prepared although no question is expected; the empty message list below proves that
    // none was asked.
    m_answer = forms::MsgBox::Result::Yes;
    EXPECT_FALSE(start(w));
    EXPECT_TRUE(m_messages.isEmpty()) << "no reboot question after a stopped run";
    EXPECT_TRUE(station().writeProtected());
    EXPECT_TRUE(logOf(w).endsWith(QStringLiteral("\r\nSet write protection\r\n"
                                                 "Zustand der Station: Schreibschutz gesetzt, kein Codewort bleibt gesetzt.\r\n")))
        << logOf(w).toStdString();

    // No to the reboot, and the protection's set-again gets no answer: told, with the state.
    demoStation();
    w = open<frmScriptInitCoupler>(scriptFile(QStringLiteral(
        "<Script><Table><Nummer>100</Nummer><Register><Offset>5</Offset><Value>7</Value></Register></Table></Script>")));
    m_answer = forms::MsgBox::Result::No;
    m_messages.clear();
    // The lift (command and status) and the register's write and read are answered; nothing after.
    sim::SimDeviceObj::Failure silent{QString(), -1, -1, -1, -1, false, ComErrTimeout1};
    // Four requests are answered and the fifth, the one that sets the protection again, is the
    // first without an answer. If the dialog sends one request more or fewer before that point,
    // this number has to change with it.
    silent.after = 4;
    m_dev->addFailure(silent);
    // The start still counts as successful: the script was written and verified, and the lost
    // answer to the protection is told in the log only.
    EXPECT_TRUE(start(w));
    // An added failure stays in force until it is cleared here, unlike those armed for the next
    // request only.
    m_dev->clearFailures();
    EXPECT_EQ(m_messages.size(), 1) << "the reboot question";
    EXPECT_TRUE(logOf(w).contains(QStringLiteral("Set write protection: ") + answerLostText(ComErrTimeout1, 7)))
        << logOf(w).toStdString();
    EXPECT_TRUE(logOf(w).contains(QStringLiteral("der Schreibschutz ist vielleicht nicht gesetzt"))) << logOf(w).toStdString();
}

TEST_F(CouplerScript, YesRebootsAndOnlyTheDeveloperLevelLiftsTheProtectionAfterwards)
{
    const QString script = QStringLiteral("<Script><Table><Nummer>100</Nummer><Register><Offset>5</Offset>"
                                          "<Value>7</Value></Register></Table></Script>");
    // Both levels reboot; they differ only in the state afterwards. Level 2 ends with the
    // protection set, level 1 with it lifted.
    for (int level : {2, 1}) {
        demoStation();
        app::clsCommon::instance().setAccessLevel(level);
        app::globals().gobjService = std::make_shared<devcom::HvService>();
        auto* w = open<frmScriptInitCoupler>(scriptFile(script));
        m_answer = forms::MsgBox::Result::Yes;
        EXPECT_TRUE(start(w));
        bool reset = false;
        // The reset goes out as RegSyncWriteReq to the command table, whereas script registers go
        // out as VbRegSyncWriteReq, so the two cannot be mixed up here. The test for empty data
        // has to come before the look at its first element.
        for (const auto& c : m_dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            reset = reset || (c.tableOrChannel == family::kCommandTable && !c.data.empty()
                              && c.data[0] == family::kCmdSoftwareReset);
        EXPECT_TRUE(reset) << level;
        EXPECT_EQ(station().writeProtected(), level != 1) << "level " << level;
        // The register written by the script still holds its value after the reboot.
        EXPECT_EQ(reg(0, 100, 5), 7);
    }
}

TEST_F(CouplerScript, ProtectionThatCannotBeLiftedStopsBeforeAnyWrite)
{
    demoStation();
    auto* w = open<frmScriptInitCoupler>(scriptFile(QStringLiteral(
        "<Script><Table><Nummer>100</Nummer><Register><Offset>5</Offset><Value>7</Value></Register></Table></Script>")));
    // An answer that refuses the lift is certain, unlike a lost one: the station did not take the
    // command. The log therefore holds the plain error and no line about setting the protection
    // again.
    m_dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrOffset);   // refused
    EXPECT_FALSE(start(w));
    EXPECT_EQ(w->logText(), "Error Abolish protection");
    EXPECT_EQ(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).size(), 0u);
    EXPECT_TRUE(m_messages.isEmpty()) << "no reboot question";
    EXPECT_NE(w->statusWord(), 0);
}

// A lift of the protection whose answer was lost may have reached the coupler: the run does not
// start, the protection is set again (the coupler is not left open to writes) and the log tells
// the lost answer rather than a plain failure.
TEST_F(CouplerScript, ALiftWhoseAnswerWasLostIsSetAgainAndToldAsMaybeTaken)
{
    demoStation();
    auto* w = open<frmScriptInitCoupler>(scriptFile(QStringLiteral(
        "<Script><Table><Nummer>100</Nummer><Register><Offset>5</Offset><Value>7</Value></Register></Table></Script>")));
    // The command reaches the station and only its answer is lost, so the coupler may really be
    // open when the dialog gives up.
    m_dev->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    EXPECT_FALSE(start(w));
    EXPECT_TRUE(station().writeProtected()) << "the protection is set again";
    // The text from logText() has plain line feeds and no break at its end, while the texts
    // compared through logOf() use carriage return and line feed.
    EXPECT_EQ(w->logText().toStdString(),
              "Error Abolish protection: " + answerLostText(ComErrTimeout1, 7).toStdString()
                  + "\nSet write protection\nZustand der Station: Schreibschutz gesetzt, kein Codewort bleibt gesetzt.")
        << "the lost answer in the interface's language (German here), the protection set again and the state of the station";
    // A setting that loses its answer as well is told with the state it may leave.
    m_dev->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    // Two losses are armed one after the other: the first meets the lift, the second the request
    // that sets the protection again.
    m_dev->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    EXPECT_FALSE(start(w));
    EXPECT_TRUE(w->logText().endsWith(QStringLiteral("der Schreibschutz ist vielleicht nicht gesetzt; erst ein Lesen, wenn sie "
                                                     "wieder antwortet, zeigt, was gilt.")))
        << w->logText().toStdString();
    // The calls were not cleared in between, so this covers both starts.
    EXPECT_EQ(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).size(), 0u);
    EXPECT_NE(reg(0, 100, 5), 7);
}

TEST_F(CouplerScript, StartWithAnEntryThatCannotBeWrittenLeavesTheCouplerUntouched)
{
    demoStation();
    // The first entry, register 36, is good and the second is not: 70000 is read as 0x70000, which
    // is above 0xFFFF. One bad entry is enough to hold back the good one.
    auto* w = open<frmScriptInitCoupler>(scriptFile(QStringLiteral(
        "<Script><Table><Nummer>100</Nummer><Register><Offset>36</Offset><Value>4321</Value></Register>"
        "<Register><Offset>35</Offset><Value>70000</Value></Register></Table></Script>")));
    // Cleared after the dialog has opened, so the empty list below speaks for Start alone.
    m_dev->clearCalls();
    EXPECT_FALSE(start(w));
    EXPECT_EQ(logOf(w), QStringLiteral("Tabelle 100, Register 035: \"70000\" liegt nicht zwischen 0x0000 und 0xFFFF\r\n"
                                       "Es wurde nichts geschrieben.\r\nError script-init ! Abort.\r\n"));
    // Looks at calls of every kind, not just register writes: the entries are checked before the
    // dialog sends even the command that lifts the protection.
    EXPECT_TRUE(m_dev->calls().empty()) << "no protection lifted, nothing written";
    EXPECT_TRUE(m_messages.isEmpty()) << "no reboot question";
    EXPECT_TRUE(station().writeProtected());
}

// After a choice that yields no script, the one loaded before must not stay behind and be run by
// Start while the dialog no longer shows it.
TEST_F(CouplerScript, StartRunsOnlyTheScriptTheDialogShows)
{
    demoStation();
    const QString good = scriptFile(QStringLiteral("<Script><Desc>first</Desc><Table><Nummer>100</Nummer><Register>"
                                                   "<Offset>5</Offset><Value>7</Value></Register></Table></Script>"));
    // The elements are left open, so the text cannot be loaded as XML. This file and the next have
    // names of their own, which keeps them apart from the good one.
    const QString broken = scriptFile(QStringLiteral("<Script><Table>"), QStringLiteral("broken.xml"));
    // The content is a well-formed script; what sets this file apart is its ending.
    const QString other = scriptFile(QStringLiteral("<Script/>"), QStringLiteral("other.txt"));
    // An empty path stands for a cancelled choice, and a null message means that this case does
    // not check for one.
    const struct {
        const char* name;
        std::optional<QString> path;
        const char* message;
    } cases[] = {
        {"cancelled choice", std::nullopt, nullptr},
        {"file of another kind", other, "Script-Init: File is not a Script-file"},
        {"file that does not load", broken, nullptr},
    };
    for (const auto& c : cases) {
        auto* w = open<frmScriptInitCoupler>(good);
        // The good script has to be loaded first, otherwise finding no script after the second
        // choice would prove nothing.
        ASSERT_FALSE(w->scriptNode().isNull());
        m_messages.clear();
        // Queues the answer to the next file choice; with nothing queued, that choice counts as
        // cancelled.
        if (c.path)
            m_paths.push_back(*c.path);
        choose(w);
        if (c.message)
            EXPECT_EQ(m_messages.value(0), QLatin1String(c.message)) << c.name;
        EXPECT_TRUE(w->scriptNode().isNull()) << c.name;
        EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtDesc"))->toPlainText(), QString()) << c.name;
        // A file of the right kind that fails to load keeps its path on display, so the user sees
        // which one it was; the other two cases leave the field empty.
        if (c.path == broken)
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtSelScript"))->text(), broken) << c.name;
        else
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtSelScript"))->text(), QString()) << c.name;
        m_dev->clearCalls();
        // Start without a script ends like the runner given a null node: false, with the abort
        // line alone.
        EXPECT_FALSE(start(w));
        EXPECT_TRUE(m_dev->calls().empty()) << c.name << ": the coupler is not touched";
        EXPECT_EQ(logOf(w), "Error script-init ! Abort.\r\n") << c.name;
    }
}

TEST_F(CouplerScript, EnglishCaptions)
{
    // The language is set before the dialog is opened, so that its captions come up in English.
    LanguageHelper().SetThreadLanguage(9, 1);
    demoStation();
    // The file choice is cancelled; the dialog stays open without a script, which is enough to
    // read its captions.
    open<frmScriptInitCoupler>(std::nullopt);
    EXPECT_EQ(control<QAbstractButton>(QStringLiteral("cmdBrowse"))->text(), "&Select...");
    EXPECT_EQ(control<QGroupBox>(QStringLiteral("fraScriptLog"))->title(), "Log");
    EXPECT_EQ(control<QAbstractButton>(QStringLiteral("cmdExit"))->text(), "&Exit");
    EXPECT_EQ(control<QGroupBox>(QStringLiteral("Frame2"))->title(), "Script");
    // The path cannot be typed in: it comes from the file choice.
    EXPECT_FALSE(control<QLineEdit>(QStringLiteral("txtSelScript"))->isEnabled());
}

} // namespace tvk::test
