// The name fields of the Ethernet coupler and controller views: what the device's name registers
// hold is what the field shows, and what Apply writes is what the field shows; a name that the
// registers cannot hold is refused with nothing written.
#include <QLineEdit>
#include <QTest>

#include "EthernetViewFixture.h"
#include "support/TypedKeys.h"

namespace tvk::test {

namespace {

struct View {
    const char* station;
    const char* progId;
    int firstName;   // the first name register of table 100
};

const View kViews[] = {
    {"ethernet-nj9550.xml", "TvkTerm.clsSpecificNJ9550", 13},
    {"ethernet-nw9500.xml", "TvkTerm.clsSpecificNW9x00", 13},
    {"ethernet-hv9550.xml", "TvkTerm.clsSpecificHV9550", 4},
    {"ethernet-hv9853.xml", "TvkTerm.clsSpecificHV9550", 4},
};

} // namespace

class EthernetNameTest : public EthernetViewTest {
protected:
    void openView(const View& v, int languageId = 7)
    {
        station(QString::fromLatin1(v.station));
        open(QString::fromLatin1(v.progId), languageId);
    }
    // The name as the registers hold it, up to the first zero byte.
    QString nameInRegisters(int first, int registers = 11) const
    {
        QString name;
        for (int r = first; r < first + registers; ++r) {
            for (int b : {reg(r) & 0xFF, reg(r) >> 8}) {
                if (b == 0)
                    return name;
                name += QChar(static_cast<char16_t>(b));
            }
        }
        return name;
    }
};

// A name typed key by key stays in the field whole, however long; Apply writes it as typed when
// the registers hold it, and otherwise writes nothing and says its length and the most they hold.
TEST_F(EthernetNameTest, ATypedNameIsWrittenAsTypedOrRefusedWhole)
{
    const struct {
        const char* typed;
        int language;
        const char* message;   // nullptr: written
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRS", 7, nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 7,
         "Name: \"ABCDEFGHIJKLMNOPQRSTUVWXY\" hat 25 Zeichen; das Gerät speichert höchstens 19. Es wurde nichts geschrieben."},
        {"ABCDEFGHIJKLMNOPQRST", 9,
         "Name: \"ABCDEFGHIJKLMNOPQRST\" has 20 characters; the device holds at most 19. Nothing was written."},
    };
    for (const View& v : kViews) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(v.station) + " \"" + c.typed + "\"");
            openView(v, c.language);
            const QString before = nameInRegisters(v.firstName);
            auto* name = ctl<QLineEdit>(QStringLiteral("editDHCPName"));
            name->selectAll();
            QTest::keyClicks(name, QString::fromLatin1(c.typed));
            EXPECT_EQ(name->text(), QString::fromLatin1(c.typed)) << "nothing typed is cut";
            m_dev->clearCalls();
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            if (!c.message) {
                EXPECT_EQ(nameInRegisters(v.firstName), QString::fromLatin1(c.typed));
                EXPECT_EQ(reg(v.firstName + 9) >> 8, 0);   // the twentieth byte closes the name
                continue;
            }
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_EQ(answers.messages().front().text, QString::fromUtf8(c.message));
            EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
            EXPECT_EQ(nameInRegisters(v.firstName), before);
            EXPECT_EQ(name->text(), QString::fromLatin1(c.typed));
        }
    }
}

// Every refused entry is named at once on Apply: a byte of an address beyond 255 and a name the
// registers cannot hold, in one message, and nothing is written.
TEST_F(EthernetNameTest, EveryRefusedEntryIsNamedAtOnce)
{
    const struct {
        View view;
        const char* byteField;   // a byte Apply always takes (the first DNS server's, or the gateway's)
    } cases[] = {{kViews[0], "editTab100_12"}, {kViews[1], "editTab100_12"}, {kViews[2], "editIpAddr_12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view.station);
        openView(c.view);
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QLatin1String(c.byteField)), QStringLiteral("300")));
        ASSERT_TRUE(typeKeysAndLeave(ctl<QLineEdit>(QStringLiteral("editDHCPName")),
                                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        ASSERT_EQ(answers.messages().size(), 1);
        const QStringList lines = answers.messages().front().text.split(u'\n');
        ASSERT_EQ(lines.size(), 3) << answers.messages().front().text.toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\"300\" liegt nicht zwischen 0 und 255"))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Name: \"ABCDEFGHIJKLMNOPQRSTUVWXY\" hat 25 Zeichen; das Gerät speichert höchstens 19"));
        EXPECT_EQ(lines[2], QStringLiteral("Es wurde nichts geschrieben."));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
    }
}

// A name of more characters than 19 read from the device shows whole; Apply leaves its registers
// as read unless the user changes it, and a changed name that long is refused.
TEST_F(EthernetNameTest, ALongerNameReadIsShownWholeAndKeptUnlessChanged)
{
    for (const View& v : kViews) {
        SCOPED_TRACE(v.station);
        station(QString::fromLatin1(v.station));
        // "ABCDEFGHIJKLMNOPQRST": twenty characters, no closing zero in the name's ten registers.
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(m_dev->station().poke(0, family::kParameterTable, v.firstName + k,
                                              static_cast<uint16_t>(('A' + 2 * k) | (('A' + 2 * k + 1) << 8))));
        if (v.firstName == 4)
            ASSERT_TRUE(m_dev->station().poke(0, family::kParameterTable, 14, 0));
        open(QString::fromLatin1(v.progId));
        EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        {
            forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
            apply();
            EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Reboot um Einstellungen zu übernehmen ?")});
        }
        advance(40000);   // the controllers' waits for the reboot
        EXPECT_EQ(reg(v.firstName + 9), ('S' | ('T' << 8)));

        setText(QStringLiteral("editDHCPName"), QStringLiteral("ABCDEFGHIJKLMNOPQRSX"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().startsWith(QStringLiteral("Name: \"ABCDEFGHIJKLMNOPQRSX\"")))
            << answers.texts().front().toStdString();
        EXPECT_TRUE(answers.texts().front().contains(QStringLiteral("19")));
        EXPECT_TRUE(answers.texts().front().endsWith(QStringLiteral("Es wurde nichts geschrieben.")));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_EQ(reg(v.firstName + 9), ('S' | ('T' << 8)));
    }
}

// A character the device cannot store in one byte is refused, not stored as 0.
TEST_F(EthernetNameTest, ACharacterWithoutAOneByteCodeIsRefused)
{
    for (const View& v : kViews) {
        SCOPED_TRACE(v.station);
        openView(v, 9);
        const QString before = nameInRegisters(v.firstName);
        setText(QStringLiteral("editDHCPName"), QString::fromUtf8("Pumpe-€1"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers;
        apply();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().front().contains(QString::fromUtf8("\"€\""))) << answers.texts().front().toStdString();
        EXPECT_TRUE(answers.texts().front().endsWith(QStringLiteral("Nothing was written.")));
        EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
        EXPECT_EQ(nameInRegisters(v.firstName), before);

        // Latin-1 letters are one byte each and are taken.
        setText(QStringLiteral("editDHCPName"), QString::fromUtf8("Pumpe-ü"));
        forms::ScopedMsgBoxAnswer taken{forms::MsgBox::Result::No};
        apply();
        EXPECT_EQ(nameInRegisters(v.firstName), QString::fromUtf8("Pumpe-ü"));
    }
}

} // namespace tvk::test
