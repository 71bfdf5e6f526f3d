// The Ethernet coupler view against the simulated station: what the coupler reports, what Apply
// writes (only what was read, under write protection), the settings the coupler takes at its
// restart, and the coupler's and the module's switch pictures.
#include <QCheckBox>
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
    EXPECT_EQ(writes[0].count, sim().table(kSettings)->length());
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

    // Still obtaining the address: the stored fields stay, the ones in use are cleared.
    pokeTable(121, 0, 0);
    forms::ScopedMsgBoxAnswer again{forms::MsgBox::Result::No};
    apply();
    EXPECT_EQ(text(QStringLiteral("txtStatus")), QStringLiteral("DHCP still in process."));
    EXPECT_EQ(address("editIpAddr", 0), QStringLiteral("0.0.0.0"));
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
    EXPECT_EQ(text(QStringLiteral("editMacId")), QStringLiteral("00 - 00 - 00 - 00 - 00 - 00"));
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
