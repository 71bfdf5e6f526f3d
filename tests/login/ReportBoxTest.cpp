// The report box: trimming, line ends and backspaces of the texts appended.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "app/core/modLogger.h"
#include "platform/forms/LineBreak.h"

using namespace tvk::app;

namespace {

using tvk::forms::kCrLf;

struct PrepareCase {
    const char* name;
    QString text;
    QString expected;
};

TEST(ReportBox, PrepareTextNormalisesLineEndsAndBackspaces)
{
    const QChar bs(8);
    const PrepareCase cases[] = {
        {"CrLfStays", QStringLiteral("Online") + kCrLf, QStringLiteral("Online") + kCrLf},
        {"LoneLfDisappears", QStringLiteral("A\nB"), QStringLiteral("AB")},
        {"LoneCrBecomesCrLf", QStringLiteral("A\rB"), QStringLiteral("A") + kCrLf + QStringLiteral("B")},
        {"LfCrBecomesCrLf", QStringLiteral("A\n\rB"), QStringLiteral("A") + kCrLf + QStringLiteral("B")},
        {"LeadingBackspaceAlone", bs + QStringLiteral("XY"), QStringLiteral("XY")},
        {"BackspaceTakesPrevious", QStringLiteral("AB") + bs + QStringLiteral("C"), QStringLiteral("AC")},
        {"TwoBackspaces", QStringLiteral("ABC") + bs + bs + QStringLiteral("D"), QStringLiteral("AD")},
        {"MoreBackspacesThanText", QStringLiteral("A") + bs + bs + QStringLiteral("B"), QStringLiteral("B")},
        {"Empty", QString(), QString()},
    };
    for (const PrepareCase& c : cases)
        EXPECT_EQ(modLogger::prepareText(c.text), c.expected) << c.name;
}

TEST(ReportBox, AppendsLinesAtTheEndWhereverTheCaretStood)
{
    QPlainTextEdit box;
    modLogger::fWriteLog(&box, QStringLiteral("Online") + kCrLf);
    QTextCursor c = box.textCursor();
    c.setPosition(0);
    box.setTextCursor(c);   // the user clicked into the box
    modLogger::fWriteLog(&box, QStringLiteral("A\nB") + kCrLf);
    modLogger::fWriteLog(&box, QStringLiteral("A\rB") + kCrLf);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("Online\nAB\nA\nB\n"));
    EXPECT_EQ(box.textCursor().position(), box.toPlainText().size());
}

TEST(ReportBox, LeadingBackspaceLeavesTheEarlierTextAlone)
{
    QPlainTextEdit box;
    modLogger::fWriteLog(&box, QStringLiteral("abc"));
    modLogger::fWriteLog(&box, QChar(8) + QStringLiteral("de"));
    EXPECT_EQ(box.toPlainText(), QStringLiteral("abcde"));
}

TEST(ReportBox, EmptyTextOnlyMovesTheCaretToTheEnd)
{
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("line one\nline two"));
    QTextCursor c = box.textCursor();
    c.setPosition(3);
    box.setTextCursor(c);
    modLogger::fWriteLog(&box, QString());
    EXPECT_EQ(box.toPlainText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(box.textCursor().position(), box.toPlainText().size());
}

TEST(ReportBox, TrimsTheOldestTextAtTheLimit)
{
    struct Case {
        int held;
        int expectedBefore;   // characters of the old text that remain
    } cases[] = {
        {8191, 8191},
        {8192, 8192 - 4096},
        {9000, 9000 - 4096},
    };
    for (const Case& c : cases) {
        QPlainTextEdit box;
        QString old;
        for (int i = 0; i < c.held; ++i)
            old.append(QChar(u'a' + i % 26));
        box.setPlainText(old);
        modLogger::fWriteLog(&box, QStringLiteral("END"));
        const QString text = box.toPlainText();
        EXPECT_EQ(text.size(), c.expectedBefore + 3) << c.held;
        EXPECT_TRUE(text.endsWith(old.right(c.expectedBefore) + QStringLiteral("END"))) << c.held;
    }
}

TEST(ReportBox, LineBreaksCountAsCrLf)
{
    // 4096 lines "abc" CR LF are 5 characters each: 20480 in all. The first 4096 characters are
    // 819 whole lines and "a" of the next one.
    QString old;
    for (int i = 0; i < 4096; ++i)
        old += QStringLiteral("abc\n");
    EXPECT_EQ(modLogger::reportLength(old), 20480);
    EXPECT_EQ(modLogger::trimPosition(old), 819 * 4 + 1);
    // A cut between CR and LF takes the whole break: "abc" CR is the 4096th character.
    QString lines = QString(4092, QLatin1Char('x')) + QStringLiteral("abc\nrest");
    EXPECT_EQ(modLogger::trimPosition(lines), 4096);
    EXPECT_EQ(lines.mid(modLogger::trimPosition(lines)), QStringLiteral("rest"));

    QPlainTextEdit box;
    // 4096 lines of one character: 1 + 2 each but the last, 12286 counted, though only 8191 shown.
    box.setPlainText(QString(QStringLiteral("a\n")).repeated(4095) + QStringLiteral("a"));
    modLogger::fWriteLog(&box, QStringLiteral("END"));
    // 4096 counted characters are 1365 lines and the "a" of the next one.
    EXPECT_EQ(box.toPlainText().size(), 8191 - (1365 * 2 + 1) + 3);
}

TEST(ReportBox, AVeryLongTextIsCutOncePerCall)
{
    QPlainTextEdit box;
    modLogger::fWriteLog(&box, QString(20000, QLatin1Char('x')));
    modLogger::fWriteLog(&box, QStringLiteral("next"));
    EXPECT_EQ(box.toPlainText().size(), 20000 - 4096 + 4);
    for (int i = 0; i < 3; ++i)
        modLogger::fWriteLog(&box, QString());
    // 15908, 11812, 7716: below the limit after two of them, and the third cuts nothing.
    EXPECT_EQ(box.toPlainText().size(), 20000 + 4 - 3 * 4096);
    EXPECT_LT(box.toPlainText().size(), modLogger::kTrimLimit);
    EXPECT_TRUE(box.toPlainText().endsWith(QStringLiteral("xnext")));
}

TEST(ReportBox, NoBoxWritesNothing)
{
    modLogger::fWriteLog(nullptr, QStringLiteral("lost") + kCrLf);   // must not crash
    SUCCEED();
}

} // namespace
