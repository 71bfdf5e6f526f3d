// The script box's description (the coupler and the terminal script dialogs share it): a description
// of one long word is laid out in time that grows with the word, shown whole.
#include <algorithm>
#include <functional>

#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "platform/forms/LongWords.h"
#include "support/Growth.h"
#include "support/WindowLateness.h"

namespace tvk::test {

namespace {

class ScriptDescription : public ScriptTest {
protected:
    QString scriptWithDescription(const QString& description, const QString& name)
    {
        return scriptFile(QStringLiteral("<Script><Desc>") + description + QStringLiteral("</Desc></Script>"), name);
    }
};

} // namespace

// A script whose description was one word of 125,000 characters held the window 6 s, one of 62,500
// 1.2 s: the box looked for a word boundary through the rest of the word at every line. The word is
// broken anywhere: choosing and showing the script grows with the word. A description of words
// keeps its lines broken between them.
TEST_F(ScriptDescription, ADescriptionOfOneLongWordIsShownInTimeThatGrowsWithIt)
{
    demoStation();
    const std::vector<Dialog> dialogs = bothDialogs();
    // One word, and one of pieces joined by no-break spaces (a line may not break there either: it
    // held the window 2.4 s at 125,000 characters).
    const struct {
        const char* what;
        std::function<QString(int)> word;
    } words[] = {
        {"one word", [](int n) { return QString(n, u'x'); }},
        {"pieces joined by no-break spaces", [](int n) { return QStringLiteral("x\u00A0").repeated(n / 2); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        tools::scripts::ScriptDialogBase* w = d.open();
        w->show();
        auto* box = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
        ASSERT_NE(box, nullptr);
        for (const auto& word : words) {
            SCOPED_TRACE(word.what);
            const test::GrowthBound bound(500 * test::kTimeAllowance);
            const test::Growth g = test::measureGrowth(
                31250,
                [&](int n) { return scriptWithDescription(word.word(n), QStringLiteral("word%1%2.xml").arg(n).arg(word.what[0] == 'o')); },
                [&](const QString& path) {
                    m_paths.push_back(path);
                    choose(w);
                    ASSERT_FALSE(box->grab().isNull());   // laid out and drawn
                });
            test::expectLinear(g);
            EXPECT_LT(g.msAt4N, 500 * test::kTimeAllowance) << "a word of 125,000 characters";
            EXPECT_EQ(box->document()->toRawText(), word.word(125000)) << "the word is shown whole";
            EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAnywhere);
        }

        m_paths.push_back(scriptWithDescription(QStringLiteral("Sets the coupler's tables"), QStringLiteral("words.xml")));
        choose(w);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Sets the coupler's tables"));
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere) << "words stay whole at line ends";
    }
}

// A script chosen after one whose description was a long word held the window while the box, set
// to break at word boundaries for the new description, laid out the old word once more that way
// (250,000 characters, then the shipped coupler script: 5.5 s; 500,000: 12 to 17 s). The old word
// goes first: the choice after it grows with nothing but its own description, at n as at 4n, and
// the window answers through it.
TEST_F(ScriptDescription, AScriptChosenAfterALongWordIsShownInTimeThatDoesNotGrowWithTheWord)
{
    demoStation();
    const std::vector<Dialog> dialogs = bothDialogs();
    const QString shipped = QStringLiteral(TVK_SCRIPTS_DIR "/Coupler/DemoHV3880.xml");
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        tools::scripts::ScriptDialogBase* w = d.open();
        w->show();
        auto* box = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
        ASSERT_NE(box, nullptr);
        double worstLateMs = 0;
        const test::GrowthBound bound(300 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(
            62500,
            [&](int n) {
                // The long word is chosen and shown first; what is measured is the choice after it.
                m_paths.push_back(scriptWithDescription(QString(n, u'x'), QStringLiteral("word%1.xml").arg(n)));
                choose(w);
                EXPECT_FALSE(box->grab().isNull());
                m_paths.push_back(shipped);
                return n;
            },
            [&](int) {
                test::WindowLateness lateness;
                choose(w);
                EXPECT_FALSE(box->grab().isNull());
                lateness.stop();
                worstLateMs = std::max(worstLateMs, double(lateness.worstMs()));
            });
        EXPECT_LT(g.msAt4N, 300 * test::kTimeAllowance) << "the shipped script after a word of 250,000 characters";
        EXPECT_LT(g.msAt4N, 4 * std::max(g.msAtN, 20.0)) << g.msAtN << " ms after 62,500 characters, " << g.msAt4N
                                                          << " ms after 250,000";
        EXPECT_LT(worstLateMs, test::WindowLateness::allowedMs());
        EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("Coupler-script-initialisation for the demo station")));
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

// A description of megabytes was laid out whole on the window's thread: one word of 8 MB held the
// window 4.5 s, 8 MB of lines 1.2 s (32 MB: 19 and 5 s). The box shows a description as far as
// kShownDescription and says, in the interface's language, how much more the script holds: the
// window answers while a script of 2 and of 8 MB of description is chosen, in both dialogs.
TEST_F(ScriptDescription, ADescriptionOfMegabytesIsShownAsFarAsTheBoxTakesItAndSaysSo)
{
    demoStation();
    using tools::scripts::ScriptDialogBase;
    const struct {
        const char* what;
        std::function<QString(int)> description;
    } descriptions[] = {
        {"one word", [](int n) { return QString(n, u'x'); }},
        {"lines", [](int n) { return QStringLiteral("A line of the script's description\n").repeated(n / 35); }},
    };
    const struct {
        int32_t language;
        QString more;
    } languages[] = {
        {7, QStringLiteral("\n… (die Beschreibung geht um %1 Zeichen weiter, die hier nicht gezeigt werden)")},
        {9, QStringLiteral("\n… (the description goes on for %1 more characters, not shown here)")},
    };
    for (const auto& l : languages) {
        LanguageHelper().SetThreadLanguage(l.language, 1);
        const std::function<ScriptDialogBase*()> dialogs[] = {
            [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); },
            [this] { return open<tools::scripts::frmScriptInitTerm>(std::nullopt); },
        };
        for (const auto& openDialog : dialogs) {
            ScriptDialogBase* w = openDialog();
            SCOPED_TRACE(w->windowTitle().toStdString());
            w->show();
            auto* box = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
            ASSERT_NE(box, nullptr);
            for (const auto& d : descriptions) {
                for (const int megabytes : {2, 8}) {
                    SCOPED_TRACE(std::string(d.what) + ", " + std::to_string(megabytes) + " MB");
                    const QString description = d.description(megabytes * 1024 * 1024);
                    m_paths.push_back(scriptWithDescription(description, QStringLiteral("big%1.xml").arg(megabytes)));
                    test::WindowLateness lateness;
                    choose(w);
                    ASSERT_FALSE(box->grab().isNull());
                    test::expectWindowAnswered(lateness, "while a description of megabytes was shown");
                    const QString shown = box->toPlainText();
                    const qsizetype kept = ScriptDialogBase::kShownDescription;
                    const QString more = l.more.arg(QLocale(l.language == 9 ? QLocale::English : QLocale::German)
                                                        .toString(description.size() - kept));
                    EXPECT_TRUE(shown == description.left(kept) + more) << shown.right(120).toStdString();
                }
            }
            // A description of kShownDescription characters is shown whole.
            const QString whole(ScriptDialogBase::kShownDescription, u'w');
            m_paths.push_back(scriptWithDescription(whole, QStringLiteral("whole.xml")));
            choose(w);
            EXPECT_TRUE(box->toPlainText() == whole);
        }
    }
}

// A run's log quotes the script's own texts: a value of 4 MB refused, or a register's description
// of 4 MB written, held the window 6 to 7.5 s while the log box laid the line out (and again each
// time it trimmed it). A line longer than kLongestLogLine keeps its start and its end: the window
// answers, the line still names the entry and says what became of it, and the run is what it was.
// The texts here are of 512 KB (a line of them held the window over half a second): the check of the
// script before the run reads each value whole on the window's thread, which a sanitizer makes
// several times slower.
TEST_F(ScriptDescription, ALogLineOfMegabytesKeepsItsStartAndItsEnd)
{
    demoStation();
    using tools::scripts::ScriptDialogBase;
    const QString big(512 * 1024, u'7');
    const struct {
        const char* what;
        std::function<ScriptDialogBase*()> open;
        QString script;
        bool ran;
        QString lineStart;   // the line of the entry begins so
        QString lineEnd;     // and ends so
    } cases[] = {
        {"a coupler value refused", [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); },
         QStringLiteral("<Script><Table><Nummer>100</Nummer><Register><Offset>0</Offset><Value>x%1</Value></Register></Table></Script>").arg(big),
         false, QStringLiteral("Tabelle 100, Register 000: \"x7777"), QStringLiteral("7777\" ist keine Zahl; erwartet wird eine Zahl zwischen 0x0000 und 0xFFFF")},
        {"a coupler register's description", [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); },
         QStringLiteral("<Script><Table><Nummer>100</Nummer><Register><Offset>0</Offset><Value>1</Value><Desc>%1</Desc></Register></Table></Script>").arg(big),
         true, QStringLiteral("Register: 000\tDatum : 0001 (00001)\tVerify : OK\t7777"), QStringLiteral("7777")},
        {"a terminal register's description", [this] { return open<tools::scripts::frmScriptInitTerm>(std::nullopt); },
         QStringLiteral("<Script><Register><Offset>35</Offset><Value>1000</Value><Desc>%1</Desc></Register></Script>").arg(big),
         true, QStringLiteral("Register: 035\tDatum : 03E8 (01000)\tVerify : OK\t7777"), QStringLiteral("7777")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptDialogBase* w = c.open();
        w->show();
        m_paths.push_back(scriptFile(c.script, QStringLiteral("long.xml")));
        choose(w);
        ASSERT_TRUE(w->scriptNode());
        test::WindowLateness lateness;
        const bool ran = start(w);
        ASSERT_FALSE(w->grab().isNull());
        test::expectWindowAnswered(lateness, "while a run logged a line of megabytes");
        EXPECT_EQ(ran, c.ran) << w->logText().left(300).toStdString();
        const QStringList lines = w->logText().split(u'\n');
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(c.lineStart); });
        ASSERT_NE(line, lines.end()) << w->logText().left(300).toStdString();
        EXPECT_EQ(line->size(), ScriptDialogBase::kLongestLogLine + 3);
        EXPECT_TRUE(line->contains(QStringLiteral("7777 … 7777")));
        EXPECT_TRUE(line->endsWith(c.lineEnd)) << line->right(120).toStdString();
        for (const QString& l : lines)
            EXPECT_LE(l.size(), ScriptDialogBase::kLongestLogLine + 3);
    }
}

// The English dialogs showed the description in a disabled box, grey and not to be scrolled past
// its first lines: in either language it is read-only and scrolls to its end.
TEST_F(ScriptDescription, TheDescriptionScrollsInEitherLanguage)
{
    demoStation();
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Line %1 of the description").arg(i);
    for (const int32_t language : {7, 9}) {
        LanguageHelper().SetThreadLanguage(language, 1);
        const std::function<tools::scripts::ScriptDialogBase*()> dialogs[] = {
            [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); },
            [this] { return open<tools::scripts::frmScriptInitTerm>(std::nullopt); },
        };
        for (const auto& openDialog : dialogs) {
            tools::scripts::ScriptDialogBase* w = openDialog();
            SCOPED_TRACE(w->windowTitle().toStdString());
            w->show();
            m_paths.push_back(scriptWithDescription(lines.join(u'\n'), QStringLiteral("lines%1.xml").arg(language)));
            choose(w);
            auto* box = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isEnabled());
            EXPECT_TRUE(box->isReadOnly());
            QScrollBar* bar = box->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_End);
            EXPECT_EQ(bar->value(), bar->maximum()) << "scrolled to its last line";
            EXPECT_TRUE(box->toPlainText().endsWith(QStringLiteral("Line 30 of the description")));
        }
    }
}

// Runs without white space longer than a line is looked through: the threshold counts every
// character of the run, and white space of any kind ends it.
TEST(LongWords, ARunLongerThanTheThresholdIsALongWord)
{
    const qsizetype n = forms::kLongWord;
    const struct {
        const char* what;
        QString text;
        bool longWord;
    } cases[] = {
        {"empty", QString(), false},
        {"a run at the threshold", QString(n, u'a'), false},
        {"a run past it", QString(n + 1, u'a'), true},
        {"runs at it between blanks", QString(n, u'a') + u' ' + QString(n, u'b'), false},
        {"a tab and a line break end a run", QString(n, u'a') + u'\t' + QString(n, u'b') + u'\n' + QString(n, u'c'), false},
        {"a long run after short ones", QStringLiteral("a b ") + QString(n + 1, u'c'), true},
        // A line may not break at a no-break space: the pieces it joins are one run.
        {"pieces joined by no-break spaces", QStringLiteral("ab\u00A0").repeated(n), true},
        {"... by narrow and figure ones", QStringLiteral("ab\u202F").repeated(n / 2) + QStringLiteral("ab\u2007").repeated(n / 2), true},
        {"... and by word joiners", QStringLiteral("ab\u2060").repeated(n), true},
        {"short pieces between them and blanks", QStringLiteral("a\u00A0b ").repeated(n), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::holdsLongWord(c.text), c.longWord) << c.what;
}

// A box that held a long word, given words to show, switched to breaking at word boundaries with the
// long word still in it, and laid the word out again so: a cost of the square of the word. Words
// after a long word cost what they cost after anything else, at n as at 4n.
TEST(LongWords, WordsAfterALongWordCostWhatTheyCostAfterAnything)
{
    QPlainTextEdit box;
    box.resize(400, 120);
    box.show();
    const test::GrowthBound bound(300 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        62500,
        [&](int n) {
            forms::setWrappedPlainText(&box, QString(n, u'x'));
            EXPECT_FALSE(box.grab().isNull());
            return n;
        },
        [&](int) {
            forms::setWrappedPlainText(&box, QStringLiteral("a few words to show"));
            EXPECT_FALSE(box.grab().isNull());
        });
    EXPECT_LT(g.msAt4N, 4 * std::max(g.msAtN, 20.0)) << g.msAtN << " ms after 62,500 characters, " << g.msAt4N
                                                      << " ms after 250,000";
    EXPECT_EQ(box.toPlainText(), QStringLiteral("a few words to show"));
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace tvk::test
