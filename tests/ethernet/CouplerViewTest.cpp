// The Ethernet coupler view against the simulated station: what the coupler reports, what Apply
// writes (only what was read, under write protection), the settings the coupler takes at its
// restart, and the coupler's and the module's switch pictures.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "EthernetViewFixture.h"
#include "viewkit/ConvertXml.h"

namespace tvk::test {

namespace {
constexpr int kSettings = 100;
const QString kHV = QStringLiteral("TvkTerm.clsSpecificHV9550");
} // namespace

class EthernetCouplerTest : public EthernetViewTest {
protected:
    bool checked(const char* option) const { return ctl<QRadioButton>(QString::fromLatin1(option))->isChecked(); }
    bool visible(const QString& name) const { return ctl(name)->isVisibleTo(m_view.get()); }
    // The coupler switches 1..10 that read on, e.g. "2 4 9".
    QString on(const char* array = "picDip", int count = 10) const
    {
        QStringList list;
        for (int k = 1; k <= count; ++k) {
            if (!visible(QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(k)))
                list << QString::number(k);
        }
        return list.join(u' ');
    }
};

TEST_F(EthernetCouplerTest, HV9550ShowsItsSettingsAndItsSwitches)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    open(kHV);
    EXPECT_EQ(text(QStringLiteral("txtStatus")), QStringLiteral("Specific IP settings active"));
    EXPECT_EQ(text(QStringLiteral("editMacId")), QStringLiteral("00 - 01 - 05 - 1A - 2B - FF"));
    EXPECT_EQ(text(QStringLiteral("editPexilNetId")), QStringLiteral("192.168.1.10.1.1"));
    EXPECT_EQ(address("editIpAddr", 3), QStringLiteral("192.168.1.10"));   // fields 12..15
    EXPECT_FALSE(ctl(QStringLiteral("editIpAddr_15"))->isEnabled());
    EXPECT_EQ(address("editIpAddr", 4), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(address("editIpAddr", 6), QStringLiteral("192.168.1.1"));     // fields 24..27
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("HV-Coupler"));
    EXPECT_TRUE(ctl<QCheckBox>(QStringLiteral("chkSpeed"))->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>(QStringLiteral("chkANEG"))->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>(QStringLiteral("chkDuplex"))->isChecked());
    EXPECT_TRUE(visible(QStringLiteral("frmDipSchalter")));
    EXPECT_FALSE(visible(QStringLiteral("frmDipSchalterQLB")));
    EXPECT_FALSE(visible(QStringLiteral("optProfiNet")));
    EXPECT_TRUE(checked("optSpecIP"));
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("10"));
    EXPECT_EQ(on(), QStringLiteral("2 4"));
}

// What the coupler reports it uses (table 121) is shown as read in every mode, in white fields that
// take no entry; a coupler that reports none (no table 121) shows blank grey fields, never zeros.
TEST_F(EthernetCouplerTest, TheAddressesInUseAreShownAsRead)
{
    const struct {
        const char* file;
        const char* ip;
        const char* mask;
        const char* dns;
        const char* gateway;
    } cases[] = {
        {"ethernet-hv9550.xml", "192.168.1.10", "255.255.255.0", "192.168.1.2", "192.168.1.1"},
        {"ethernet-nw9550-tables.xml", "...", "...", "...", "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        station(QString::fromLatin1(c.file));
        open(kHV, 9);
        EXPECT_EQ(text(QStringLiteral("txtStatus")), QStringLiteral("Specific IP settings active"));
        const std::pair<int, const char*> rows[] = {{0, c.ip}, {1, c.mask}, {2, c.dns}, {5, c.gateway}};
        const bool read = QLatin1String(c.ip) != QLatin1String("...");
        for (const auto& [row, shown] : rows) {
            SCOPED_TRACE(row);
            EXPECT_EQ(address("editIpAddr", row), QLatin1String(shown));
            for (int f = 4 * row; f < 4 * row + 4; ++f) {
                EXPECT_EQ(ctl(QStringLiteral("editIpAddr_%1").arg(f))->isEnabled(), read) << f;
                EXPECT_TRUE(ctl<QLineEdit>(QStringLiteral("editIpAddr_%1").arg(f))->isReadOnly()) << f;
            }
        }
    }
}

TEST_F(EthernetCouplerTest, HV9550ApplyWritesWhatWasReadAndTheRestartTakesIt)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    open(kHV);
    setAddress("editIpAddr", 4, QStringLiteral("255.255.0.0"));
    ctl<QCheckBox>(QStringLiteral("chkSpeed"))->setChecked(false);
    setText(QStringLiteral("editDHCPName"), QStringLiteral("Line-7"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::Yes};
    apply();
    const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].count, 39) << "R0..R38";
    EXPECT_EQ(reg(2), 0xFFFF);
    EXPECT_EQ(reg(3), 0x0000);
    EXPECT_EQ(reg(16), 0x1100);
    EXPECT_EQ(reg(1), 0x0A01);
    EXPECT_TRUE(sim().writeProtected());
    // The restart put the new mask in use.
    EXPECT_EQ(tableReg(121, 4), 0xFFFF);
    EXPECT_EQ(tableReg(121, 5), 0x0000);
    EXPECT_EQ(text(QStringLiteral("editDHCPName")), QStringLiteral("Line-7"));

    // A byte that is no byte is refused, naming its row, and nothing is written.
    setText(QStringLiteral("editIpAddr_26"), QStringLiteral("300"));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer refused;
    apply();
    ASSERT_EQ(refused.texts().size(), 1);
    EXPECT_TRUE(refused.texts().front().contains(QStringLiteral("Gateway")));
    EXPECT_TRUE(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty());
}

// Apply writes R0..R38 whatever the count of table 100 read, never more than were read: what the
// coupler keeps beyond changes meanwhile and stays as the coupler holds it.
TEST_F(EthernetCouplerTest, ApplyWritesRegistersR0ToR38WhateverTheCountRead)
{
    const struct {
        const char* file;
        int length;    // Length of table 100 in the description; 0: as the station has it (64)
        int written;
    } cases[] = {
        {"ethernet-hv9853.xml", 0, 39},
        {"ethernet-hv9550.xml", 0, 39},
        {"ethernet-hv9853.xml", 30, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.length));
        station(QString::fromLatin1(c.file));
        xml::Node node = scanCoupler();
        if (c.length > 0) {
            xml::Node table = clsConvertXml::tableNode(node, kSettings);
            ASSERT_TRUE(table);
            table.setAttribute(QStringLiteral("Length"), QString::number(c.length));
        }
        host(kHV, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        // The coupler changes registers beyond R38 after the view read them.
        for (int r : {39, 45, 63})
            poke(r, static_cast<uint16_t>(0x1200 + r));
        setAddress("editIpAddr", 6, QStringLiteral("192.168.1.7"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].tableOrChannel, kSettings);
        EXPECT_EQ(writes[0].first, 0);
        EXPECT_EQ(writes[0].count, c.written);
        EXPECT_EQ(reg(18), 0x0701) << "the gateway typed";
        for (int r : {39, 45, 63})
            EXPECT_EQ(reg(r), 0x1200 + r) << "R" << r;
    }
}

// A net id of zeros names no station and gives no address byte: the fourth number of the specific
// address is R1's high byte as read, and an Apply that changes only the name writes it back. A net
// id that names a station gives the byte as before.
TEST_F(EthernetCouplerTest, ANetIdOfZerosGivesNoAddressByte)
{
    struct Case {
        const char* file;
        uint16_t netIdR34;   // table 0 R34 poked before the opening (0: left as the file has it)
        const char* shown;
        uint16_t r1After;
    };
    const Case cases[] = {
        {"ethernet-nw9550-tables.xml", 0, "192.168.1.30", 0x1E01},
        {"ethernet-hv9550.xml", 0x0C01, "192.168.1.12", 0x0C01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        station(QString::fromLatin1(c.file));
        if (c.netIdR34)
            pokeTable(0, 34, c.netIdR34);
        open(kHV);
        EXPECT_EQ(address("editIpAddr", 3), QLatin1String(c.shown));
        EXPECT_FALSE(ctl(QStringLiteral("editIpAddr_15"))->isEnabled());
        setText(QStringLiteral("editDHCPName"), QStringLiteral("Hall-3"));
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        ASSERT_EQ(m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq")).empty(), false);
        EXPECT_EQ(reg(1), c.r1After);
        EXPECT_EQ(reg(4), 'H' | 'a' << 8);
    }
}

TEST_F(EthernetCouplerTest, HV9853ModeOptionsStandInTwoAlignedColumns)
{
    station(QStringLiteral("ethernet-hv9853.xml"));
    for (int languageId : {7, 9}) {
        SCOPED_TRACE(languageId);
        open(kHV, languageId);
        const QRect specIp = ctl(QStringLiteral("optSpecIP"))->geometry();
        for (const char* name : {"optBootP", "optDhcp"})
            EXPECT_EQ(ctl(QLatin1String(name))->x(), specIp.x()) << name;
        const int right = ctl(QStringLiteral("optDhcpIP"))->x();
        for (const char* name : {"optProfiNet", "optProfiNetIP"})
            EXPECT_EQ(ctl(QLatin1String(name))->x(), right) << name;
        for (const char* name : {"optSpecIP", "optBootP", "optDhcp"})
            EXPECT_LT(ctl(QLatin1String(name))->geometry().right(), right) << name;
    }
}

TEST_F(EthernetCouplerTest, HV9853InDhcpKeepsTheStoredAddressAndShowsItsProfiNetName)
{
    station(QStringLiteral("ethernet-hv9853.xml"));
    open(kHV, 9);
    EXPECT_EQ(text(QStringLiteral("txtStatus")), QStringLiteral("DHCP active"));
    EXPECT_EQ(text(QStringLiteral("editPexilNetId")), QStringLiteral("192.168.1.20.1.1"));
    EXPECT_EQ(text(QStringLiteral("lblValuePNname")), QStringLiteral("station020"));
    EXPECT_TRUE(visible(QStringLiteral("optProfiNet")));
    EXPECT_TRUE(checked("optDhcpIP"));
    // Characters 8 to 10 of the name, then the number remembered by "DHCP + IP".
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("20"));
    EXPECT_EQ(on(), QStringLiteral("3 5 10"));
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("192.168.1.99"));
    EXPECT_EQ(address("editIpAddr", 3), QStringLiteral("192.168.1.20"));
    // DNS most significant octet first on this model.
    EXPECT_EQ(address("editIpAddr", 2), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(text(QStringLiteral("lblNW9x00_1")), QStringLiteral("IP Address"));

    // The lease is not taken for the stored address: Apply keeps R0 and R1.
    forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(reg(0), 0xA8C0);
    EXPECT_EQ(reg(1), 0x1401);
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("20")) << "the same number as before Apply";

    // Still obtaining the address: the stored fields stay, the ones in use are blank and grey.
    pokeTable(121, 0, 0);
    forms::ScopedMsgBoxAnswer again{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(text(QStringLiteral("txtStatus")), QStringLiteral("DHCP still in process."));
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("..."));
    EXPECT_FALSE(ctl(QStringLiteral("editIpAddr_0"))->isEnabled());
    EXPECT_EQ(address("editIpAddr", 3), QStringLiteral("192.168.1.20"));
    apply();
    EXPECT_EQ(reg(0), 0xA8C0);
    EXPECT_EQ(reg(1), 0x1401);
}

// A table the description lists without a length is read as a window of no registers: the read
// goes out with count 0 and the view shows the fields as read (the image stays 0), the others as
// before.
TEST_F(EthernetCouplerTest, ATableWithoutLengthIsReadWithCountZero)
{
    const struct {
        int table;
        const char* netId;   // what editPexilNetId shows then
    } cases[] = {
        {0, "0.0.0.0.0.0"},
        {121, "192.168.1.10.1.1"},
        {122, "192.168.1.10.1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        station(QStringLiteral("ethernet-hv9550.xml"));
        xml::Node node = scanCoupler();
        xml::Node table = clsConvertXml::tableNode(node, c.table);
        ASSERT_TRUE(table);
        table.removeAttribute(QStringLiteral("Length"));
        m_dev->clearCalls();
        host(kHV, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        int reads = 0;
        for (const auto& call : m_dev->callsOf(QStringLiteral("VbRegSyncReadReq"))) {
            if (call.tableOrChannel != c.table)
                continue;
            ++reads;
            EXPECT_EQ(call.position, 0);
            EXPECT_EQ(call.first, 0);
            EXPECT_EQ(call.count, 0);
            EXPECT_EQ(call.result, ComErrNo);
        }
        EXPECT_GE(reads, 1) << "the table is read";
        EXPECT_EQ(text(QStringLiteral("editPexilNetId")), QLatin1String(c.netId));
        EXPECT_EQ(text(QStringLiteral("editMacId")), QStringLiteral("00 - 01 - 05 - 1A - 2B - FF"));
    }
}

TEST_F(EthernetCouplerTest, OfflineAndFailedReadsShowNothingRead)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    open(kHV, 9, false);
    EXPECT_EQ(text(QStringLiteral("txtStatus")), QString());
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).startsWith(QStringLiteral("Offline")));
    m_dev->clearCalls();
    forms::ScopedMsgBoxAnswer answers;
    apply();
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_TRUE(m_dev->calls().empty());

    m_dev->failNext(QStringLiteral("RegSyncWriteReq"), ComErrTimeout1);
    open(kHV, 9);
    EXPECT_TRUE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("MAC")));
    EXPECT_EQ(text(QStringLiteral("editMacId")), QString()) << "no MAC id that was not read";
}

// The MAC id or the address switches not read: the DIP calculator shows no switch on or off, takes
// no entry and no option, and the state line and the frame say why. Read again, it is as before.
TEST_F(EthernetCouplerTest, SwitchesNotReadAreShownAsNotKnown)
{
    struct Case {
        const char* what;
        int after;   // commands that pass first: the MAC id takes two, the switches the third
        const char* told;
    };
    const Case cases[] = {
        {"MAC id, first command", 0, "The MAC id was not read"},
        {"MAC id, second command", 1, "The MAC id was not read"},
        {"address switches", 2, "The address switches were not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station(QStringLiteral("ethernet-hv9550.xml"));
        sim::SimDeviceObj::Failure f;
        f.method = QStringLiteral("RegSyncWriteReq");
        f.after = c.after;
        f.code = ComErrTimeout1;
        xml::Node node = scanCoupler();
        m_dev->addFailure(f);
        host(kHV, node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        const QString state = text(QStringLiteral("lblDeviceState"));
        EXPECT_TRUE(state.contains(QLatin1String(c.told))) << state.toStdString();
        EXPECT_TRUE(state.contains(QStringLiteral("the DIP switches are not known"))) << state.toStdString();
        for (int e = 1; e <= 20; ++e)
            EXPECT_FALSE(visible(QStringLiteral("picDip_%1").arg(e))) << "element " << e;
        EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QString());
        EXPECT_FALSE(ctl(QStringLiteral("txtLastIpAddress"))->isEnabled());
        for (const char* option : {"optSpecIP", "optBootP", "optDhcp"}) {
            EXPECT_FALSE(checked(option)) << option;
            EXPECT_FALSE(ctl(QString::fromLatin1(option))->isEnabled()) << option;
        }
        EXPECT_TRUE(ctl(QStringLiteral("frmDipSchalter"))->toolTip().startsWith(QStringLiteral("The DIP switches are not known")));
    }

    // All read: the switches in force, the calculator open.
    station(QStringLiteral("ethernet-hv9550.xml"));
    open(kHV, 9);
    EXPECT_FALSE(text(QStringLiteral("lblDeviceState")).contains(QStringLiteral("not known")));
    EXPECT_FALSE(on().isEmpty());
    EXPECT_TRUE(checked("optSpecIP"));
    EXPECT_TRUE(ctl(QStringLiteral("optSpecIP"))->isEnabled());
    EXPECT_TRUE(ctl(QStringLiteral("frmDipSchalter"))->toolTip().isEmpty());
}

// In English every caption of the settings and the DIP calculators is English; in German the
// form's own.
TEST_F(EthernetCouplerTest, CaptionsFollowTheLanguage)
{
    const struct {
        const char* control;
        const char* german;
        const char* english;
    } captions[] = {
        {"optSpecIP", "Definierte IP", "Specific IP"},
        {"fraDHCP", "IP Einstellungen", "IP Settings"},
        {"fraSpecIP", "Definierte IP Einstellungen", "Specific IP Settings"},
        {"frmDipSchalter", "Einstellung für DIP-Schalter", "DIP Switch Settings"},
        {"lblIPAdressInput", "Gebe die letzte gewünschte Nummer der IP-Adresse ein:",
         "Enter the last desired number of the IP address:"},
        {"frmDipSchalterQLB", "Quelbrin-Modul: Einstellung für DIP-Schalter", "Quelbrin module: DIP Switch Settings"},
        {"lblIPAdressInputQLB", "Gebe die letzte gewünschte Nummer der IP-Adresse ein:",
         "Enter the last desired number of the IP address:"},
        {"cmdAnzeigenQLB", "Anzeigen", "Show"},
    };
    for (const int language : {7, 9}) {
        SCOPED_TRACE(language);
        station(QStringLiteral("ethernet-hv9550.xml"));
        open(kHV, language);
        for (const auto& c : captions)
            EXPECT_EQ(text(QString::fromLatin1(c.control)), QString::fromUtf8(language == 9 ? c.english : c.german))
                << c.control;
    }
}

TEST_F(EthernetCouplerTest, CouplerSwitchClicksFollowTheModes)
{
    station(QStringLiteral("ethernet-hv9550.xml"));
    open(kHV);
    forms::ScopedMsgBoxAnswer answers;
    emit ctl<QLineEdit>(QStringLiteral("txtLastIpAddress"))->textEdited(QStringLiteral("0"));
    click(QStringLiteral("picDip_3"));
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("4"));
    EXPECT_EQ(on(), QStringLiteral("3"));
    click(QStringLiteral("picDip_13"));
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("0"));

    emit ctl<QLineEdit>(QStringLiteral("txtLastIpAddress"))->textEdited(QStringLiteral("25"));
    click(QStringLiteral("optDhcp"));
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("0"));
    EXPECT_FALSE(ctl(QStringLiteral("txtLastIpAddress"))->isEnabled());
    EXPECT_EQ(on(), QStringLiteral("10"));
    // Any other model: switch 9 selects BootP, and switch 10 ends off.
    click(QStringLiteral("picDip_9"));
    EXPECT_TRUE(checked("optBootP"));
    EXPECT_EQ(on(), QStringLiteral("9"));
    click(QStringLiteral("picDip_19"));
    EXPECT_TRUE(checked("optSpecIP"));
    EXPECT_EQ(text(QStringLiteral("txtLastIpAddress")), QStringLiteral("25"));
    EXPECT_EQ(on(), QStringLiteral("1 4 5"));
    EXPECT_TRUE(answers.texts().isEmpty());
}

} // namespace tvk::test

namespace tvk::test {

// A description that gives table 100 fewer registers than the view's settings lie in (R0..R18 of
// the coupler, R0..R22 of the controller) leaves table 100 unread: its fields are blank and grey,
// and Apply writes nothing and asks no reboot. (The fields beyond the registers read showed 0 as
// read, and a gateway typed there was written by no Apply, which asked for the reboot all the same.)
// With every register the settings need, Apply writes what was typed.
TEST_F(EthernetCouplerTest, ATable100ShorterThanTheSettingsIsNeitherReadNorWritten)
{
    const struct {
        const char* file;
        const char* progId;
        int length;
        const char* field;   // a field of table 100, and the register and byte it stands for
        int reg;
        bool high;
        bool shown;
    } cases[] = {
        {"ethernet-hv9853.xml", "TvkTerm.clsSpecificHV9550", 12, "editIpAddr_27", 18, true, false},
        {"ethernet-hv9853.xml", "TvkTerm.clsSpecificHV9550", 18, "editIpAddr_27", 18, true, false},
        {"ethernet-hv9853.xml", "TvkTerm.clsSpecificHV9550", 19, "editIpAddr_27", 18, true, true},
        {"ethernet-nj9550.xml", "TvkTerm.clsSpecificNJ9550", 22, "editTab100_19", 9, true, false},
        {"ethernet-nj9550.xml", "TvkTerm.clsSpecificNJ9550", 23, "editTab100_19", 9, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.length));
        station(QString::fromLatin1(c.file));
        xml::Node node = scanCoupler();
        xml::Node table = clsConvertXml::tableNode(node, kSettings);
        ASSERT_TRUE(table);
        table.setAttribute(QStringLiteral("Length"), QString::number(c.length));
        m_dev->clearCalls();
        host(QString::fromLatin1(c.progId), node, QStringLiteral("100"), 9, true, QSize(1000, 700));
        bool read = false;
        for (const auto& r : m_dev->callsOf(QStringLiteral("VbRegSyncReadReq")))
            read = read || r.tableOrChannel == kSettings;
        EXPECT_EQ(read, c.shown);
        auto* field = ctl<QLineEdit>(QString::fromLatin1(c.field));
        EXPECT_EQ(field->isEnabled(), c.shown);
        EXPECT_EQ(field->text().isEmpty(), !c.shown) << field->text().toStdString();
        const std::vector<uint16_t> before = regs(c.length);
        field->setText(QStringLiteral("77"));
        m_dev->clearCalls();
        forms::ScopedMsgBoxAnswer answers{forms::MsgBox::Result::No};
        apply();
        for (int i = 0; i < 80; ++i)
            advance(500);
        const auto writes = m_dev->callsOf(QStringLiteral("VbRegSyncWriteReq"));
        if (!c.shown) {
            EXPECT_TRUE(writes.empty());
            EXPECT_EQ(regs(c.length), before);
            ASSERT_EQ(answers.messages().size(), 1);
            EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("table 100"))) << answers.texts()[0].toStdString();
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].count, c.length);
        EXPECT_EQ(c.high ? reg(c.reg) >> 8 : reg(c.reg) & 0xFF, 77);
    }
}

} // namespace tvk::test
