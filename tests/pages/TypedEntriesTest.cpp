// What a user types into the fields of the register pages: the number is checked against the
// field's range as typed, in the field's unit, before it is rounded once; a refused entry brings
// the previous value back when the field is left, and the next Apply is refused with a message that
// names the field, the text and the range, and writes nothing.
#include <QTest>

#include "PageFixture.h"

namespace tvk::test {
namespace {

// Under German number settings: the decimal comma is typed and shown.
class TypedEntries : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        PageTest::TearDown();
    }
    // A number in the user's notation.
    static QString typed(double v, int decimals)
    {
        QLocale l;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(v, 'f', decimals);
    }
};

TEST_F(TypedEntries, ANumberBeyondTheFieldAsTypedIsRefusedThoughItWouldRoundIntoIt)
{
    struct Case {
        const char* cls;
        const char* deviceName;
        QString terminal;
        const char* field;
        QString text;
        const char* range;   // the range as the message gives it
    };
    const Case cases[] = {
        // The load cell's filter constant, the example of the fault.
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", typed(4095.4, 1), "0 und 4095"},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_5", typed(6553.54, 2), "0,0 und 6553,5"},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_0", typed(65535.4, 1), "0 und 65535"},
        {"configQT3832", "QT3832-0000", terminal("3832"), "lblRegValue_0", typed(-32768.2, 1), "-32768 und 32767"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_1", typed(255.99612, 5), "0,0000 und 255,9961"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", typed(655350.4, 1), "0 und 655350"},
        {"configQT2795", "QT2795-0000", terminal("2795", 2), "lblRegValue_7", typed(100.04, 2), "0,0 und 100,0"},
        {"configQT2792", "QT2792-0000", terminal("2792", 2), "lblRegValue_7", typed(15.99984, 5), "0,0000 und 15,9998"},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_44", typed(655.354, 3), "0,00 und 655,35"},
        {"configQT8551", "QT8551-0000", terminal("8551"), "lblRegValue_19", typed(62, 0), "5 und 60"},
        {"configQT8551", "QT8551-0000", terminal("8551"), "lblRegValue_0", typed(100.004, 3), "0,0 und 100,0"},
        {"configQT42x4", "QT4294-0000", terminal("4294", 4), "lblRegValue_1", typed(65535.3, 1), "0 und 65535"},
        {"configQT3253", "QT3253-0000", terminal("3253", 3), "lblRegValue_4", typed(6553.54, 2), "0 und 6553,5"},
        {"configQT3253", "QT3253-0000", terminal("3253", 3), "lblRegValue_7", typed(4095.4, 1), "0 und 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.field + " " + c.text.toStdString());
        station(c.terminal);
        open(page(c.cls, c.deviceName));
        const QString field = QLatin1String(c.field);
        const QString before = shown(field);
        type(field, c.text);
        EXPECT_EQ(shown(field), before) << "leaving the field brings the previous value back";
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes, forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        const QString message = answers.messages()[0].text;
        // The text as typed, and the range as the field shows it (a fraction in a field of whole
        // units is no whole number as well).
        EXPECT_TRUE(message.contains(QStringLiteral("\"") + c.text + QStringLiteral("\" "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("liegt nicht zwischen ") + QString::fromUtf8(c.range))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Es wurde nichts geschrieben."))) << message.toStdString();
    }
}

TEST_F(TypedEntries, ARefusedEntryEndsTheApplyOnceAndIsNamedByItsField)
{
    station(terminal("3976"));
    poke(1, 0, 37, 0x0123);
    poke(1, 0, 40, 50);
    open(page("configQT3976", "QT3976-0000"));
    // A good entry, a refused one, one that is no number and an emptied field.
    type(QStringLiteral("lblRegValue_3"), QStringLiteral("700"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("5000"));
    type(QStringLiteral("lblRegValue_7"), QStringLiteral("12 x"));
    type(QStringLiteral("lblRegValue_8"), QString());
    click(QStringLiteral("chkFeature_6"));
    m_dev->clearCalls();
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_EQ(writeCount(), 0) << "nothing of the page, the good entry and the box included";
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(),
                  "Filterkonstante: \"5000\" liegt nicht zwischen 0 und 4095\n"
                  "Prüfsollwert: \"12 x\" ist keine Zahl; erwartet wird eine Zahl zwischen 0 und 65535\n"
                  "Es wurde nichts geschrieben.");
    }
    // The fields show what Apply would write now; the next Apply writes it.
    EXPECT_EQ(shown(QStringLiteral("lblRegValue_2")), QStringLiteral("18"));
    {
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
        apply();
        EXPECT_TRUE(answers.messages().empty());
    }
    EXPECT_EQ(reg(1, 0, 38), 700);
    EXPECT_EQ(reg(1, 0, 37), 0x0123);
    EXPECT_EQ(reg(1, 0, 32) & 0x0080, 0x0080);
}

TEST_F(TypedEntries, AnEntryTakenLaterOrSpunAnewClearsTheRefusalOfItsField)
{
    station(terminal("3976"));
    open(page("configQT3976", "QT3976-0000"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("4096"));
    type(QStringLiteral("lblRegValue_2"), QStringLiteral("4095"));
    type(QStringLiteral("lblRegValue_3"), QStringLiteral("-1"));
    ctl<forms::SpinButton>(QStringLiteral("UpDownReg_3"))->setValue(9);
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Ok};
    apply();
    EXPECT_TRUE(answers.messages().empty());
    EXPECT_EQ(reg(1, 0, 37) >> 4, 4095);
    EXPECT_EQ(reg(1, 0, 38), 9);
}

// Typed key by key and left, then Apply: a field of whole units refuses a fraction, a scaled one
// rounds to its resolution, every refusal names the field (by the caption of its line where it has
// none of its own), the text and the range, and the dimmer's time-out says why "-1" is not taken.
TEST_F(TypedEntries, AnEntryTypedKeyByKeyIsNamedAndToldWhyItIsNotTaken)
{
    const struct {
        const char* cls;
        const char* deviceName;
        QString terminal;
        const char* field;
        const char* typed;
        const char* message;   // nullptr: taken, and Apply writes
        const char* box = nullptr;   // ticked first, to enable the field
    } cases[] = {
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_39", "200",
         "inneres Fenster aktiv (R39): \"200\" liegt nicht zwischen 0 und 100\nEs wurde nichts geschrieben.", "chkFeature2_4"},
        {"configQT2772", "QT2772-0000", terminal("2772"), "lblRegValue_40", "1,5",
         "äußeres Fenster aktiv (R40): \"1,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 100\n"
         "Es wurde nichts geschrieben.", "chkFeature2_5"},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", "-1",
         "Timeout: \"-1\" liegt nicht zwischen 0 und 655350\nEs wurde nichts geschrieben."},
        {"configQT2371", "QT2371-0000", terminal("2371", 1, "2A"), "lblRegValue_3", "1000", nullptr},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", "12,5",
         "Filterkonstante: \"12,5\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen 0 und 4095\n"
         "Es wurde nichts geschrieben."},
        {"configQT3976", "QT3976-0000", terminal("3976"), "lblRegValue_2", "12", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.field + " \"" + c.typed + "\"");
        station(c.terminal);
        open(page(c.cls, c.deviceName));
        if (c.box)
            click(QLatin1String(c.box));
        auto* field = ctl<QLineEdit>(QLatin1String(c.field));
        ASSERT_TRUE(field->isEnabled());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No, forms::MsgBox::Result::Ok};
        apply();
        if (!c.message) {
            EXPECT_TRUE(answers.messages().empty()) << answers.messages().value(0).text.toStdString();
            EXPECT_GT(writeCount(), 0);
            continue;
        }
        EXPECT_EQ(writeCount(), 0);
        ASSERT_EQ(answers.messages().size(), 1u);
        EXPECT_EQ(answers.messages()[0].text.toStdString(), c.message);
    }
}

} // namespace
} // namespace tvk::test
