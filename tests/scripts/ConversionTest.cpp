// The conversion of old INI scripts: the exact layout against golden files at a fixed clock, the
// keys and sections taken, and the dialog's open and save buttons.
#include <algorithm>
#include <chrono>
#include <sys/stat.h>

#include <QFile>
#include <QTest>
#include <QProgressBar>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QPointer>
#include <QKeySequence>
#include <QApplication>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "app/core/modHighlight.h"
#include "app/tools/scripts/IniProfile.h"
#include "app/tools/scripts/ScriptConversion.h"
#include "app/tools/scripts/frmScript.h"
#include "app/tools/scripts/modScript.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/FullDisk.h"
#include "support/Growth.h"
#include "support/WindowLateness.h"
#include "support/TempDir.h"
#include "support/EncodedText.h"

namespace tvk::tools::scripts {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

const QDateTime kClock(QDate(2026, 12, 14), QTime(9, 5, 30));

QString stamp()
{
    return buildStamp(kClock, QLocale(QLocale::German, QLocale::Germany));
}

// A terminal script of n registers (the conversion reads Init1 to Init1001).
QByteArray terminalScriptOf(int registers)
{
    QByteArray text = "[Initialisierung]\r\n";
    for (int i = 1; i <= registers; ++i)
        text += "Init" + QByteArray::number(i) + "=" + QByteArray::number(i % 255) + ",0x" + QByteArray::number(i, 16) + "\r\n";
    return text;
}

// The colour the text box shows at a character of a line (the colour table's index), -1 where the
// line is not coloured there.
int shownColour(QPlainTextEdit* box, int line, int column)
{
    const QTextBlock block = box->document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (column < range.start || column >= range.start + range.length)
            continue;
        const auto& colours = app::modHighlight::colourTable();
        const auto found = std::find(colours.begin(), colours.end(), range.format.foreground().color());
        return found == colours.end() ? -1 : int(found - colours.begin());
    }
    return -1;
}

} // namespace

TEST(Conversion, TerminalScriptMatchesTheGoldenFile)
{
    const IniProfile ini = IniProfile::fromBytes(
        "; old script\r\n[Initialisierung]\r\nInit1=35,1000\r\ninit2 = 36,0x3FFF\r\nInit3=Unbekannt\r\n"
        "Init5=40,7\r\nInit1002=41,1\r\n[Other]\r\nInit4=1,1\r\n");
    const QString text = convertTerminalScript(ini, scriptName(QStringLiteral("/scripts/QT2752.v3.tsi")), stamp());
    EXPECT_EQ(text.toUtf8(), readFile(QStringLiteral(TVK_GOLDEN_DIR "/terminal.xml")).chopped(2));
}

TEST(Conversion, CouplerScriptMatchesTheGoldenFile)
{
    const IniProfile ini = IniProfile::fromBytes("[Init]\r\nInit1=1,1\r\n[Tab_100]\r\nInit1=4,64\r\nInit2=8,3\r\n"
                                                 "Init6=9,9\r\n[Tab_12]\r\nInit3=0,FFFF\r\nInit4=1\r\n[Tab_1]\r\n");
    const QString text = convertCouplerScript(ini, QStringLiteral("HV3880"), stamp());
    EXPECT_EQ(text.toUtf8(), readFile(QStringLiteral(TVK_GOLDEN_DIR "/coupler.xml")).chopped(2));

    // The converted script reads as the coupler script it stands for.
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(text));
    const xml::Node script = scriptElement(doc);
    ASSERT_FALSE(script.isNull());
    const auto tables = script.childElements(QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[1].childElement(QStringLiteral("Nummer")).text(), "12");
}

TEST(Conversion, SectionNamesThatDoNotFitWholeAreLeftOut)
{
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("[Tab_%1]\r\nInit1=%1,1\r\n").arg(100 + i).toUtf8();
    const IniProfile ini = IniProfile::fromBytes(text);
    const QStringList names = ini.sectionNames();
    // Seven characters and a NUL each, and one more NUL at the end: 31 names take 249 of the 255
    // characters, a 32nd would not fit whole.
    EXPECT_EQ(names.size(), 30);
    const IniProfile longer = IniProfile::fromBytes(text + "[Tab_130]\r\nInit1=1,1\r\n[Tab_131]\r\nInit1=1,1\r\n");
    EXPECT_EQ(longer.sectionNames().size(), 31);
    EXPECT_EQ(longer.sectionNames().last(), "Tab_130");
    EXPECT_EQ(IniProfile::fromBytes("[A]\r\nk=\"quoted\"\r\n").value("a", "K"), std::optional<QString>("quoted"));
}

// Reading and looking up cost time linear in the file: 40,000 sections, and a section of 40,000
// keys, are read and converted at once (they took seconds when each section and key was looked for
// from the start). Sections of one name in any letter case are one, and the first of two keys counts.
TEST(Conversion, ManySectionsAndKeysAreReadInTimeLinearInTheFile)
{
    QByteArray text = "[Tab_1]\r\nInit1=1,1\r\n[TAB_1]\r\ninit1=2,2\r\nInit2=3,3\r\n";
    for (int i = 0; i < 40000; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nInit1=" + QByteArray::number(i) + ",1\r\n";
    text += "[Initialisierung]\r\n";
    for (int i = 40000; i > 0; --i)
        text += "Init" + QByteArray::number(i) + "=" + QByteArray::number(i) + ",7\r\n";
    // The processor time of this thread: other work on a busy machine does not count.
    const double start = test::growth_detail::threadMs();
    const IniProfile ini = IniProfile::fromBytes(text);
    const QString coupler = convertCouplerScript(ini, QStringLiteral("many"), stamp());
    const QString terminal = convertTerminalScript(ini, QStringLiteral("many"), stamp());
    for (int i = 0; i < 40000; i += 7)
        EXPECT_EQ(ini.value(QStringLiteral("s%1").arg(i), QStringLiteral("INIT1")), QStringLiteral("%1,1").arg(i));
    // Generous, for slow builds: walking the sections from the start took over six seconds here.
    EXPECT_LT(test::growth_detail::threadMs() - start, 2000 * test::kTimeAllowance);

    EXPECT_EQ(ini.value(QStringLiteral("tab_1"), QStringLiteral("Init1")), std::optional<QString>("1,1"));
    EXPECT_EQ(ini.value(QStringLiteral("Tab_1"), QStringLiteral("Init2")), std::optional<QString>("3,3"));
    EXPECT_EQ(ini.value(QStringLiteral("S40000"), QStringLiteral("Init1")), std::nullopt);
    EXPECT_EQ(ini.sectionNames().first(), QStringLiteral("Tab_1"));
    EXPECT_EQ(terminal.count(QStringLiteral("<Register>")), 1001);
    EXPECT_TRUE(coupler.contains(QStringLiteral("<Nummer>1</Nummer>")));
}

TEST(Conversion, XmlSpecialCharactersAreWrittenAsEntities)
{
    const IniProfile ini = IniProfile::fromBytes("[Initialisierung]\r\nInit1=1,<2&3>\r\n");
    const QString text = convertTerminalScript(ini, QStringLiteral("A&B"), stamp());
    EXPECT_TRUE(text.contains(QStringLiteral("<Value>&lt;2&amp;3&gt;</Value>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Desc>Terminal-script-initialisation for A&amp;B</Desc>")));
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(text));
}

// A script named "line3-->pump.tsi" was converted with its name in a comment as it stood, and the
// "--" in it ended the comment: the program's own Script-Init refused the result. The name goes
// into the comment with a blank between two hyphens; the result loads and runs.
TEST(Conversion, AnyNameGoesIntoAScriptThatLoads)
{
    const IniProfile terminal = IniProfile::fromBytes("[Initialisierung]\r\nInit1=35,1000\r\n");
    const IniProfile coupler = IniProfile::fromBytes("[Tab_100]\r\nInit1=0,0001\r\n");
    for (const char* file : {"line3-->pump.tsi", "a---b-.tsi", "-.tsi", "x<!--y&z>.tsi"}) {
        SCOPED_TRACE(file);
        const QString name = scriptName(QString::fromUtf8(file));
        for (const QString& text : {convertTerminalScript(terminal, name, stamp()), convertCouplerScript(coupler, name, stamp())}) {
            xml::Document doc;
            ASSERT_TRUE(doc.loadXML(text)) << doc.parseError().text().toStdString() << "\n" << text.left(200).toStdString();
            const xml::Node script = scriptElement(doc);
            ASSERT_FALSE(script.isNull());
            const LogSink none = [](const QString&) {};
            EXPECT_TRUE(fCheckTerminalScript(script, none) && fCheckCouplerScript(script, none));
            QString description;
            ASSERT_TRUE(fGetScriptDesc(script, description));
            EXPECT_TRUE(description.endsWith(QStringLiteral(" for ") + name)) << description.toStdString();
        }
    }
    EXPECT_TRUE(convertTerminalScript(terminal, QStringLiteral("line3-->pump"), stamp())
                    .contains(QStringLiteral("<!-- Terminal: line3- ->pump  -->")));
}

// A script saved as UTF-16 (an editor's "Unicode") was read as Latin-1 and converted to a script
// with a description and no register, without a word. A script is read in the encoding its byte
// order mark names (UTF-16 of either byte order, UTF-8); what cannot be decoded so is refused, and
// the refusal says why.
TEST(Conversion, AScriptIsReadInTheEncodingItsByteOrderMarkNames)
{
    const QString text = QStringLiteral("[Initialisierung]\r\nInit1=35,1000\r\nInit2=36,0x3FFF\r\n[Gr\u00fc\u00dfe \U0001F600]\r\n");
    QByteArray bigEndian("\xFE\xFF", 2);
    for (const QChar c : text)
        bigEndian.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const struct {
        const char* what;
        QByteArray bytes;
    } read[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 little endian", test::utf16WithMark(text)},
        {"UTF-16 big endian", bigEndian},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.what);
        QString problem = QStringLiteral("-");
        const IniProfile ini = IniProfile::fromBytes(c.bytes, &problem);
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(ini.sectionNames(), (QStringList{QStringLiteral("Initialisierung"), QStringLiteral("Gr\u00fc\u00dfe \U0001F600")}));
        EXPECT_EQ(convertTerminalScript(ini, QStringLiteral("t"), stamp()).count(QStringLiteral("<Register>")), 2);
    }
    const QByteArray utf16 = test::utf16WithMark(text);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* problem;
    } refused[] = {
        {"UTF-16 that ends in half a character", utf16 + 'x', "is UTF-16 text (by its byte order mark) that ends in half a character"},
        {"UTF-16 with half a pair", utf16.left(6) + QByteArray("\x00\xD8", 2) + utf16.mid(6),
         "is UTF-16 text (by its byte order mark) that holds half a character at byte 6"},
        {"UTF-16 ending in half a pair", utf16 + QByteArray("\x3D\xD8", 2),
         "is UTF-16 text (by its byte order mark) that holds half a character at byte " },
        {"UTF-8 by its mark that is none", QByteArray("\xEF\xBB\xBF[Init]\r\nk=\xE4\r\n"),
         "is marked as UTF-8 text (by its byte order mark) but holds bytes that are no UTF-8"},
        {"UTF-32", QByteArray("\xFF\xFE\x00\x00[\x00\x00\x00", 8), "is UTF-32 text; a script is read as UTF-8, UTF-16 or Latin-1"},
        {"UTF-16 without its mark", utf16.mid(2), "seems to be UTF-16 text without a byte order mark; save it with one, or as UTF-8"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        QString problem;
        const IniProfile ini = IniProfile::fromBytes(c.bytes, &problem);
        EXPECT_TRUE(problem.startsWith(QLatin1String(c.problem))) << problem.toStdString();
        EXPECT_TRUE(ini.sectionNames().isEmpty());
    }
    // Latin-1 without a mark is read as before.
    EXPECT_EQ(IniProfile::fromBytes("[Gr\xFC\xDF" "e]\r\n").sectionNames(), QStringList{QStringLiteral("Gr\u00fc\u00dfe")});
}

// The text box shows a converted text with its lines ended by line feeds, a line longer than the
// bound going on in a line of its own after each bound's worth of characters, and a character of two
// code units never split.
TEST(Conversion, TheShownTextBreaksOnlyLinesLongerThanTheBound)
{
    const QString pair = QString::fromUtf16(u"\U0001F600");
    const struct {
        const char* what;
        QString converted;
        QString shown;
    } cases[] = {
        {"line ends", QStringLiteral("ab\r\ncd\r\n\r\ne"), QStringLiteral("ab\ncd\n\ne")},
        {"a line of the bound", QStringLiteral("abcd\r\nef"), QStringLiteral("abcd\nef")},
        {"one longer", QStringLiteral("abcde\r\nf"), QStringLiteral("abcd\ne\nf")},
        {"several bounds", QStringLiteral("abcdefghij"), QStringLiteral("abcd\nefgh\nij")},
        {"a pair at the bound", QStringLiteral("abc") + pair + QStringLiteral("d"), QStringLiteral("abc") + pair + QStringLiteral("\nd")},
        {"a lone carriage return", QStringLiteral("ab\rc"), QStringLiteral("ab\rc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownText(c.converted, 4), c.shown);
    }
}

class ConversionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        LanguageHelper().SetThreadLanguage(7, 1);
        m_previousHook = frmScript::setFileDialogHook([this](bool save, const QString& filter) -> std::optional<QString> {
            m_filters.push_back(filter);
            const QString path = save ? m_save : m_open;
            if (path.isEmpty())
                return std::nullopt;
            return path;
        });
        m_previousClock = frmScript::setClock([] { return kClock; });
    }
    void TearDown() override
    {
        frmScript::setFileDialogHook(m_previousHook);
        frmScript::setClock(m_previousClock);
    }
    // Waits, a bounded time, until the text box holds the whole conversion.
    static bool filled(const frmScript& w)
    {
        return QTest::qWaitFor([&w] { return !w.filling(); }, 60000);
    }

    test::ScopedRegistry m_registry;
    QTemporaryDir m_dir;
    QString m_open;
    QString m_save;
    QStringList m_filters;
    frmScript::FileDialogHook m_previousHook;
    frmScript::Clock m_previousClock;
};

TEST_F(ConversionDialog, OpensConvertsShowsAndSavesTheLastConversion)
{
    frmScript w;
    m_save = m_dir.filePath(QStringLiteral("empty.xml"));
    w.cmdTSISpeichern_Click();
    EXPECT_EQ(readFile(m_save), "\r\n") << "saving before any conversion writes a line end only";

    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    ASSERT_TRUE(filled(w));
    EXPECT_EQ(m_filters.last(), "Coupler Script Ini(*.csi)");
    const QString converted = w.convertedText();
    EXPECT_TRUE(converted.contains(QStringLiteral("<!-- Coupler: DemoHV3880  -->")));
    EXPECT_TRUE(converted.contains(QStringLiteral("<Nummer>100</Nummer>")));
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText(), QString(converted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // The terminal save button writes the coupler conversion: the text of the last conversion.
    m_save = m_dir.filePath(QStringLiteral("out.xml"));
    w.cmdTSISpeichern_Click();
    EXPECT_EQ(m_filters.last(), "Terminal script XML(*.xml)");
    EXPECT_EQ(readFile(m_save), (converted + QStringLiteral("\r\n")).toUtf8());

    // A cancelled open keeps the conversion; a cancelled save writes nothing.
    m_open.clear();
    w.cmdTSIOeffnen_Click();
    EXPECT_EQ(w.convertedText(), converted);
    m_save.clear();
    w.cmdCSISpeichern_Click();
}

// A script saved under a name without an extension (either save button) gets ".xml", so that the
// script choosers, which list "*.xml", show it; a name with an extension keeps it.
TEST_F(ConversionDialog, AScriptSavedWithoutAnExtensionGetsXml)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    const struct {
        const char* typed;
        const char* written;
        bool coupler;
    } cases[] = {
        {"plant", "plant.xml", true},
        {"terminal", "terminal.xml", false},
        {"kept.XML", "kept.XML", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_save = m_dir.filePath(QLatin1String(c.typed));
        if (c.coupler)
            w.cmdCSISpeichern_Click();
        else
            w.cmdTSISpeichern_Click();
        EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QLatin1String(c.written))));
        if (QLatin1String(c.typed) != QLatin1String(c.written))
            EXPECT_FALSE(QFileInfo::exists(m_save)) << "written without an extension";
    }
}

// The keyboard: Tab moves on from the script text (it types no tab), "&Beenden" carries its access
// key, and Esc closes the window as Beenden does.
TEST_F(ConversionDialog, TabLeavesTheTextAndEscCloses)
{
    auto* w = new frmScript;
    QPointer<frmScript> alive = w;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* text = w->findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(text, nullptr);
    text->setFocus(Qt::TabFocusReason);
    const QString before = text->toPlainText();
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(text->toPlainText(), before) << "Tab was typed into the text";
    EXPECT_NE(QApplication::focusWidget(), text) << "Tab stays in the text";
    auto* exit = w->findChild<QPushButton*>(QStringLiteral("cmdBeenden"));
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(QKeySequence::mnemonic(exit->text()).isEmpty()) << exit->text().toStdString();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : w, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!alive || !alive->isVisible()) << "Esc does not close the window";
    delete alive.data();
}

// A save onto a full disk keeps the old file byte for byte and says why, with the file name.
TEST_F(ConversionDialog, ASaveOntoAFullDiskKeepsTheOldFileAndSaysSo)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    test::KeptFile kept(QStringLiteral("out.xml"));
    m_save = kept.path();
    forms::ScopedMsgBoxAnswer boxes;
    {
        test::ScopedFileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        w.cmdCSISpeichern_Click();
    }
    EXPECT_EQ(kept.changes(), QString());
    EXPECT_EQ(boxes.texts(), QStringList{kept.path() + QStringLiteral(": File too large")});
}

// A script that is no regular file (a device that never ends, a pipe) or is larger than a script
// can be is refused with a box that names it; the conversion shown before stays.
TEST_F(ConversionDialog, AFileThatIsNoScriptIsRefusedByName)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.csi");
    w.cmdCSIOeffnen_Click();
    const QString converted = w.convertedText();
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.csi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString big = m_dir.filePath(QStringLiteral("big.csi"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(IniProfile::kMaxFileBytes + 1));
    }
    struct Case {
        QString path;
        QString box;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"), QStringLiteral("\"/dev/zero\" is not a regular file (a device or a pipe)")},
        {pipe, QStringLiteral("\"%1\" is not a regular file (a device or a pipe)").arg(pipe)},
        {big, QStringLiteral("\"%1\" is larger than 16 MB").arg(big)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        forms::ScopedMsgBoxAnswer boxes;
        m_open = c.path;
        w.cmdCSIOeffnen_Click();
        EXPECT_EQ(boxes.texts(), QStringList{c.box});
        EXPECT_EQ(w.convertedText(), converted);
    }
}

// The converted text shows the colours of its XML, each line as the whole text gives it, and a line
// that changes is coloured anew: a "<" typed into a description turns blue, a "Value" typed into
// it red, and the lines around keep theirs.
TEST_F(ConversionDialog, TheTextShowsItsColoursAndALineTypedIntoIsColouredAgain)
{
    frmScript w;
    m_open = m_dir.filePath(QStringLiteral("colours.tsi"));
    QFile file(m_open);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(terminalScriptOf(3));
    file.close();
    w.cmdTSIOeffnen_Click();
    ASSERT_TRUE(filled(w));
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    const QStringList lines = box->toPlainText().split(u'\n');
    ASSERT_GT(lines.size(), 10);
    for (int line = 0; line < lines.size(); ++line) {
        int column = 0;
        for (const app::modHighlight::Run& run : app::modHighlight::highlightRuns(lines[line])) {
            for (int i = 0; i < run.text.size(); ++i, ++column)
                ASSERT_EQ(shownColour(box, line, column), run.colour) << "line " << line << " column " << column;
        }
    }

    const int line = static_cast<int>(lines.indexOf(QStringLiteral("          <Desc></Desc>")));
    ASSERT_GT(line, 0);
    QTextCursor cursor(box->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    QTest::keyClicks(box, QStringLiteral("x<Value"));
    const QString typed = box->document()->findBlockByNumber(line).text();
    ASSERT_EQ(typed, QStringLiteral("          <Desc></Desc>x<Value"));
    EXPECT_EQ(shownColour(box, line, 23), 0) << "x";
    EXPECT_EQ(shownColour(box, line, 24), 1) << "<";
    EXPECT_EQ(shownColour(box, line, 25), 2) << "Value";
    EXPECT_EQ(shownColour(box, line, 29), 2) << "Value";
    EXPECT_EQ(shownColour(box, line, 11), 2) << "Desc stays";
    EXPECT_EQ(shownColour(box, line - 1, 10), 1) << "the line before stays";
    EXPECT_EQ(box->textCursor().position(), cursor.position()) << "the cursor stays where the keys went";
}

// Every change coloured the whole text again (a script of 250 registers held the window 1.2 s at
// each key typed, one of 1,001 registers 4.3 s, and 3 to 6 s when converted). A line is coloured
// as it changes: the conversion grows with the script and stays well under a second at its limit,
// and a key costs a few milliseconds at most, at 250 registers as at 1,000.
TEST_F(ConversionDialog, AKeyCostsTheSameAtAnyLengthAndTheConversionGrowsWithTheScript)
{
    frmScript w;
    w.resize(800, 600);
    w.show();
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    const auto scriptOf = [&](int registers) {
        const QString path = m_dir.filePath(QStringLiteral("r%1.tsi").arg(registers));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(terminalScriptOf(registers));
        return path;
    };
    {
        const test::GrowthBound bound(500 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(250, scriptOf, [&](const QString& path) {
            m_open = path;
            w.cmdTSIOeffnen_Click();
            ASSERT_TRUE(filled(w));
        });
        EXPECT_EQ(w.convertedText().count(QStringLiteral("<Register>")), 1000);
        test::expectLinear(g);
        EXPECT_LT(g.msAt4N, 500 * test::kTimeAllowance) << "a conversion at its limit";
    }
    {
        // Forty keys typed into the middle of the text, after a conversion of n registers.
        const test::Growth g = test::measureGrowth(
            250,
            [&](int registers) {
                m_open = scriptOf(registers);
                w.cmdTSIOeffnen_Click();
                EXPECT_TRUE(filled(w));
                QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
                box->setTextCursor(cursor);
                return registers;
            },
            [&](int) {
                for (int i = 0; i < 40; ++i) {
                    QTest::keyClick(box, i % 2 ? Qt::Key_A : Qt::Key_Less);
                    QCoreApplication::processEvents();
                }
            });
        // The colouring and the layout of a key are its line's.
        EXPECT_LT(g.msAt4N / 40, 20 * test::kTimeAllowance) << "a key at 1,000 registers";
        EXPECT_LT(g.msAt4N, 8 * std::max(g.msAtN, 2.0)) << "a key cost " << g.msAtN / 40 << " ms at 250 registers, "
                                                         << g.msAt4N / 40 << " ms at 1,000";
    }
}

// A script near the file limit held the window for seconds when converted (16 MB: 5.3 s, 1 MB:
// 0.4 s): the file was read, converted, and its text put into the box and coloured in one piece on
// the window's thread. Reading and converting run beside the window, the box is filled and coloured
// in steps with their progress shown: the window answers all along, at n registers as at 4n, the
// work grows with the script, and the box then holds the whole conversion, coloured, and takes keys.
TEST_F(ConversionDialog, ALongScriptIsConvertedAndShownWhileTheWindowAnswers)
{
    frmScript w;
    w.resize(800, 600);
    w.show();
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    auto* progress = w.findChild<QProgressBar*>(QStringLiteral("prgFill"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(progress, nullptr);
    // Registers whose offsets are a kilobyte of the characters the colouring marks.
    const auto scriptOf = [&](int registers) {
        QByteArray bytes("[Initialisierung]\r\n");
        for (int i = 1; i <= registers; ++i)
            bytes += "Init" + QByteArray::number(i) + "=" + QByteArray("=/").repeated(512) + ",1\r\n";
        const QString path = m_dir.filePath(QStringLiteral("long%1.tsi").arg(registers));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    };
    bool progressShown = false;
    const test::GrowthBound bound(2000 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        250, scriptOf,
        [&](const QString& path) {
            test::WindowLateness lateness;
            m_open = path;
            w.cmdTSIOeffnen_Click();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    progressShown = progressShown || progress->isVisible();
                    return !w.filling();
                },
                60000));
            test::expectWindowAnswered(lateness, "while the script was converted and shown");
        },
        1);
    test::expectLinear(g);
    EXPECT_TRUE(progressShown) << "the filling shows how far it is";
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(w.convertedText().count(QStringLiteral("<Register>")), 1000);
    EXPECT_TRUE(box->toPlainText() == shownText(w.convertedText()));
    EXPECT_FALSE(box->isReadOnly());
    // Coloured as the whole text gives it, to its last line.
    const QTextBlock last = box->document()->lastBlock().previous();
    const QList<QTextLayout::FormatRange> formats = last.layout()->formats();
    EXPECT_FALSE(formats.isEmpty()) << last.text().toStdString();
    // Keys go in where the cursor stands, and can be undone; the filling cannot.
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    QTest::keyClicks(box, QStringLiteral("ab"));
    EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("ab") + w.convertedText().left(10)))
        << box->toPlainText().left(40).toStdString();
    box->undo();
    box->undo();
    box->undo();
    EXPECT_TRUE(box->toPlainText() == shownText(w.convertedText()));

    // Another open while the box fills (its choice cancelled here) ends the filling: nothing of the
    // conversion before is put in after it.
    m_open = scriptOf(1000);
    w.cmdTSIOeffnen_Click();
    ASSERT_TRUE(w.filling());
    m_open.clear();
    w.cmdTSIOeffnen_Click();
    EXPECT_FALSE(w.filling());
    QTest::qWait(50);
    EXPECT_EQ(box->toPlainText(), QStringLiteral(" "));
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_FALSE(progress->isVisible());
}

// One register of a large script can carry an offset of megabytes, copied as it stands into one
// line: the filling put that line into the box in one piece, and the box laid it out and coloured it
// whole (a 4 MB offset held the window for minutes, and each key typed into it as long). The box
// shows such a line in lines of a bounded length: the window answers while it fills, at n characters
// as at 4n, a key typed into the line costs what one into a short line does, and the saved file
// keeps the offset whole.
TEST_F(ConversionDialog, AnOffsetOfMegabytesIsShownInLinesOfABoundedLength)
{
    frmScript w;
    w.resize(800, 600);
    w.show();
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    // The characters the colouring marks, as many as the offset holds.
    const auto offsetOf = [](int characters) { return QStringLiteral("=/").repeated(characters / 2); };
    const auto scriptOf = [&](int characters) {
        const QString path = m_dir.filePath(QStringLiteral("line%1.tsi").arg(characters));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Initialisierung]\r\nInit1=" + offsetOf(characters).toLatin1() + ",1\r\n");
        return path;
    };
    const test::GrowthBound bound(2000 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        100000, scriptOf,
        [&](const QString& path) {
            test::WindowLateness lateness;
            m_open = path;
            w.cmdTSIOeffnen_Click();
            ASSERT_TRUE(filled(w));
            test::expectWindowAnswered(lateness, "while a script of one long line was converted and shown");
        },
        1);
    test::expectLinear(g);

    const QString converted = w.convertedText();
    ASSERT_TRUE(converted.contains(QStringLiteral("<Offset>") + offsetOf(400000) + QStringLiteral("</Offset>")));
    EXPECT_TRUE(box->toPlainText() == shownText(converted));
    EXPECT_TRUE(box->toPlainText().remove(u'\n') == QString(converted).remove(QStringLiteral("\r\n"))) << "nothing but breaks added";
    QTextBlock longest = box->document()->firstBlock();
    for (QTextBlock b = box->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b.length() > longest.length())
            longest = b;
    }
    EXPECT_LE(longest.length() - 1, kLongestShownLine);

    // Keys typed into the middle of the offset.
    const QTextBlock middle = box->document()->findBlockByNumber(box->document()->blockCount() / 2);
    ASSERT_GT(middle.length(), kLongestShownLine / 2) << middle.text().left(40).toStdString();
    QTextCursor cursor(middle);
    cursor.setPosition(middle.position() + middle.length() / 2);
    box->setTextCursor(cursor);
    box->setFocus();
    const test::ThreadClock keys;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(box, i % 2 ? Qt::Key_A : Qt::Key_Less);
        QCoreApplication::processEvents();
    }
    // A line of 4,096 characters cost a key 16 ms here, 90 to 170 ms under a sanitizer.
    EXPECT_LT(keys.elapsedMs() / 20, 12 * test::kTimeAllowance) << "a key typed into the long line";

    m_save = m_dir.filePath(QStringLiteral("line.xml"));
    w.cmdTSISpeichern_Click();
    EXPECT_EQ(readFile(m_save), (converted + QStringLiteral("\r\n")).toUtf8()) << "the file keeps the line whole";
}

// A script whose offset is megabytes of digits cost each key typed into the text in proportion to
// the text after the cursor (25 ms at 4 MB, 54 to 64 ms at 15 MB): the box looked for each line's
// text direction, and a line of digits has none, so the search went on through every line after
// it. The text reads from left to right: a key typed before an offset of 4n characters costs what
// one before n characters does, a few milliseconds.
TEST_F(ConversionDialog, AKeyBeforeAnOffsetOfMegabytesOfDigitsCostsWhatItCostsBeforeAnything)
{
    frmScript w;
    w.resize(800, 600);
    w.show();
    auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("richtxtInit"));
    ASSERT_NE(box, nullptr);
    const auto scriptOf = [&](int digits) {
        const QString path = m_dir.filePath(QStringLiteral("digits%1.tsi").arg(digits));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Initialisierung]\r\nInit1=" + QByteArray("1234567890").repeated(digits / 10) + ",1\r\n");
        return path;
    };
    const test::GrowthBound bound(20 * 10 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        1000000,
        [&](int digits) {
            m_open = scriptOf(digits);
            w.cmdTSIOeffnen_Click();
            EXPECT_TRUE(filled(w));
            // The cursor before the offset: all of it, and all after it, follows.
            QTextCursor cursor = box->document()->find(QStringLiteral("<Offset>"));
            EXPECT_FALSE(cursor.isNull());
            box->setTextCursor(cursor);
            box->setFocus();
            return digits;
        },
        [&](int) {
            for (int i = 0; i < 20; ++i) {
                QTest::keyClick(box, i % 2 ? Qt::Key_A : Qt::Key_Less);
                QCoreApplication::processEvents();
            }
        },
        1);
    EXPECT_LT(g.msAt4N / 20, 10 * test::kTimeAllowance) << "a key before 4,000,000 digits";
    EXPECT_LT(g.msAt4N, 2.5 * std::max(g.msAtN, 20.0)) << "a key cost " << g.msAtN / 20 << " ms before 1,000,000 digits, "
                                                        << g.msAt4N / 20 << " ms before 4,000,000";
    EXPECT_EQ(box->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
}

// A save of a conversion of 15 MB held the window 1.0 to 1.6 s: the file was written on the
// window's thread. It is written beside it, whole, while the bar shows the save under way: the
// window answers through a save of n and of 4n characters, and says where the file went.
TEST_F(ConversionDialog, ALargeConversionIsSavedBesideTheWindowAndTheWindowSaysWhere)
{
    frmScript w;
    w.resize(800, 600);
    w.show();
    auto* progress = w.findChild<QProgressBar*>(QStringLiteral("prgFill"));
    auto* state = w.findChild<QLabel*>(QStringLiteral("lblState"));
    ASSERT_TRUE(progress && state);
    for (const int characters : {3500000, 14000000}) {
        SCOPED_TRACE(characters);
        m_open = m_dir.filePath(QStringLiteral("save%1.tsi").arg(characters));
        {
            QFile file(m_open);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Initialisierung]\r\nInit1=" + QByteArray("1234567890").repeated(characters / 10) + ",1\r\n");
        }
        w.cmdTSIOeffnen_Click();
        ASSERT_GT(w.convertedText().size(), characters);
        m_save = m_dir.filePath(QStringLiteral("saved%1.xml").arg(characters));
        bool shown = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || (progress->isVisible() && progress->maximum() == 0); });
        watch.start();
        test::WindowLateness lateness;
        w.cmdTSISpeichern_Click();
        test::expectWindowAnswered(lateness, "while the conversion was saved");
        watch.stop();
        EXPECT_TRUE(shown) << "the bar shows the save under way";
        EXPECT_TRUE(readFile(m_save) == (w.convertedText() + QStringLiteral("\r\n")).toUtf8()) << "the file is whole";
        // The filling goes on where it stood.
        EXPECT_TRUE(filled(w));
        EXPECT_TRUE(state->isVisible());
        EXPECT_TRUE(state->toolTip() == QStringLiteral("Gespeichert: ") + m_save) << state->toolTip().toStdString();
        EXPECT_FALSE(progress->isVisible());
    }
    // What the last save did is said until the next file is opened.
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.tsi");
    w.cmdTSIOeffnen_Click();
    EXPECT_TRUE(state->text().isEmpty());
}

TEST_F(ConversionDialog, ShippedTerminalScriptConvertsToTheShippedXml)
{
    frmScript w;
    m_open = QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.tsi");
    w.cmdTSIOeffnen_Click();
    xml::Document converted;
    ASSERT_TRUE(converted.loadXML(w.convertedText()));
    xml::Document shipped;
    ASSERT_TRUE(shipped.load(QStringLiteral(TVK_SCRIPTS_DIR "/Terminal/DemoQT2752.xml")));
    const auto a = scriptElement(converted).childElements(QStringLiteral("Register"));
    const auto b = scriptElement(shipped).childElements(QStringLiteral("Register"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].childElement(QStringLiteral("Offset")).text(), b[i].childElement(QStringLiteral("Offset")).text());
        EXPECT_EQ(a[i].childElement(QStringLiteral("Value")).text(), b[i].childElement(QStringLiteral("Value")).text());
    }
}

} // namespace tvk::tools::scripts
