// The terminal script: the type list and the default range, the run over the intelligent terminals
// of a range with its exact log, and the dialog (range, resume option, write protection).
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/TypedKeys.h"
#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "app/tools/scripts/modScript.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/NumericEdit.h"

namespace tvk::test {

namespace {

using tools::scripts::TypeList;

// Position 1 digital, 2 an intelligent terminal of two channels, 3 digital, 4 one of one channel.
const QString kStation = QStringLiteral("<Station name=\"t\"><Coupler type=\"3880\"/>"
                                        "<Terminal word=\"0x8401\"/>"
                                        "<Terminal type=\"4552\" channels=\"2\"/>"
                                        "<Terminal word=\"0x8402\"/>"
                                        "<Terminal type=\"2752\"/></Station>");

class TerminalScript : public ScriptTest {
protected:
    bool run(const QString& text, bool resume, QString& log, int first = 1, int last = 4, int language = 7)
    {
        xml::Document doc;
        EXPECT_TRUE(doc.loadXML(text)) << doc.parseError().text().toStdString();
        TypeList types{};
        EXPECT_EQ(tools::scripts::readTypeList(m_dev.get(), types), ComErrNo);
        tools::scripts::TerminalRun r;
        r.firstPosition = first;
        r.lastPosition = last;
        r.resumeOnIgnore = resume;
        r.codeWord = family::kTerminalCodeWord;
        r.languageId = language;
        return tools::scripts::fScriptInitTerminal(tools::scripts::scriptElement(doc), m_dev.get(), types, r,
                                                   [&log](const QString& t) { log += t; });
    }

    static QString position(int i) { return QStringLiteral("\r\nTerminal position: %1\r\n").arg(i); }
    static QString channelStart(int c) { return QStringLiteral("\r\nChannel: %1\r\n\r\nSet codeword\r\n\r\n").arg(c); }
    static QString channelEnd() { return QStringLiteral("\r\nDelete codeword\r\n\r\n") + QString(80, u'-') + "\r\n"; }
    // Said once by a run of a script that names no terminal type.
    static QString untyped(int language = 7)
    {
        return language == 9 ? QStringLiteral("The script names no terminal type: it is written into every intelligent "
                                              "terminal of the range.\r\n")
                             : QStringLiteral("Das Script nennt keinen Klemmentyp: es wird in jede intelligente Klemme "
                                              "des Bereichs geschrieben.\r\n");
    }

    const QString kAbort = QStringLiteral("Error Script-Init Abort \r\n");
    // R40 is written freely behind the code word; R8 (the type) never takes a write.
    const QString kScript = QStringLiteral("<Script><Register><Offset>40</Offset><Value>0x0A</Value><Desc>forty</Desc>"
                                           "</Register><Register><Offset>8</Offset><Value>1234</Value></Register>"
                                           "<Register><Offset>41</Offset><Value>7</Value></Register></Script>");
};

} // namespace

TEST_F(TerminalScript, DefaultLastPositionAndTheIntelligentEntries)
{
    const struct {
        const char* name;
        std::vector<int32_t> entries;   // from position 1
        int last;
    } cases[] = {
        {"empty list", {}, 1},
        {"list beginning with 0", {0, 4552}, 1},
        {"intelligent terminals only", {4552, 2752}, 2},
        {"digital terminals after the last intelligent one count on", {0x8401, 4552, 0x8402, 0x8801}, 4},
        {"digital terminals only", {0x8401, 0x8402}, 3},
        {"0xFFFF ends the list", {4552, 0xFFFF, 2752}, 1},
    };
    for (const auto& c : cases) {
        TypeList list{};
        for (size_t i = 0; i < c.entries.size(); ++i)
            list[i + 1] = c.entries[i];
        EXPECT_EQ(tools::scripts::defaultLastPosition(list), c.last) << c.name;
    }
    for (int32_t entry : {4552, 1})
        EXPECT_TRUE(tools::scripts::isIntelligent(entry)) << entry;
    for (int32_t entry : {0, 0xFFFF, 0x8401})
        EXPECT_FALSE(tools::scripts::isIntelligent(entry)) << entry;
}

TEST_F(TerminalScript, WritesEveryChannelOfEveryIntelligentTerminalWithResume)
{
    stationFromXml(kStation);
    QString log;
    EXPECT_TRUE(run(kScript, true, log));
    const QString ch = QStringLiteral("Register: 040\tDatum : 000A (00010)\tVerify : OK\tforty\r\n"
                                      "Register: 008\tDatum : 04D2 (01234)\tVerify : Ignore\t\r\n"
                                      "Register: 041\tDatum : 0007 (00007)\tVerify : OK\t\r\n");
    EXPECT_EQ(log, untyped() + position(2) + channelStart(1) + ch + channelEnd() + channelStart(2) + ch + channelEnd() + position(4)
                       + channelStart(1) + ch + channelEnd());
    for (const auto& [pos, channel] : std::initializer_list<std::pair<int, int>>{{2, 0}, {2, 1}, {4, 0}}) {
        uint16_t v = 0;
        ASSERT_TRUE(station().peek(pos, channel, 41, v));
        EXPECT_EQ(v, 7);
        ASSERT_TRUE(station().peek(pos, channel, 31, v));
        EXPECT_EQ(v, 0) << "code word deleted";
    }
}

// An indented script holds its numbers between line breaks and tabs: each is written as the
// number it is.
TEST_F(TerminalScript, NumbersBetweenLineBreaksAndTabsAreWritten)
{
    stationFromXml(kStation);
    QString log;
    EXPECT_TRUE(run(QStringLiteral("<Script>\r\n\t<Register>\r\n\t\t<Offset>\r\n\t\t\t40\r\n\t\t</Offset>\r\n"
                                   "\t\t<Value>\r\n\t\t\t0x3FFF\r\n\t\t</Value>\r\n\t</Register>\r\n"
                                   "\t<Register><Offset>\t41\t</Offset><Value>\n1000\n</Value></Register>\r\n</Script>"),
                    true, log, 4, 4))
        << log.toStdString();
    uint16_t v = 0;
    ASSERT_TRUE(station().peek(4, 0, 40, v));
    EXPECT_EQ(v, 0x3FFF);
    ASSERT_TRUE(station().peek(4, 0, 41, v));
    EXPECT_EQ(v, 1000);
}

// A code word whose clearing write lost its answer may still be set: the run is no success, whether
// or not its caller asks which channels were left so.
TEST_F(TerminalScript, ACodeWordThatMayStaySetFailsTheRunWithoutAnOutcomeAsked)
{
    stationFromXml(kStation);
    sim::SimDeviceObj::Failure lost{QStringLiteral("VbRegSyncWriteReq"), 4, -1, family::kRegCodeWord, 1, false, ComErrTimeout1};
    lost.after = 1;   // the code word is set, its clearing answer is lost
    lost.answerLost = true;
    m_dev->addFailure(lost);
    QString log;
    EXPECT_FALSE(run(kScript, true, log));
    m_dev->clearFailures();
    EXPECT_TRUE(log.contains(QStringLiteral("Delete codeword: ") + answerLostText(ComErrTimeout1, 7))) << log.toStdString();
}

TEST_F(TerminalScript, AMismatchWithoutResumeStopsAndClearsTheCodeWord)
{
    stationFromXml(kStation);
    QString log;
    EXPECT_FALSE(run(kScript, false, log));
    // The code word cleared after the stop is told as well.
    EXPECT_EQ(log, untyped() + position(2) + channelStart(1)
                       + "Register: 040\tDatum : 000A (00010)\tVerify : OK\tforty\r\n"
                         "Register: 008\tDatum : 04D2 (01234)\tVerify : Ignore\t\r\n"
                       + kAbort + "Delete codeword\r\n");
    uint16_t v = 0;
    ASSERT_TRUE(station().peek(2, 0, 31, v));
    EXPECT_EQ(v, 0) << "no code word stays behind";
    ASSERT_TRUE(station().peek(2, 0, 41, v));
    EXPECT_NE(v, 7);
    ASSERT_TRUE(station().peek(2, 1, 40, v));
    EXPECT_NE(v, 10) << "the next channel is not written";
}

// A script per channel is only listed, each register with its channel, offset, value and
// description apart; the run then says what it did not write and does not end as if all went well.
TEST_F(TerminalScript, OnlyListsChannelElementsAndSaysTheyWereNotWritten)
{
    const struct {
        int language;
        const char* notWritten;
    } cases[] = {
        {9, "Not written: 2 register(s) in 1 Channel element(s) (a script per channel); Script-Init writes only the "
            "registers directly below Script, into every channel.\r\n"},
        {7, "Nicht geschrieben: 2 Register in 1 Channel-Element(en) (ein Script je Kanal); Script-Init schreibt nur "
            "die Register direkt unter Script, in jeden Kanal.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        stationFromXml(kStation);
        m_dev->clearCalls();
        QString log;
        EXPECT_FALSE(run(QStringLiteral("<Script><Channel><Number>1</Number><Register><Offset>40</Offset>"
                                        "<Value>0x0001</Value><Desc>x</Desc></Register><Register><Offset>46</Offset>"
                                        "<Value>0x0000</Value></Register></Channel></Script>"),
                         false, log, 4, 4, c.language));
        EXPECT_EQ(log.toStdString(),
                  ("Register node read: Channel 1: Offset 40, Value 0x0001, Desc x\r\n"
                   "Register node read: Channel 1: Offset 46, Value 0x0000\r\n"
                   + untyped(c.language) + position(4) + channelStart(1) + channelEnd())
                          .toStdString()
                      + c.notWritten);
        for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            EXPECT_EQ(call.first, family::kRegCodeWord) << "only the code word is written";
    }
}

// Every entry is checked before the first write: a script with an entry that cannot be written
// touches no terminal, and the log names each such entry and says why.
TEST_F(TerminalScript, AScriptWithAnEntryThatCannotBeWrittenWritesNothing)
{
    const struct {
        int language;
        const char* registers;   // after a good R40
        const char* lines;       // the log before the closing sentence and the abort line
    } cases[] = {
        {9, "<Register><Offset>41</Offset><Value>70000</Value></Register>",
         "Register 041: \"70000\" is not between -32768 and 65535\r\n"},
        {7, "<Register><Offset>41</Offset><Value>0X0A</Value></Register>", "Register 041: \"0X0A\" ist keine Zahl; erwartet wird eine Zahl zwischen -32768 und 65535\r\n"},
        // A value behind "0x" is read as hexadecimal: its bounds are told so.
        {9, "<Register><Offset>41</Offset><Value>0x10000</Value></Register>",
         "Register 041: \"0x10000\" is not between 0x0000 and 0xFFFF\r\n"},
        {9, "<Register><Offset>41</Offset><Value>0x12G</Value></Register>",
         "Register 041: \"0x12G\" is not a number; enter a number between 0x0000 and 0xFFFF\r\n"},
        // A blank inside a number ends no number: "0x3F FF" is refused, never written as 0x003F.
        {9, "<Register><Offset>41</Offset><Value>0x3F FF</Value></Register>",
         "Register 041: \"0x3F FF\" is not a number; enter a number between 0x0000 and 0xFFFF\r\n"},
        {9, "<Register><Offset>41</Offset><Value>1 000</Value></Register>",
         "Register 041: \"1 000\" is not a number; enter a number between -32768 and 65535\r\n"},
        {9, "<Register><Offset>64</Offset><Value>1</Value></Register>",
         "Register entry 2, Offset: \"64\" is not between 0 and 63\r\n"},
        // A fraction is no whole number, with the decimal comma or point, in the offset or the value.
        {7, "<Register><Offset>41</Offset><Value>12,5</Value></Register>",
         "Register 041: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen -32768 und 65535\r\n"},
        {9, "<Register><Offset>4.5</Offset><Value>1</Value></Register>",
         "Register entry 2, Offset: \"4.5\" is not a whole number; enter a whole number between 0 and 63\r\n"},
        {9, "<Register><Value>1</Value></Register><Register><Offset>41</Offset></Register>",
         "Register entry 2: no Offset element\r\nRegister 041: no Value element\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registers);
        stationFromXml(kStation);
        m_dev->clearCalls();
        QString log;
        EXPECT_FALSE(run(QStringLiteral("<Script><Channel><Register><Offset>1</Offset></Register></Channel>"
                                        "<Register><Offset>40</Offset><Value>5</Value></Register>%1</Script>")
                             .arg(QLatin1String(c.registers)),
                         true, log, 1, 4, c.language));
        EXPECT_EQ(log.toStdString(), std::string(c.lines)
                                         + (c.language == 9 ? "Nothing was written." : "Es wurde nichts geschrieben.")
                                         + "\r\n" + kAbort.toStdString());
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "not even the code word";
        uint16_t v = 0;
        ASSERT_TRUE(station().peek(2, 0, 40, v));
        EXPECT_NE(v, 5);
    }
}

// The dialog checks the script before it lifts the protection: the terminal keeps every register.
TEST_F(TerminalScript, StartWithAnEntryThatCannotBeWrittenLeavesTheStationUntouched)
{
    stationFromXml(kStation);
    auto* w = open<tools::scripts::frmScriptInitTerm>(scriptFile(QStringLiteral(
        "<Script><Register><Offset>36</Offset><Value>4321</Value></Register>"
        "<Register><Offset>35</Offset><Value>70000</Value></Register></Script>")));
    m_dev->clearCalls();
    EXPECT_FALSE(start(w));
    EXPECT_EQ(logOf(w), QStringLiteral("Register 035: \"70000\" liegt nicht zwischen -32768 und 65535\r\n"
                                       "Es wurde nichts geschrieben.\r\n")
                            + kAbort);
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("RegSyncWriteReq")).empty()) << "the protection stays";
    uint16_t v = 0;
    ASSERT_TRUE(station().peek(2, 0, 36, v));
    EXPECT_NE(v, 4321);
}

TEST_F(TerminalScript, ARangeWithoutATerminalOfTheScriptSaysSoAndWritesNothing)
{
    stationFromXml(kStation);
    const struct {
        int first;
        int last;
        int language;
        const char* line;
    } cases[] = {
        {3, 3, 7, "Keine Klemme im Bereich 3 bis 3 passt zum Script (keine intelligente Klemme); es wurde nichts "
                  "geschrieben.\r\n"},
        {3, 2, 9, "No terminal in the range 3 to 2 matched the script (no intelligent terminal); nothing was "
                  "written.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        m_dev->clearCalls();
        QString log;
        EXPECT_TRUE(run(kScript, false, log, c.first, c.last, c.language));
        EXPECT_EQ(log, QString::fromUtf8(c.line));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    }
    // Channel elements are listed first, as in every run, and named as not written last.
    QString log;
    EXPECT_FALSE(run(QStringLiteral("<Script><Channel><Register><Offset>40</Offset><Value>1</Value></Register></Channel>"
                                    "</Script>"),
                     false, log, 1, 1));
    EXPECT_EQ(log, QStringLiteral("Register node read: Offset 40, Value 1\r\nKeine Klemme im Bereich 1 bis 1 passt zum "
                                  "Script (keine intelligente Klemme); es wurde nichts geschrieben.\r\nNicht "
                                  "geschrieben: 1 Register in 1 Channel-Element(en) (ein Script je Kanal); Script-Init "
                                  "schreibt nur die Register direkt unter Script, in jeden Kanal.\r\n"));
}

TEST_F(TerminalScript, TheDialogLogsTheRangeThatHeldNoTerminalOfTheScript)
{
    LanguageHelper().SetThreadLanguage(9, 1);
    stationFromXml(kStation);
    auto* w = open<tools::scripts::frmScriptInitTerm>(scriptFile(kScript));
    control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(3);
    control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(3);
    m_dev->clearCalls();
    EXPECT_TRUE(start(w));
    EXPECT_EQ(logOf(w), QStringLiteral("No terminal in the range 3 to 3 matched the script (no intelligent terminal); "
                                       "nothing was written.\r\n\r\nSet write protection\r\n"
                                       "State of the station: write protection set, no code word left set.\r\n"));
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
}

// The range is taken as typed: an emptied position, or one outside 1 to the last terminal (the
// start not beyond the end), is refused by name and range and nothing runs; it is never put to
// the nearest limit.
TEST_F(TerminalScript, ARangeOutsideTheStationIsRefusedAndNothingRuns)
{
    const struct {
        const char* start;
        const char* end;
        const char* line;
    } cases[] = {
        {"", "4", "Start script with terminal: no value entered; enter a number between 1 and 4. Nothing was written."},
        {"9", "4", "Start script with terminal: \"9\" is not between 1 and 4. Nothing was written."},
        {"0", "4", "Start script with terminal: \"0\" is not between 1 and 4. Nothing was written."},
        {"3", "2", "Start script with terminal: \"3\" lies beyond End script with terminal (\"2\"). Nothing was written."},
        {"1", "", "End script with terminal: no value entered; enter a number between 1 and 4. Nothing was written."},
        {"1", "70000", "End script with terminal: \"70000\" is not between 1 and 4. Nothing was written."},
        {"2,5", "4", "Start script with terminal: \"2,5\" is not a whole number; enter a whole number between 1 "
                      "and 4. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        LanguageHelper().SetThreadLanguage(9, 1);
        stationFromXml(kStation);
        auto* w = open<tools::scripts::frmScriptInitTerm>(
            scriptFile(QStringLiteral("<Script><Register><Offset>40</Offset><Value>5</Value></Register></Script>")));
        auto* startPos = control<forms::NumericEdit>(QStringLiteral("fpStartPos"));
        auto* endPos = control<forms::NumericEdit>(QStringLiteral("fpEndPos"));
        // Typed key by key, as the user types.
        test::typeOver(endPos, QLatin1String(c.end));
        emit endPos->editingFinished();
        test::typeOver(startPos, QLatin1String(c.start));
        emit startPos->editingFinished();
        EXPECT_EQ(startPos->text(), QLatin1String(c.start)) << "the text stays as typed";
        EXPECT_EQ(endPos->text(), QLatin1String(c.end));
        m_dev->clearCalls();
        EXPECT_FALSE(start(w));
        EXPECT_EQ(logOf(w).toStdString(), std::string(c.line) + "\r\n");
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(station().writeProtected());
    }
}

TEST_F(TerminalScript, DialogRangeResumeOptionAndProtection)
{
    for (int language : {7, 9}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        stationFromXml(kStation);
        auto* w = open<tools::scripts::frmScriptInitTerm>(
            scriptFile(QStringLiteral("<Script><Register><Offset>40</Offset><Value>5</Value></Register></Script>")));
        EXPECT_TRUE(m_choices.back().folder.endsWith(QStringLiteral("/Scripts/Terminal")));
        EXPECT_EQ(m_choices.back().filter, "Terminal XML Script (*.xml *.XML)");
        auto* resume = control<QCheckBox>(QStringLiteral("chkResume"));
        EXPECT_EQ(resume->isChecked(), language == 9) << "ticked in English only";
        EXPECT_EQ(resume->text(), language == 9 ? "Resume on ignore" : "Bei Ignorieren fortsetzen");
        auto* startPos = control<forms::NumericEdit>(QStringLiteral("fpStartPos"));
        auto* endPos = control<forms::NumericEdit>(QStringLiteral("fpEndPos"));
        EXPECT_EQ(startPos->value(), 1);
        EXPECT_EQ(endPos->value(), 4);
        EXPECT_EQ(endPos->maxValue(), 4);

        endPos->setValue(3);
        EXPECT_EQ(startPos->maxValue(), 3) << "the start may not pass the end";
        endPos->setValue(4);
        EXPECT_EQ(startPos->maxValue(), 4);
        startPos->setValue(3);

        ASSERT_TRUE(station().writeProtected());
        EXPECT_TRUE(start(w));
        EXPECT_TRUE(station().writeProtected()) << "set again after the run";
        EXPECT_FALSE(logOf(w).contains(QStringLiteral("Terminal position: 2")));
        EXPECT_TRUE(logOf(w).contains(QStringLiteral("Terminal position: 4")));
        uint16_t v = 0;
        ASSERT_TRUE(station().peek(4, 0, 40, v));
        EXPECT_EQ(v, 5);
    }
}

// A script that names no terminal type says so before Start, naming the terminals of the range
// it will be written into, and follows the range as it is typed.
TEST_F(TerminalScript, AnUntypedScriptNamesTheTerminalsItWillWriteBeforeStart)
{
    const struct {
        int language;
        const char* all;
        const char* fourOnly;
        const char* none;
    } cases[] = {
        {9, "The script names no terminal type: it is written into every intelligent terminal of the range: 2 (QT4552), 4 (QT2752).",
         "The script names no terminal type: it is written into every intelligent terminal of the range: 4 (QT2752).",
         "The script names no terminal type; the range holds no intelligent terminal."},
        {7, "Das Script nennt keinen Klemmentyp: es wird in jede intelligente Klemme des Bereichs geschrieben: 2 (QT4552), 4 (QT2752).",
         "Das Script nennt keinen Klemmentyp: es wird in jede intelligente Klemme des Bereichs geschrieben: 4 (QT2752).",
         "Das Script nennt keinen Klemmentyp; im Bereich ist keine intelligente Klemme."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        stationFromXml(kStation);
        auto* w = open<tools::scripts::frmScriptInitTerm>(scriptFile(kScript));
        auto* said = control<QLabel>(QStringLiteral("lblOtherTypes"));
        EXPECT_EQ(said->text(), QString::fromUtf8(c.all));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty()) << "nothing written before Start";
        control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(3);
        EXPECT_EQ(said->text(), QString::fromUtf8(c.fourOnly));
        control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(3);
        EXPECT_EQ(said->text(), QString::fromUtf8(c.none));
        (void)w;
    }
}

// Eight intelligent terminals in the range name more than the room beside the range holds: the text
// is there whole, to be scrolled, in either language.
TEST_F(TerminalScript, AnUntypedScriptNamesEveryTerminalOfALongRangeWhole)
{
    for (const int language : {9, 7}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        QString station = QStringLiteral("<Station name=\"t\"><Coupler type=\"3880\"/>");
        for (int i = 0; i < 4; ++i)
            station += QStringLiteral("<Terminal type=\"4552\" channels=\"2\"/><Terminal type=\"2752\"/>");
        stationFromXml(station + QStringLiteral("</Station>"));
        auto* w = open<tools::scripts::frmScriptInitTerm>(scriptFile(kScript));
        w->show();
        QApplication::processEvents();
        auto* said = control<QLabel>(QStringLiteral("lblOtherTypes"));
        EXPECT_TRUE(said->text().endsWith(QStringLiteral("7 (QT4552), 8 (QT2752)."))) << said->text().toStdString();
        EXPECT_GE(said->height(), said->heightForWidth(said->width())) << said->text().toStdString();
    }
}

TEST_F(TerminalScript, ProtectionIsSetAgainAfterAStoppedRun)
{
    stationFromXml(kStation);
    auto* w = open<tools::scripts::frmScriptInitTerm>(scriptFile(kScript));
    EXPECT_FALSE(start(w));
    EXPECT_TRUE(logOf(w).contains(QStringLiteral("Error Script-Init Abort \r\nDelete codeword\r\n"))) << logOf(w).toStdString();
    EXPECT_TRUE(logOf(w).endsWith(QStringLiteral("\r\nSet write protection\r\n"
                                                 "Zustand der Station: Schreibschutz gesetzt, kein Codewort bleibt gesetzt.\r\n")))
        << logOf(w).toStdString();
    EXPECT_TRUE(station().writeProtected());
}

TEST_F(TerminalScript, SampleScriptOnTheDemoStation)
{
    demoStation();
    auto* w = open<tools::scripts::frmScriptInitTerm>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml"));
    EXPECT_EQ(control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->value(),
              tools::scripts::defaultLastPosition(w->typeList()));
    control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(4);
    control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(4);
    EXPECT_TRUE(start(w));
    const QString log = logOf(w);
    EXPECT_EQ(log.count(QStringLiteral("Verify : OK")), 4) << log.toStdString();
    EXPECT_EQ(reg(4, 1, 35), 1000);
    EXPECT_EQ(reg(4, 1, 36), 0x3FFF);
}

// The station falls silent once the run has read the terminal's layout (the sample script, terminal
// 4 to 4, resume on): every step of the bracket is told by the one rule, the closing writes are sent
// all the same, and the run ends with the state the station may be left in; in English and German.
TEST_F(TerminalScript, AStationThatFallsSilentIsToldStepByStepWithTheStateItMayBeLeftIn)
{
    for (const int language : {9, 7}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        demoStation();
        auto* w = open<tools::scripts::frmScriptInitTerm>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml"));
        control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(4);
        control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(4);
        control<QCheckBox>(QStringLiteral("chkResume"))->setChecked(true);
        m_dev->clearCalls();
        // The terminal's layout read is answered, nothing after it; the coupler answers the lift of
        // the protection (its command and its status), not its set-again.
        sim::SimDeviceObj::Failure silent{QString(), 4, -1, -1, -1, false, ComErrTimeout1};
        silent.after = 1;
        m_dev->addFailure(silent);
        sim::SimDeviceObj::Failure coupler{QString(), 0, -1, -1, -1, false, ComErrTimeout1};
        coupler.after = 2;
        m_dev->addFailure(coupler);
        EXPECT_FALSE(start(w)) << "a run that may leave a code word set does not end as if all went well";
        m_dev->clearFailures();
        const QString log = logOf(w);
        const QString lost = answerLostText(ComErrTimeout1, language);
        EXPECT_EQ(log.count(QStringLiteral("Set codeword: ") + lost), 2) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Delete codeword: ") + lost), 2) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("\r\nSet codeword\r\n"))) << "no step is told as done";
        EXPECT_FALSE(log.contains(QStringLiteral("\r\nDelete codeword\r\n")));
        EXPECT_TRUE(log.contains(QStringLiteral("Set write protection: ") + lost)) << log.toStdString();
        const QString state = log.section(QStringLiteral("\r\n"), -2, -2);
        EXPECT_TRUE(state.contains(language == 9 ? QStringLiteral("the write protection may not be set")
                                                 : QStringLiteral("der Schreibschutz ist vielleicht nicht gesetzt")))
            << state.toStdString();
        EXPECT_TRUE(state.contains(language == 9 ? QStringLiteral("terminal 4 channel 1, terminal 4 channel 2")
                                                 : QStringLiteral("Klemme 4 Kanal 1, Klemme 4 Kanal 2")))
            << state.toStdString();
        // Every closing write was sent: R31 of both channels, and the protection.
        int closes = 0;
        for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
            if (c.position == 4 && c.first == family::kRegCodeWord && c.data.at(0) == 0)
                ++closes;
        EXPECT_EQ(closes, 2);
    }
    // With the station answering, the run ends saying the station is protected again.
    LanguageHelper().SetThreadLanguage(9, 1);
    demoStation();
    auto* w = open<tools::scripts::frmScriptInitTerm>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml"));
    control<forms::NumericEdit>(QStringLiteral("fpStartPos"))->setValue(4);
    control<forms::NumericEdit>(QStringLiteral("fpEndPos"))->setValue(4);
    EXPECT_TRUE(start(w));
    EXPECT_TRUE(logOf(w).endsWith(QStringLiteral("\r\nSet write protection\r\n"
                                                 "State of the station: write protection set, no code word left set.\r\n")))
        << logOf(w).toStdString();
}

// The position fields keep every character typed key by key: a minus where the positions start at
// 1, or a comma, would otherwise be dropped and leave another position ("-1" running from 1).
TEST_F(TerminalScript, APositionTypedKeyByKeyIsRefusedAsTypedAndNothingRuns)
{
    const struct {
        const char* field;
        const char* typed;
        const char* line;
    } cases[] = {
        {"fpStartPos", "-1", "Start script with terminal: \"-1\" is not between 1 and 4. Nothing was written."},
        {"fpStartPos", "2,5",
         "Start script with terminal: \"2,5\" is not a whole number; enter a whole number between 1 and 4. Nothing was written."},
        {"fpEndPos", "4x", "End script with terminal: \"4x\" is not a number; enter a number between 1 and 4. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        LanguageHelper().SetThreadLanguage(9, 1);
        stationFromXml(kStation);
        auto* w = open<tools::scripts::frmScriptInitTerm>(
            scriptFile(QStringLiteral("<Script><Register><Offset>40</Offset><Value>5</Value></Register></Script>")));
        auto* field = control<forms::NumericEdit>(QLatin1String(c.field));
        field->clear();
        QTest::keyClicks(field, QLatin1String(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QLatin1String(c.typed));
        m_dev->clearCalls();
        EXPECT_FALSE(start(w));
        EXPECT_EQ(logOf(w).toStdString(), std::string(c.line) + "\r\n");
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    }
}

// A bound that follows another field never changes what was typed into it. The start typed first
// keeps its text while the end is typed key by key (the end's first key makes it 1, and with it
// the start's limit), and Start runs exactly the range typed: no terminal before the start is
// written. A start beyond the end is refused at Start, both fields named, and nothing is written.
TEST_F(TerminalScript, TheStartKeepsItsTextWhileTheEndIsTypedAndStartRunsTheRangeTyped)
{
    demoStation();
    auto* w = open<tools::scripts::frmScriptInitTerm>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml"));
    auto* startPos = control<forms::NumericEdit>(QStringLiteral("fpStartPos"));
    auto* endPos = control<forms::NumericEdit>(QStringLiteral("fpEndPos"));
    const QString last = QString::number(endPos->maxValue());
    ASSERT_GE(last.size(), 2) << "the end's first key must make it smaller than the start";
    test::typeOver(startPos, QStringLiteral("5"));
    emit startPos->editingFinished();
    test::typeOver(endPos, last);
    emit endPos->editingFinished();
    EXPECT_EQ(startPos->text(), QStringLiteral("5"));
    EXPECT_EQ(endPos->text(), last);
    m_dev->clearCalls();
    start(w);
    const QString log = logOf(w);
    EXPECT_FALSE(log.contains(QStringLiteral("Terminal position: 4"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Terminal position: 5"))) << log.toStdString();
    for (const auto& c : m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")))
        EXPECT_TRUE(c.position == 0 || c.position >= 5) << "a write to terminal " << c.position;
}

TEST_F(TerminalScript, AStartBeyondTheEndIsRefusedWithBothFieldsNamed)
{
    const struct {
        int language;
        const char* line;
    } cases[] = {
        {9, "Start script with terminal: \"4\" lies beyond End script with terminal (\"2\"). Nothing was written."},
        {7, "Start Script mit der Klemme: \"4\" liegt hinter Beende Script mit der Klemme (\"2\"). Es wurde nichts "
            "geschrieben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        stationFromXml(kStation);
        auto* w = open<tools::scripts::frmScriptInitTerm>(
            scriptFile(QStringLiteral("<Script><Register><Offset>40</Offset><Value>5</Value></Register></Script>")));
        auto* startPos = control<forms::NumericEdit>(QStringLiteral("fpStartPos"));
        auto* endPos = control<forms::NumericEdit>(QStringLiteral("fpEndPos"));
        test::typeOver(startPos, QStringLiteral("4"));
        test::typeOver(endPos, QStringLiteral("2"));
        EXPECT_EQ(startPos->text(), QStringLiteral("4")) << "the start keeps what was typed";
        m_dev->clearCalls();
        EXPECT_FALSE(start(w));
        EXPECT_EQ(logOf(w).toStdString(), std::string(c.line) + "\r\n");
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_TRUE(station().writeProtected());
    }
}

} // namespace tvk::test

namespace tvk::test {

// The dialog opens with the focus on Start once a script is chosen (on Select when none is), and
// every Tab stop shows that it has the focus: the log frames itself in the highlight colour.
TEST_F(TerminalScript, TheFocusOpensOnStartAndTheLogShowsItHasIt)
{
    demoStation();
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "a script chosen" : "no script chosen");
        auto* w = open<tools::scripts::frmScriptInitTerm>(chosen ? std::optional<QString>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml"))
                                                                 : std::optional<QString>(QString()));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName().toStdString(), chosen ? "cmdScriptStart" : "cmdBrowse");

        auto* log = control<QWidget>(QStringLiteral("txtLogBox"));
        ASSERT_NE(log, nullptr);
        log->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(log->hasFocus());
        const QImage focused = log->grab().toImage();
        QTest::keyClick(log, Qt::Key_Tab);
        ASSERT_FALSE(log->hasFocus());
        EXPECT_NE(log->grab().toImage(), focused) << "the log shows no focus";
    }
}

// Tab walks the dialog as it is laid out, rows from top to bottom and within a row from left to
// right (the script, the settings, Start, the log, Exit), in both languages, and every stop shows
// that it has the focus.
TEST_F(TerminalScript, TabFollowsTheLayoutAndEveryStopShowsItsFocus)
{
    demoStation();
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        LanguageHelper().SetThreadLanguage(language, 1);
        auto* w = open<tools::scripts::frmScriptInitTerm>(std::optional<QString>(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml")));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // From Exit, the last stop, by Tab as the user comes to the first.
        control<QWidget>(QStringLiteral("cmdExit"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* browse = QApplication::focusWidget();
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(browse->objectName(), language == 7 ? QStringLiteral("txtSelScript") : QStringLiteral("cmdBrowse"))
            << "the first stop is the script's";
        QStringList stops;
        QWidget* previous = nullptr;
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (focus == browse && previous)
                break;
            stops << focus->objectName();
            // The stop shows its focus: it looks otherwise once the focus has gone on.
            const QImage focused = focus->grab().toImage();
            QTest::keyClick(focus, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            ASSERT_NE(next, focus) << "Tab stays on " << focus->objectName().toStdString();
            EXPECT_NE(focus->grab().toImage(), focused) << focus->objectName().toStdString() << " shows no focus";
            if (next != browse) {
                // Not above the stop before it, and on the same row only to its right.
                const QRect a(focus->mapTo(w, QPoint(0, 0)), focus->size());
                const QRect b(next->mapTo(w, QPoint(0, 0)), next->size());
                const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
                EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() >= a.bottom())
                    << focus->objectName().toStdString() << " -> " << next->objectName().toStdString();
            }
            previous = focus;
        }
        // (The English form shows the script's name and description greyed, no Tab stops.)
        for (const char* name : {"cmdBrowse", "fpStartPos", "fpEndPos", "chkResume", "cmdScriptStart", "txtLogBox", "cmdExit"})
            EXPECT_TRUE(stops.contains(QLatin1String(name))) << name << " in " << stops.join(u' ').toStdString();
        EXPECT_LT(stops.indexOf(QStringLiteral("chkResume")), stops.indexOf(QStringLiteral("cmdScriptStart")))
            << stops.join(u' ').toStdString();
    }
}

} // namespace tvk::test
