// The controller's DIP-switch calculator as sequences of entries, clicks and options: which
// switches read on, what the entry holds and which messages come up.
#include <gtest/gtest.h>
#include <QStringList>

#include "views/term/ethernet/DipSwitches.h"

namespace tvk::test {

using namespace tvk::term::ethernet;
using Option = ControllerDip::Option;

namespace {

// The switches 1..10 that read on, e.g. "1 3".
QString dipSwitchesOn(const SwitchPictures& pictures)
{
    QStringList list;
    for (int k = 1; k <= 10; ++k) {
        if (pictures.isOn(k))
            list << QString::number(k);
    }
    return list.join(u' ');
}

} // namespace

class ControllerDipTest : public testing::Test {
protected:
    ControllerDip dip{[this](const QString& text, const QString& title) {
        EXPECT_EQ(text, QStringLiteral("Bitte Zahlen zwischen 0 und 255 eingeben!"));
        titles << title;
    }};
    QStringList titles;

    QString on() const { return dipSwitchesOn(dip.pictures()); }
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
        {"5", "1 3", 0}, {"255", "1 2 3 4 5 6 7 8", 0}, {"0", "", 0}, {"3.7", "", 1}, {"12.7", "", 1},
        {"2.5", "", 1}, {"1e2", "", 1}, {"300", "", 1}, {"abc", "", 1}, {"-", "", 1}, {"", "", 0}, {" 12 ", "3 4", 0},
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

namespace tvk::test {

using namespace tvk::term::ethernet;

// The coupler's frame: the six mode options and the clicks on switches 9 and 10 of the model
// "9853" and of the others.
class CouplerDipTest : public testing::Test {
protected:
    using Option = CouplerDip::Option;
    CouplerDip dip{[this](const QString&, const QString& title) { titles << title; }};
    QStringList titles;
    QString on() const { return dipSwitchesOn(dip.pictures()); }
    void clickSwitch(int k) { dip.click(dip.pictures().front(k)); }
};

TEST_F(CouplerDipTest, OptionsRememberTheByteAndFallBackWithoutAProfiNetName)
{
    dip.setText(QStringLiteral("25"));
    EXPECT_EQ(on(), QStringLiteral("1 4 5"));
    dip.select(Option::Dhcp);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_FALSE(dip.entryEnabled());
    EXPECT_EQ(on(), QStringLiteral("10"));
    dip.select(Option::SpecIp);
    EXPECT_EQ(dip.text(), QStringLiteral("25"));
    EXPECT_EQ(on(), QStringLiteral("1 4 5"));

    // "+ IP" without a ProfiNET name ends in the mode without the byte.
    dip.select(Option::DhcpIp);
    EXPECT_EQ(dip.option(), Option::Dhcp);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_FALSE(dip.entryEnabled());
    dip.select(Option::ProfiNetIp);
    EXPECT_EQ(dip.option(), Option::ProfiNet);
    EXPECT_EQ(on(), QStringLiteral("9 10"));

    // With a name the byte stays.
    dip.setHasProfiNetName(true);
    dip.select(Option::DhcpIp);
    EXPECT_EQ(dip.option(), Option::DhcpIp);
    EXPECT_EQ(dip.text(), QStringLiteral("25"));
    EXPECT_EQ(on(), QStringLiteral("1 4 5 10"));
    EXPECT_TRUE(titles.isEmpty());

    // A remembered number out of range: both messages.
    dip.setText(QStringLiteral("300"));
    dip.select(Option::BootP);
    titles.clear();
    dip.select(Option::SpecIp);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("IP settings"), QStringLiteral("IP-Address Einstellung")}));
}

TEST_F(CouplerDipTest, ModeSwitchClicksOfTheProfiNetModel)
{
    dip.setProfiNetModel(true);
    dip.setHasProfiNetName(true);
    dip.setText(QStringLiteral("5"));
    dip.select(Option::SpecIp);
    // Switch 10 with switch 9 off: DHCP, whose handler clears the byte.
    clickSwitch(10);
    EXPECT_EQ(dip.option(), Option::Dhcp);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_EQ(on(), QStringLiteral("10"));
    // Then switch 9: both on and no byte switch on: ProfiNET.
    clickSwitch(9);
    EXPECT_EQ(dip.option(), Option::ProfiNet);
    // Switch 9 off again: switch 10 still on, DHCP.
    clickSwitch(9);
    EXPECT_EQ(dip.option(), Option::Dhcp);
    // Switch 10 off: both off, the defined IP with the remembered byte.
    clickSwitch(10);
    EXPECT_EQ(dip.option(), Option::SpecIp);
    EXPECT_EQ(dip.text(), QStringLiteral("5"));

    // "ProfiNET + IP" with 5: a click on switch 9 selects "DHCP + IP".
    dip.select(Option::ProfiNetIp);
    EXPECT_EQ(on(), QStringLiteral("1 3 9 10"));
    clickSwitch(9);
    EXPECT_EQ(dip.option(), Option::DhcpIp);

    // BootP: a click on switch 9 (on) ends in the defined IP.
    dip.select(Option::BootP);
    clickSwitch(9);
    EXPECT_EQ(dip.option(), Option::SpecIp);
}

// The module's picture: keywords, "Anzeigen" and clicks.
// The ProfiNET name's last number is written as the calculator writes its numbers, so that the
// entry shows one text for one number whichever gave it.
TEST(ProfiNetName, GivesTheLastNumberAsTheCalculatorWritesIt)
{
    const struct {
        const char* name;
        const char* number;
    } cases[] = {
        {"station020", "20"}, {"station255", "255"}, {"station000", "0"}, {"station7", "7"},
        {"stationabc", "abc"}, {"station", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profiNetLastNumber(QLatin1String(c.name)), QLatin1String(c.number)) << c.name;
}

TEST(ModuleDip, KeywordsShowAndClicks)
{
    QStringList titles;
    ModuleDip dip([&](const QString&, const QString& title) { titles << title; });
    const auto on = [&] {
        QStringList list;
        for (int k = 1; k <= 8; ++k) {
            if (dip.pictures().isOn(k))
                list << QString::number(k);
        }
        return list.join(u' ');
    };
    struct Case {
        const char* entry;
        const char* on;
        const char* after;
        int messages;
    };
    const Case cases[] = {
        {"BOO", "7", "BootP", 0}, {"dH", "8", "DHCP", 0}, {" b", "", " b", 1}, {"63", "1 2 3 4 5 6", "63", 0},
        {"64", "", "64", 1},      {"-3", "", "-3", 1},    {"12.7", "", "12.7", 1}, {"63.5", "", "63.5", 1},
        {"", "", "", 0},          {"7", "1 2 3", "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        titles.clear();
        dip.setText(QString::fromLatin1(c.entry));
        dip.show();
        EXPECT_EQ(on(), QLatin1String(c.on));
        EXPECT_EQ(dip.text(), QLatin1String(c.after));
        EXPECT_EQ(titles.size(), c.messages);
    }
    // "7" shown: a click on switch 4 gives 15.
    dip.click(4);
    EXPECT_EQ(dip.text(), QStringLiteral("15"));
    // A text that is no whole number is told at a click and never counted as 0.
    dip.setText(QStringLiteral("33.5"));
    titles.clear();
    dip.click(2);
    EXPECT_EQ(dip.text(), QStringLiteral("33.5"));
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(on(), QStringLiteral("1 2 3 4"));
    dip.setText(QStringLiteral("7"));
    // 100 in the entry: a click on switch 1 gives 1.
    dip.setText(QStringLiteral("100"));
    dip.click(1);
    EXPECT_EQ(dip.text(), QStringLiteral("1"));
    // Switch 8 shows DHCP; a second click turns it off with "0".
    dip.click(8);
    EXPECT_EQ(on(), QStringLiteral("8"));
    dip.click(18);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    // The housing block while "DHCP" is entered: "0", the picture as it was.
    dip.showDhcp();
    dip.click(0);
    EXPECT_EQ(dip.text(), QStringLiteral("0"));
    EXPECT_EQ(on(), QStringLiteral("8"));
    // The address byte of the display: 10 shows switches 2 and 4; 200 is copied and drawn not.
    dip.copyAddressByte(QStringLiteral("10"));
    EXPECT_EQ(on(), QStringLiteral("2 4"));
    dip.copyAddressByte(QStringLiteral("200"));
    EXPECT_EQ(on(), QStringLiteral("2 4"));
    EXPECT_EQ(dip.text(), QStringLiteral("200"));
}

} // namespace tvk::test
