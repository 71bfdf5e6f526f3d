// The live value list fed by the polling engine from the simulated station.
#include <gtest/gtest.h>

#include "NativeFixture.h"
#include "native/support/list/OnlineValueList.h"

using namespace tvk;
using namespace tvk::native;

// Follows values from a simulated station to the text shown in the list. One device with one
// channel and one variable goes into the model, the same simulated device is brought online
// through the dispatcher, and the values then reach the rows by way of the measure object. The
// dispatcher must exist before the device is inserted, because the insert takes its address.
TEST(OnlineValueList, RowsAddressesAndValuesInEveryFormat)
{
    // The engine's transfers run at once on this thread.
    DYN_CStation::setInline(true);
    auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_RESOURCES_DIR "/stations/demo.xml"));
    ASSERT_TRUE(dev);
    LOG_CReport log;
    uint32_t now = 0;
    DYN_CMeasure measure(log, [&] { return now; });
    DYN_CDispatcher view(measure);
    COnlineValueListModel model(log, 7);
    PD_CDevice d;
    d.name = QStringLiteral("QT4552-0000");
    d.position = 7;
    PD_CChannel c;
    c.number = 0;
    // The 32 is a bit offset: 32 / 8 gives byte 4 with bit 0 left over, shown as 4.0. The size of
    // 2 bytes is shown as 16 bits.
    c.variables.push_back({5, QStringLiteral("Output"), 2, 110, 32, 1});
    d.channels.push_back(c);
    model.ii_InsertDevice(d, &view, 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0), COnlineValueListModel::kIconRole).toInt(), 34);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString().trimmed(), QStringLiteral("Kanal 1"));
    EXPECT_EQ(model.data(model.index(2, COnlineValueListModel::kOutAddress), Qt::DisplayRole).toString(), QStringLiteral("4.0"));
    EXPECT_EQ(model.data(model.index(2, COnlineValueListModel::kOutBits), Qt::DisplayRole).toString(), QStringLiteral("16"));

    dev->station().poke(0, 110, 2, 0x00A5);
    DevComPtr devCom = dev;
    ASSERT_TRUE(view.RD_GoOnline(devCom, 1));
    EXPECT_EQ(model.data(model.index(2, COnlineValueListModel::kOutValue), Qt::DisplayRole).toString(), QStringLiteral("0x00A5"));
    model.setDisplayFormat(kBinary);
    measure.DeliverAll();
    EXPECT_EQ(model.data(model.index(2, COnlineValueListModel::kOutValue), Qt::DisplayRole).toString(),
              QStringLiteral("0000 0000 1010 0101"));
    EXPECT_TRUE(model.data(model.index(2, COnlineValueListModel::kInValue), Qt::DisplayRole).toString().isEmpty());
}
