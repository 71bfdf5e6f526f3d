// The controller's DIP-switch calculator as sequences of entries, clicks and options: which
// switches read on, what the entry holds and which messages come up.
#include <gtest/gtest.h>
#include <QStringList>

#include "views/term/ethernet/DipSwitches.h"

namespace tvk::test {

using namespace tvk::term::ethernet;
using Option = ControllerDip::Option;

class ControllerDipTest : public testing::Test {
protected:
    ControllerDip dip{[this](const QString& text, const QString& title) {
        EXPECT_EQ(text, QStringLiteral("Bitte Zahlen zwischen 0 und 255 eingeben!"));
        titles << title;
    }};
    QStringList titles;

    // The switches 1..10 that read on, e.g. "1 3".
    QString on() const
    {
        QStringList list;
        for (int k = 1; k <= 10; ++k) {
            if (dip.pictures().isOn(k))
                list << QString::number(k);
        }
        return list.join(u' ');
    }
    // A click where the user sees switch k: on whichever picture is in front.
    void clickSwitch(int k) { dip.click(dip.pictures().front(k)); }
};

TEST_F(ControllerDipTest, EntryDrawsTheLastByteAndRefusesOtherTexts)
{
    struct Case {
        const char* text;
        const char* on;
        int messages;
    };
    const Case cases[] = {
        {"5", "1 3", 0}, {"255", "1 2 3 4 5 6 7 8", 0}, {"0", "", 0}, {"3.7", "3", 0},
        {"2.5", "2", 0}, {"300", "", 1}, {"abc", "", 1}, {"-", "", 1}, {"", "", 0}, {" 12 ", "3 4", 0},
        {"99999999999", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dip.setText(QStringLiteral("x"));   // a change for each case
        titles.clear();
        dip.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(on(), QLatin1String(c.on));
        EXPECT_EQ(titles.size(), c.messages);
        if (c.messages)
            EXPECT_EQ(titles.front(), QStringLiteral("IP settings"));
    }
}

TEST_F(ControllerDipTest, ClicksAddAndTakeTheWeights)
{
    dip.setText(QStringLiteral("200"));
    EXPECT_EQ(on(), QStringLiteral("4 7 8"));
    clickSwitch(8);
    EXPECT_EQ(dip.text(), QStringLiteral("72"));
    clickSwitch(1);
    EXPECT_EQ(dip.text(), QStringLiteral("73"));
    EXPECT_EQ(on(), QStringLiteral("1 4 7"));

    // An empty entry: no switch reacts, 9 and 10 included.
    dip.setText(QString());
    clickSwitch(3);
    clickSwitch(9);
    EXPECT_EQ(dip.text(), QString());
    EXPECT_EQ(dip.option(), Option::None);
    EXPECT_TRUE(titles.isEmpty());

    // Letters: a click shows the message again and changes nothing.
    dip.setText(QStringLiteral("ab"));
    titles.clear();
    clickSwitch(2);
    EXPECT_EQ(titles, QStringList{QStringLiteral("IP settings")});
    EXPECT_EQ(dip.text(), QStringLiteral("ab"));
}

TEST_F(ControllerDipTest, ModesRememberTheLastByte)
{
    dip.setText(QStringLiteral("12"));
    dip.select(Option::BootP);
    EXPECT_EQ(dip.saved(), 12);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_FALSE(dip.entryEnabled());
    EXPECT_EQ(on(), QStringLiteral("9"));
    // Disabled address switches take no click.
    clickSwitch(1);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));

    // Back by a click on switch 9.
    clickSwitch(9);
    EXPECT_EQ(dip.option(), Option::SpecIp);
    EXPECT_EQ(dip.text(), QStringLiteral("12"));
    EXPECT_TRUE(dip.entryEnabled());
    EXPECT_EQ(on(), QStringLiteral("3 4"));

    // "0" is never remembered.
    dip.setText(QStringLiteral("0"));
    dip.select(Option::Dhcp);
    EXPECT_EQ(on(), QStringLiteral("10"));
    // DHCP while BootP is shown: switch 9 off and 10 on in one step.
    dip.select(Option::BootP);
    EXPECT_EQ(on(), QStringLiteral("9"));
    dip.select(Option::SpecIp);
    EXPECT_EQ(dip.text(), QStringLiteral("12"));
}

TEST_F(ControllerDipTest, ARememberedNumberOutOfRangeGivesBothMessages)
{
    dip.setText(QStringLiteral("300"));
    dip.select(Option::BootP);
    titles.clear();
    dip.select(Option::SpecIp);
    EXPECT_EQ(dip.text(), QStringLiteral("300"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("IP settings"), QStringLiteral("IP-Address Einstellung")}));
    EXPECT_EQ(on(), QString());

    // BootP while the entry holds letters keeps the remembered number.
    dip.setText(QStringLiteral("xy"));
    dip.select(Option::BootP);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_EQ(on(), QStringLiteral("9"));
    EXPECT_EQ(dip.saved(), 300);
}

} // namespace tvk::test
