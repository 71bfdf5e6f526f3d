// The script box's description (the coupler and the terminal script dialogs share it): a description
// of one long word is laid out in time that grows with the word, shown whole.
#include <functional>

#include <QPlainTextEdit>

#include "ScriptFixture.h"
#include "app/tools/scripts/frmScriptInitCoupler.h"
#include "app/tools/scripts/frmScriptInitTerm.h"
#include "platform/forms/LongWords.h"
#include "support/Growth.h"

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
    const struct {
        const char* dialog;
        std::function<tools::scripts::ScriptDialogBase*()> open;
    } dialogs[] = {
        {"coupler", [this] { return open<tools::scripts::frmScriptInitCoupler>(std::nullopt); }},
        {"terminal", [this] { return open<tools::scripts::frmScriptInitTerm>(std::nullopt); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.dialog);
        tools::scripts::ScriptDialogBase* w = d.open();
        w->show();
        auto* box = control<QPlainTextEdit>(QStringLiteral("txtDesc"));
        ASSERT_NE(box, nullptr);
        const test::GrowthBound bound(500 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(
            31250,
            [&](int n) { return scriptWithDescription(QString(n, u'x'), QStringLiteral("word%1.xml").arg(n)); },
            [&](const QString& path) {
                m_paths.push_back(path);
                w->cmdBrowse_Click();
                ASSERT_FALSE(box->grab().isNull());   // laid out and drawn
            });
        test::expectLinear(g);
        EXPECT_LT(g.msAt4N, 500 * test::kTimeAllowance) << "a word of 125,000 characters";
        EXPECT_EQ(box->toPlainText(), QString(125000, u'x')) << "the word is shown whole";
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAnywhere);

        m_paths.push_back(scriptWithDescription(QStringLiteral("Sets the coupler's tables"), QStringLiteral("words.xml")));
        w->cmdBrowse_Click();
        EXPECT_EQ(box->toPlainText(), QStringLiteral("Sets the coupler's tables"));
        EXPECT_EQ(box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere) << "words stay whole at line ends";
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::holdsLongWord(c.text), c.longWord) << c.what;
}

} // namespace tvk::test
