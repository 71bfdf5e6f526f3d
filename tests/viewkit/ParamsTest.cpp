// The parameter text, the string table and the language captions.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "viewkit/Captions.h"
#include "viewkit/Params.h"
#include "viewkit/ReportLine.h"
#include "viewkit/StringTable.h"
#include "viewkit/ViewBase.h"

using namespace tvk;

// Compares whole strings, so the order of the elements and the XML declaration are part of what is
// fixed here. CompanyId and DisplayMode are not set at first and show their default 0.
TEST(Params, BuildsTheThreeForms)
{
    // English, online monitoring off, a terminal view for the third channel.
    Params p;
    p.LanguageId = 9;
    p.UserData = QStringLiteral("2");
    EXPECT_EQ(p.fullText(), QStringLiteral("<?xml version=\"1.0\" ?><Params><CompanyId>0</CompanyId><LanguageId>9</LanguageId>"
                                           "<UserData>2</UserData><DisplayMode>0</DisplayMode></Params>"));
    p.DisplayMode = 1;
    p.LanguageId = 7;
    // An empty UserData is still written, as a start and an end tag, so a reader finds the element
    // and can tell it from a missing one.
    p.UserData.clear();
    EXPECT_EQ(p.fullText(), QStringLiteral("<?xml version=\"1.0\" ?><Params><CompanyId>0</CompanyId><LanguageId>7</LanguageId>"
                                           "<UserData></UserData><DisplayMode>1</DisplayMode></Params>"));
    p.UserData = QStringLiteral("7");   // the short form always carries UserData 0
    EXPECT_EQ(p.shortText(), QStringLiteral("<?xml version=\"1.0\" ?><Params><CompanyId>0</CompanyId><LanguageId>7</LanguageId>"
                                            "<UserData>0</UserData></Params>"));
    // Static and without a declaration: this form carries the display mode alone and needs no
    // Params object.
    EXPECT_EQ(Params::graphicsText(2), QStringLiteral("<Params><DisplayMode>2</DisplayMode></Params>"));
}

TEST(Params, ReadsWhatItBuilds)
{
    Params p;
    p.LanguageId = 9;
    p.UserData = QStringLiteral("2");
    Params::Reading r = Params::parse(p.fullText());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.params.CompanyId, 0);
    EXPECT_EQ(r.params.LanguageId, 9);
    EXPECT_EQ(r.params.UserData, QStringLiteral("2"));
    EXPECT_EQ(r.params.DisplayMode, 0);
    // The flags tell an element that was present from a default. CompanyId 0 and DisplayMode 0
    // look the same either way, so the values alone would not show it.
    EXPECT_TRUE(r.hasCompanyId && r.hasLanguageId && r.hasUserData && r.hasDisplayMode);

    r = Params::parse(p.shortText());
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.hasDisplayMode);
    // p still holds "2"; the short form replaces it with 0, and that is what is read back.
    EXPECT_EQ(r.params.UserData, QStringLiteral("0"));

    r = Params::parse(Params::graphicsText(1));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.params.DisplayMode, 1);
    EXPECT_FALSE(r.hasLanguageId);
    // The element is missing, so the default 7 stays in place while ok is still true: an absent
    // element is no error.
    EXPECT_EQ(r.params.LanguageId, 7);

    // A record's text with markup characters survives the round trip.
    p.UserData = QStringLiteral("a<b>&c");
    r = Params::parse(p.fullText());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.params.UserData, QStringLiteral("a<b>&c"));
}

// A control character in UserData once made the whole text malformed, so the view fell back to
// the defaults; every text the record may hold comes back exactly.
TEST(Params, AnyUserDataReadsBackExactly)
{
    // Each text is one that plain XML would lose or refuse: control characters and U+FFFE are not
    // allowed in XML 1.0, a parser turns CR LF into LF, text of blanks alone may be dropped, and
    // "]]>" may not stand unescaped in content. fullText() and parse() have to agree on a way to
    // carry them.
    const QString texts[] = {
        QStringLiteral("a\u0001b\u001fc"),
        QStringLiteral("line\r\nnext\rlast\n"),
        QStringLiteral(" "),
        QStringLiteral("\t\n \r"),
        QStringLiteral("  padded\t"),
        QStringLiteral("\uFFFE\uFFFF"),
        QStringLiteral("\uFEFFmark"),
        QStringLiteral("]]> &amp; <!-- -->"),
        QStringLiteral("\u0085\u00a0\u2028 \U0001F600"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        Params p;
        // None of these three is a default (0, 7 and 0), so a reading that fell back to the
        // defaults would be noticed even if UserData happened to match.
        p.CompanyId = 3;
        p.LanguageId = 9;
        p.DisplayMode = 1;
        p.UserData = text;
        const Params::Reading r = Params::parse(p.fullText());
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.params.UserData, text);
        EXPECT_EQ(r.params.CompanyId, 3);
        EXPECT_EQ(r.params.LanguageId, 9);
        EXPECT_EQ(r.params.DisplayMode, 1);
    }
}

TEST(Params, MalformedTextGivesTheDefaultsAndSaysWhy)
{
    struct Case {
        QVariant text;
        int32_t language;
    };
    // All five must set ok to false with a reason. In the last one the XML is fine but "neun" is
    // no number, so just that element falls back to 7.
    const Case cases[] = {
        {QStringLiteral("<Params><LanguageId>9</LanguageId>"), 7},              // not well-formed
        {QStringLiteral("FIRMWARE_UPDATE"), 7},                                  // a keyword
        {QVariant::fromValue<short>(0), 7},                                      // a number
        {QStringLiteral("<Other><LanguageId>9</LanguageId></Other>"), 7},        // another root
        {QStringLiteral("<Params><LanguageId>neun</LanguageId><UserData>3</UserData></Params>"), 7},
    };
    for (const Case& c : cases) {
        const Params::Reading r = Params::parse(c.text);
        EXPECT_FALSE(r.ok) << c.text.toString().toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.params.LanguageId, c.language);
        EXPECT_EQ(r.params.CompanyId, 0);
        EXPECT_EQ(r.params.DisplayMode, 0);
    }
    // Good elements beside a bad one are still read.
    EXPECT_EQ(Params::parse(cases[4].text).params.UserData, QStringLiteral("3"));
}

namespace {
// Makes the inherited readParams() reachable through RefreshData, the way a real view uses it, and
// keeps the result for the test to inspect.
class ParamsView : public ViewBase {
public:
    QVariant RefreshData(xml::Node&, DevComPtr&, QVariant& UserData) override
    {
        read = readParams(UserData);
        return {};
    }
    Params read;
};
} // namespace

TEST(Params, ViewReportsAMalformedText)
{
    ScopedReportCapture capture;
    ParamsView view;
    xml::Node node;
    DevComPtr dev;
    // A named variable is needed because RefreshData takes UserData by non-const reference.
    QVariant good = Params{}.fullText();
    view.RefreshData(node, dev, good);
    // Shows that good text reports nothing, so the single line counted below can only come from
    // the malformed one.
    EXPECT_TRUE(capture.lines().isEmpty());
    QVariant bad = QStringLiteral("<Params>");
    view.RefreshData(node, dev, bad);
    ASSERT_EQ(capture.lines().size(), 1);
    // The view carries on with the default language after reporting; the bad text does not stop
    // it.
    EXPECT_EQ(view.read.LanguageId, 7);
}

TEST(StringTable, LoadsEntriesAndKeepsTrailingBlanks)
{
    StringTable t;
    QString error;
    EXPECT_FALSE(t.loadText(QStringLiteral("# common\n104\t&Cancel\r\n107\tResult: \n\nnot an entry\n109\t&Apply\n"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line 5")));
    // The line ended in CR LF: the CR must go, while the blank at the end of entry 107 has to
    // stay, so the line cannot simply be trimmed.
    EXPECT_EQ(t.text(104), QStringLiteral("&Cancel"));
    EXPECT_EQ(t.text(107), QStringLiteral("Result: "));
    EXPECT_EQ(t.text(109), QStringLiteral("&Apply"));   // lines after a bad one are kept
    // A missing id gives an empty optional, which keeps it apart from an entry with empty text.
    EXPECT_FALSE(t.text(110).has_value());

    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("111\tType:\n");
    // Closing writes out the buffered text before loadFile opens the file by name. The file itself
    // remains until f is destroyed.
    f.close();
    StringTable fromFile;
    EXPECT_TRUE(fromFile.loadFile(f.fileName()));
    EXPECT_EQ(fromFile.text(111), QStringLiteral("Type:"));
    EXPECT_FALSE(fromFile.loadFile(QStringLiteral("/nonexistent/strings.txt"), &error));
}

TEST(Captions, EnglishOnlyForLanguageNineAndMissingPiecesSkipped)
{
    const StringTable table{{104, QStringLiteral("&Cancel")}, {109, QStringLiteral("&Apply")},
                            {110, QStringLiteral("Pos:")}, {2870, QStringLiteral("Take settings for all channels of this terminal")}};
    // Each call builds a fresh tree with German captions, so the two languages do not affect each
    // other. The labels sit one level deeper to show that the search goes below direct children.
    // The caller owns the root, and the root owns the rest.
    auto build = [] {
        auto* root = new QWidget;
        auto* apply = new QPushButton(QStringLiteral("&Übernehmen"), root);
        apply->setObjectName(QStringLiteral("cmdApply"));
        auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), root);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        auto* inner = new QWidget(root);
        auto* pos = new QLabel(QStringLiteral("Pos.:"), inner);
        pos->setObjectName(QStringLiteral("lblPos"));
        auto* type = new QLabel(QStringLiteral("Typ:"), inner);   // id 111 is not in the table
        type->setObjectName(QStringLiteral("lblType"));
        return root;
    };
    std::unique_ptr<QWidget> german(build());
    // The result is the number of captions changed; for language 7 nothing is touched.
    EXPECT_EQ(applyEnglishCaptions(german.get(), 7, table, commonCaptions()), 0);
    EXPECT_EQ(german->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("&Abbrechen"));

    std::unique_ptr<QWidget> english(build());
    // Three are set: cmdApply, cmdCancel and lblPos. lblType exists but its id has no text, so it
    // is not counted and keeps "Typ:" rather than becoming empty.
    EXPECT_EQ(applyEnglishCaptions(english.get(), 9, table, commonCaptions()), 3);
    EXPECT_EQ(english->findChild<QPushButton*>(QStringLiteral("cmdApply"))->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(english->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(english->findChild<QLabel*>(QStringLiteral("lblPos"))->text(), QStringLiteral("Pos:"));
    EXPECT_EQ(english->findChild<QLabel*>(QStringLiteral("lblType"))->text(), QStringLiteral("Typ:"));

    EXPECT_EQ(lang::descName(9), QStringLiteral("Desc1033"));
    EXPECT_EQ(lang::descName(7), QStringLiteral("Desc1031"));
    EXPECT_EQ(lang::pick(9, QStringLiteral("Dienste"), QStringLiteral("Services")), QStringLiteral("Services"));
    // Only 9 selects the second text; another number such as 8 falls back to the first, the German
    // one.
    EXPECT_EQ(lang::pick(8, QStringLiteral("Dienste"), QStringLiteral("Services")), QStringLiteral("Dienste"));
}
