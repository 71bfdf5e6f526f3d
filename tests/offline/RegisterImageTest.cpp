// The offline station's register image: what a coupler reports for a station, and how the offline
// device answers reads and writes in and out of range.
#include <gtest/gtest.h>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/HResult.h"
#include "OfflineFixture.h"
#include "services/offline/device/OfflineDevice.h"
#include "services/offline/model/RegisterImage.h"

namespace {

using namespace tvk;
using namespace tvk::offline;

// Loads the test catalogue for each test and builds single terminals from it, so a station can be
// put together by order number. The device tests derive from this class and start from the same
// catalogue.
class RegisterImageTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(catalogue.loadFile(test::offlineCataloguePath())); }
    OfflineTerminal terminal(const char* order) const
    {
        // A missing order number is reported with EXPECT because a gtest ASSERT returns without a
        // value, and this method has to return a terminal.
        const xml::Node node = catalogue.findTerminalByOrderNumber(QString::fromLatin1(order));
        EXPECT_TRUE(node) << order;
        return catalogue.buildTerminal(node, 1);
    }
    // Written cells of a table as {register, value}; every other cell must be unwritten.
    static void expectTable(const RegisterTable& table, const std::map<int, uint16_t>& written, const char* name)
    {
        // The loop ends at length, not at the size of cells, since cells can hold more than the
        // table counts. A written 0 differs from an unwritten cell here, so a register expected to
        // hold 0 must be listed in the map.
        for (int r = 0; r < table.length; ++r) {
            const RegisterCell& cell = table.cells[static_cast<size_t>(r)];
            const auto it = written.find(r);
            if (it == written.end()) {
                EXPECT_FALSE(cell.written) << name << " R" << r;
            } else {
                EXPECT_TRUE(cell.written) << name << " R" << r;
                EXPECT_EQ(cell.value, it->second) << name << " R" << r;
            }
        }
    }
    TerminalCatalogue catalogue;
};

TEST_F(RegisterImageTest, DefaultStationFillsTheCouplerTables)
{
    const auto station = ArchiveStore::defaultStation(catalogue);
    ASSERT_EQ(station->terminals.size(), 3u);
    const RegisterImage image = buildRegisterImage(station.get());
    // The coupler takes index 0 and the terminals follow from index 1 in station order, so three
    // terminals give four entries.
    ASSERT_EQ(image.size(), 4u);
    // In table 9 the channel count sits in the high byte beside bit 15: 0x8403 is 0x8000 + 4 *
    // 0x100 + 3 and 0x8802 is 0x8000 + 8 * 0x100 + 2. The low bits are 3 for a terminal with
    // inputs and outputs and 2 for outputs alone. The terminal without data still gets a written
    // 0.
    const DeviceImage& coupler = image[0];
    ASSERT_EQ(coupler.tables.size(), 128u);
    for (const RegisterTable& t : coupler.tables)
        EXPECT_EQ(t.length, 256);
    // QT1854: 4 channels of 1 bit in and out; QT2894: 8 channels of 1 bit out; QT9580: no data.
    expectTable(coupler.tables[9], {{0, 3800}, {1, 0x8403}, {2, 0x8802}, {3, 0}}, "table 9");
    expectTable(coupler.tables[0], {{2, 0x0000}, {3, 0x00C3}, {4, 0}, {5, 0}, {6, 0}, {245, 0}, {246, 1}, {247, 0}},
                "table 0");
    expectTable(coupler.tables[1], {{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}}, "table 1");
    expectTable(coupler.tables[6], {{1, 0}, {2, 0}, {3, 0}}, "table 6");
    // Table 119 has the first terminal in cell 0, while table 9 keeps cell 0 for the coupler type
    // and starts the terminals at cell 1.
    expectTable(coupler.tables[119], {{0, 3}, {1, 2}, {2, 0}}, "table 119");
    expectTable(coupler.tables[2], {}, "table 2");
    for (size_t i = 1; i < image.size(); ++i)
        EXPECT_TRUE(image[i].tables.empty()) << "bit terminals have no tables";
}

TEST_F(RegisterImageTest, ComposedStationGivesEachTerminalItsWordsAndTables)
{
    struct Row {
        const char* order;
        uint16_t table9;
        uint16_t code;    // table 119
        uint16_t layout;  // table 6
        size_t tables;
    };
    // A layout word holds the channel count in its high byte and the bits in its low byte: 0x0210
    // is 2 channels of 16 bits, 0x0118 is 1 channel of 24. The 1048 of QT4132 is 0x0418. In these
    // four rows the high byte equals the number of tables expected.
    const Row rows[] = {
        {"QT1082", 0x8405, 1, 0, 0},                     // bit terminal, +4 for its diagnosis
        {"QT3102", 3102, 9, 0x0210, 2},                  // analog input: 2 channels of 16 bits
        {"QT4132", 4132, 6, 1048, 4},                    // analog output; its R11 attribute wins
        {"QT5101", 5101, 15, 0x0118, 1},                 // inputs and outputs, no subType element
        {"QT6022", 6022, 3, 0x0218, 2},                  // subType bit 0 set keeps the plain code
        {"QT9100", 0, 0, 0, 0},                          // bit terminal without data: R11 ignored
    };
    OfflineStation station;
    station.couplerType = 1;
    for (const Row& row : rows)
        station.terminals.push_back(terminal(row.order));
    const RegisterImage image = buildRegisterImage(&station);
    ASSERT_EQ(image.size(), std::size(rows) + 1);
    const DeviceImage& coupler = image[0];
    // Coupler type 1 puts 8850 into cell 0, where the default station has 3800.
    EXPECT_EQ(coupler.tables[9].cells[0].value, 8850);
    EXPECT_EQ(coupler.tables[0].cells[2].value, 0x0004);
    EXPECT_EQ(coupler.tables[0].cells[3].value, 0x08C3);
    // Row i is terminal i + 1 in the image and in tables 9 and 6, but cell i in table 119.
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].order);
        EXPECT_EQ(coupler.tables[9].cells[i + 1].value, rows[i].table9);
        EXPECT_EQ(coupler.tables[119].cells[i].value, rows[i].code);
        EXPECT_EQ(coupler.tables[6].cells[i + 1].value, rows[i].layout);
        ASSERT_EQ(image[i + 1].tables.size(), rows[i].tables);
        for (const RegisterTable& t : image[i + 1].tables) {
            EXPECT_EQ(t.length, 64);
            // A channel table has its full 64 cells from the start, but R0 stays unmarked until
            // something writes it.
            EXPECT_FALSE(t.cells[0].written);
        }
    }
    EXPECT_FALSE(coupler.tables[9].cells[std::size(rows) + 1].written);
}

TEST_F(RegisterImageTest, AStationLongerThanACouplerTableIsCutAtItsEnd)
{
    OfflineStation station;
    station.terminals.assign(300, terminal("QT3102"));
    const RegisterImage image = buildRegisterImage(&station);
    ASSERT_EQ(image.size(), 301u);
    // Cell 255 belongs to terminal 255 in table 9 and to terminal 256 in table 119. Later
    // terminals find no cell there, yet each still gets its own image entry with its two channel
    // tables.
    EXPECT_EQ(image[0].tables[9].cells[255].value, 3102);
    EXPECT_EQ(image[0].tables[119].cells[255].value, 9);
    EXPECT_EQ(image[300].tables.size(), 2u);
}

TEST(RegisterImage, NoStationGivesAnEmptyImage)
{
    EXPECT_TRUE(buildRegisterImage(nullptr).empty());
}

TEST(RegisterImage, CellsCompareByWhatWasWritten)
{
    RegisterTable a(4), b(4);
    a.cells[0].value = 7;   // unwritten cells are equal whatever they hold
    EXPECT_EQ(a, b);
    // Unlike the plain assignment above, set() marks the cell as written, so the tables differ
    // until b receives the same value.
    a.set(1, 5);
    EXPECT_NE(a, b);
    b.set(1, 5);
    EXPECT_EQ(a, b);
    b.cells[10] = RegisterCell{1, 1};   // beyond the length
    EXPECT_EQ(a, b);
    a.clear();
    EXPECT_FALSE(a.cells[1].written);
}

// ---- The device -------------------------------------------------------------------------------

class OfflineDeviceTest : public RegisterImageTest {
protected:
    void SetUp() override
    {
        // The catalogue must be loaded first, because both the default station and the added
        // terminal are built from it.
        RegisterImageTest::SetUp();
        station = *ArchiveStore::defaultStation(catalogue);
        station.terminals.push_back(terminal("QT3102"));   // position 4: two channels of 64 registers
        image = buildRegisterImage(&station);
        // The device works on this very image through the pointer. The tests can therefore look
        // into the image after a write to see what reached it.
        device.setImage(&image);
    }
    OfflineStation station;
    RegisterImage image;
    OfflineDevice device;
};

TEST_F(OfflineDeviceTest, ReadsAnswerAsTheOfflineDevice)
{
    struct Case {
        const char* what;
        int32_t position, table, first, count;
        int32_t error;
        bool copies;
    };
    // The order of the checks shows in the answers. A start at or past the length, or below 0,
    // ends without error and without copying, even though 64 + 1 is also past the end. A block
    // that starts inside and runs out, 60 + 5 = 65 of 64, is a register error. For negative counts
    // the sum decides: 10 - 5 stays inside and gives the CRC error, 0 - 1 wraps past the end.
    const Case cases[] = {
        {"coupler type number", 0, 9, 0, 1, ComErrNo, true},
        {"whole channel", 4, 1, 0, 64, ComErrNo, true},
        {"past the channel's end", 4, 0, 60, 5, ComErrRegResponse, false},
        {"first at the length", 4, 0, 64, 1, ComErrNo, false},
        {"count 0", 0, 9, 0, 0, ComErrNo, false},
        {"position past the last terminal", 5, 0, 0, 1, ComErrRegResponse, false},
        {"negative position", -1, 0, 0, 1, ComErrRegResponse, false},
        {"bit terminal has no channel", 1, 0, 0, 1, ComErrRegResponse, false},
        {"table past the coupler's", 0, 128, 0, 1, ComErrRegResponse, false},
        {"negative first", 0, 9, -1, 1, ComErrNo, false},
        {"negative count inside the table", 0, 9, 10, -5, ComErrCRC, false},
        {"negative count wrapping past the end", 0, 9, 0, -1, ComErrRegResponse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is longer than a channel's 64 registers and filled with a marker, so a
        // changed first word proves a copy. The 77 likewise shows that the call set the error
        // itself.
        std::vector<uint16_t> words(70, 0xBEEF);
        int32_t error = 77;
        EXPECT_EQ(device.readRegisters(c.position, c.table, c.first, c.count, words.data(), &error), S_OK);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(words[0] != 0xBEEF, c.copies);
    }
    uint16_t word = 0;
    int32_t error = 77;
    device.readRegisters(0, 9, 0, 1, &word, &error);
    EXPECT_EQ(word, 3800);
}

TEST_F(OfflineDeviceTest, WritesAnswerZeroForEveryRangeFault)
{
    struct Case {
        const char* what;
        int32_t position, table, first, count;
        int32_t error;
    };
    // The same range faults that a read answers with ComErrRegResponse end a write with ComErrNo,
    // so a caller can't tell from the error that nothing was stored. The negative count inside the
    // table is still reported.
    const Case cases[] = {
        {"past the channel's end", 4, 0, 60, 5, ComErrNo},
        {"position past the last terminal", 5, 0, 0, 1, ComErrNo},
        {"bit terminal", 1, 0, 0, 1, ComErrNo},
        {"first at the length", 4, 0, 64, 1, ComErrNo},
        {"negative count inside the table", 4, 0, 10, -5, ComErrCRC},
    };
    const RegisterImage before = image;
    const std::vector<uint16_t> words(8, 0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t error = 77;
        EXPECT_EQ(device.writeRegisters(c.position, c.table, c.first, c.count, words.data(), &error), S_OK);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(image, before) << "nothing was written";
}

TEST_F(OfflineDeviceTest, WrittenCellsReadBackMarkedWritten)
{
    // A cell that no register holds writes nothing of the block.
    const int32_t tooBig[] = {0x00AB, 0x12345};
    int32_t error = 77;
    // Registers 62 and 63 are the last two of the channel. The first value would fit, so the
    // unwritten cell 62 shows that the whole block is checked before anything is stored.
    device.writeRegisters(4, 1, 62, 2, tooBig, &error);
    EXPECT_EQ(error, ComErrValueRange);
    EXPECT_FALSE(image[4].tables[1].cells[62].written);

    const int32_t cells[] = {-1, 0x00AB};   // a negative cell is a signed register's two's complement
    device.writeRegisters(4, 1, 62, 2, cells, &error);
    EXPECT_EQ(error, ComErrNo);
    EXPECT_TRUE(image[4].tables[1].cells[62].written);
    int32_t back[2] = {-1, -1};
    device.readRegisters(4, 1, 62, 2, back, &error);
    // The read gives the register unsigned, so the -1 written comes back as 65535.
    EXPECT_EQ(back[0], 0xFFFF);
    EXPECT_EQ(back[1], 0x00AB);
    // An unwritten cell reads as the value it holds.
    device.readRegisters(4, 1, 0, 1, back, &error);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(error, ComErrNo);
}

TEST_F(OfflineDeviceTest, NullPointersLeaveTheErrorAsTheCallerSetIt)
{
    int32_t error = 77;
    // The cast picks the 16-bit overload, which a bare nullptr would leave open between the 16-bit
    // and 32-bit ones.
    EXPECT_EQ(device.readRegisters(0, 9, 0, 1, static_cast<uint16_t*>(nullptr), &error), S_OK);
    EXPECT_EQ(error, 77);
    EXPECT_EQ(device.writeRegisters(4, 0, 0, 1, static_cast<const uint16_t*>(nullptr), &error), S_OK);
    EXPECT_EQ(error, 77);
    uint16_t word = 0;
    EXPECT_EQ(device.readRegisters(0, 9, 0, 1, &word, nullptr), S_OK);
    // Without an error pointer the read is skipped as a whole: the word stays 0 instead of
    // becoming 3800.
    EXPECT_EQ(word, 0);
}

TEST_F(OfflineDeviceTest, PortsAreNotImplemented)
{
    int32_t error = 0;
    EXPECT_EQ(OfflineDevice::portOpen(&error), E_NOTIMPL);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(OfflineDevice::portOpen(nullptr), E_POINTER);
    error = 0;
    EXPECT_EQ(OfflineDevice::portSyncTransfer(nullptr, 4, &error), E_POINTER);
    // The error is set to -1 before the missing buffer ends the call.
    EXPECT_EQ(error, -1);
    uint8_t buffer[4] = {};
    EXPECT_EQ(OfflineDevice::portSyncTransfer(buffer, 4, &error), E_NOTIMPL);
    // The made-up pointer is compared and not dereferenced; it shows that the call leaves the
    // caller's pointer alone.
    ILinkParams* params = reinterpret_cast<ILinkParams*>(0x1);
    EXPECT_EQ(OfflineDevice::getDeviceParamObj(&params), E_NOTIMPL);
    EXPECT_EQ(params, reinterpret_cast<ILinkParams*>(0x1));
    EXPECT_EQ(OfflineDevice::getDeviceParamObj(nullptr), E_POINTER);
}

TEST_F(OfflineDeviceTest, TheDeviceInterfaceReportsTheErrorCode)
{
    IHvDeviceObj& obj = device;
    int32_t cell = 0;
    EXPECT_EQ(obj.VbRegSyncReadReq(0, 9, 0, 1, &cell), ComErrNo);
    EXPECT_EQ(cell, 3800);
    // One cell is enough for a count of 5, because both out-of-range calls end before they touch
    // the buffer.
    EXPECT_EQ(obj.VbRegSyncReadReq(4, 0, 60, 5, &cell), ComErrRegResponse);
    EXPECT_EQ(obj.VbRegSyncWriteReq(4, 0, 60, 5, &cell), ComErrNo);
    // Through the interface a null buffer has an error code of its own, while readRegisters leaves
    // the caller's error unchanged.
    EXPECT_EQ(obj.RegSyncReadReq(0, 9, 0, 1, nullptr), ComErrDataBuff);
    EXPECT_EQ(obj.GetDeviceParamObj(), nullptr);
    EXPECT_THROW(tvk::ignoreResult(obj.PortOpen(), "the call must throw"), ComError);
}

} // namespace
