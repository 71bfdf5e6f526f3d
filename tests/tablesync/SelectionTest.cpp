// The rules of the selection tree and the write bracket of the device access, as the simulated
// station sees the calls.
#include <gtest/gtest.h>

#include "interfaces/DeviceFamily.h"
#include "services/offline/tablesync/OnlineAccess.h"
#include "services/offline/tablesync/SelectionTree.h"
#include "sim/lib/SimDeviceObj.h"

namespace {

using namespace tvk;
using namespace tvk::offline::sync;

OnlineTree tree()
{
    OnlineItem coupler{QStringLiteral("Coupler"), 0, -1, -1, {}};
    for (int n : {0, 1, 8, 9, 12, 100})
        coupler.children.push_back(OnlineItem{QStringLiteral("Table %1").arg(n), 0, n, 256, {}});
    OnlineItem terminal{QStringLiteral("Terminal"), 1, -1, -1, {}};
    for (int ch : {0, 1})
        terminal.children.push_back(OnlineItem{QStringLiteral("Channel %1").arg(ch), 1, ch, 64, {}});
    return {coupler, terminal};
}

std::vector<bool> checks(const SelectionTree& s, int d)
{
    std::vector<bool> out;
    for (const auto& t : s.devices()[static_cast<size_t>(d)].tables)
        out.push_back(t.checked);
    return out;
}

TEST(SelectionTree, DefaultTablesFollowTheProcessImageMarker)
{
    struct Case {
        char marker;
        std::vector<bool> coupler;
    };
    for (const Case& c : {Case{'x', {true, true, false, false, false, true}}, Case{'+', {true, true, true, false, true, true}}}) {
        OnlineAccess access;
        access.setCouplerMarker(c.marker);
        const SelectionTree s = SelectionTree::forSaving(tree(), access);
        EXPECT_EQ(checks(s, 0), c.coupler) << c.marker;
        EXPECT_EQ(checks(s, 1), (std::vector<bool>{true, true}));
    }
}

TEST(SelectionTree, PropagatesChecksAndKeepsTheCouplerDefaults)
{
    OnlineAccess access;
    access.setCouplerMarker('x');
    SelectionTree s = SelectionTree::forSaving(tree(), access);
    // Unchecking every table unchecks the device, checking one checks it again.
    s.toggleTable(1, 0);
    EXPECT_TRUE(s.devices()[1].checked);
    s.toggleTable(1, 1);
    EXPECT_FALSE(s.devices()[1].checked);
    s.toggleTable(1, 1);
    EXPECT_TRUE(s.devices()[1].checked);
    // Unchecking the coupler unchecks all its tables; checking it brings back its defaults only.
    s.toggleTable(0, 3);   // table 9 chosen by hand
    s.toggleDevice(0);
    EXPECT_EQ(checks(s, 0), std::vector<bool>(6, false));
    s.toggleDevice(0);
    EXPECT_EQ(checks(s, 0), (std::vector<bool>{true, true, false, false, false, true}));
    // A checked table under an unchecked device is not chosen.
    s.toggleDevice(1);
    s.toggleTable(1, 0);   // checks channel 0 and with it the device again
    s.toggleDevice(1);     // the device unchecked, its tables with it
    const Selection chosen = s.result();
    EXPECT_FALSE(chosen.device(1));
    EXPECT_FALSE(chosen.table(1, 0));
    EXPECT_TRUE(chosen.table(0, 5));
    EXPECT_TRUE(s.canAccept());
    s.toggleDevice(0);
    EXPECT_FALSE(s.canAccept());

    // Restoring: everything chosen, and a device's tables all follow it.
    SavedStation saved;
    saved.devices.push_back(savedDevice(QStringLiteral("c"), 0, 1));
    saved.devices[0].tables.assign(3, tvk::offline::RegisterTable(8));
    SelectionTree r = SelectionTree::forRestoring(saved);
    EXPECT_EQ(checks(r, 0), std::vector<bool>(3, true));
    r.toggleDevice(0);
    r.toggleDevice(0);
    EXPECT_EQ(checks(r, 0), std::vector<bool>(3, true));
}

TEST(OnlineAccess, WritesChannelRegistersInsideTheWriteBracket)
{
    auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    OnlineAccess access(dev.get());
    const int32_t code = family::kTerminalCodeWord;
    struct Case {
        int first, count;
        uint16_t r31;     // the saved data's R31 when the range holds it
        std::vector<std::tuple<QString, int, int>> calls;   // method, first, count
        int r31After;     // the value the bracket leaves in R31
    };
    const Case cases[] = {
        // What was written is read back before the bracket closes.
        {32, 32, 0, {{"RegSyncReadReq", 31, 1}, {"RegSyncWriteReq", 31, 1}, {"RegSyncWriteReq", 32, 32},
                     {"RegSyncReadReq", 32, 32}, {"RegSyncWriteReq", 31, 1}}, 0},
        {30, 4, 0x1111, {{"RegSyncReadReq", 31, 1}, {"RegSyncWriteReq", 31, 1}, {"RegSyncWriteReq", 30, 1},
                         {"RegSyncWriteReq", 32, 2}, {"RegSyncReadReq", 30, 4}, {"RegSyncWriteReq", 31, 1}}, 0x1111},
    };
    for (const Case& c : cases) {
        OnlineTable t(4, 1, 64);
        for (int r = c.first; r < c.first + c.count; ++r)
            t.table.set(r, static_cast<uint16_t>(r == 31 ? c.r31 : 100 + r));
        dev->clearCalls();
        ASSERT_TRUE(access.writeRegisters(t, c.first, c.count).ok());
        std::vector<std::tuple<QString, int, int>> seen;
        std::vector<int32_t> codeWritten;
        for (const auto& call : dev->calls()) {
            if (call.position == 0 && call.tableOrChannel == 9)
                continue;   // the terminal's type, which tells the bracket's code word
            if (call.method == QLatin1String("RegSyncWriteReq") && call.first == 31 && codeWritten.empty())
                codeWritten = call.data;
            EXPECT_EQ(call.position, 4);
            EXPECT_EQ(call.tableOrChannel, 1);
            seen.emplace_back(call.method, call.first, call.count);
        }
        EXPECT_EQ(seen, c.calls) << c.first;
        EXPECT_EQ(codeWritten, std::vector<int32_t>{code});
        uint16_t v = 0;
        dev->station().peek(4, 1, 31, v);
        EXPECT_EQ(v, c.r31After);
        dev->station().peek(4, 1, 33, v);
        EXPECT_EQ(v, 133);
    }
    // Process images and the command table are never written; other coupler tables in one call.
    OnlineTable image(0, 110, 256);
    image.table.set(0, 1);
    dev->clearCalls();
    EXPECT_EQ(access.writeRegisters(image, 0, 1).code, ResultDenied);
    EXPECT_TRUE(dev->calls().empty());
    OnlineTable params(0, 100, 256);
    params.table.set(0, 1);
    dev->station().setWriteProtected(false);
    EXPECT_TRUE(access.writeRegisters(params, 0, 1).ok());
    ASSERT_EQ(dev->calls().size(), 2u) << "one write, and its read back";
    EXPECT_EQ(dev->calls()[1].method, QStringLiteral("RegSyncReadReq"));
}

// A data write that fails inside the bracket: the bracket's end puts back what R31 held before;
// when the end fails as well, the result says that the write protection stays lifted, and a
// station that did not answer is told from one that refused.
TEST(OnlineAccess, AFailedWriteInsideTheBracketEndsItWithTheFormerR31)
{
    struct Case {
        const char* name;
        int32_t dataCode;       // what the write of R32..R33 gets
        bool endFails;          // the bracket's end gets no answer either
        bool unanswered;
        uint16_t r31After;
    };
    const Case cases[] = {
        {"refused", ComErrRegResponse, false, false, 0x0005},
        {"no answer", ComErrTimeout1, false, true, 0x0005},
        {"no answer, and the link is gone", ComErrTimeout1, true, true, family::kTerminalCodeWord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
        dev->station().poke(4, 1, 31, 0x0005);
        sim::SimDeviceObj::Failure data{QStringLiteral("RegSyncWriteReq"), 4, 1, 32, -1, false, c.dataCode};
        dev->addFailure(data);
        if (c.endFails) {
            sim::SimDeviceObj::Failure end{QStringLiteral("RegSyncWriteReq"), 4, 1, 31, -1, false, ComErrTimeout1};
            end.after = 1;   // the code word still went through
            dev->addFailure(end);
        }
        OnlineAccess access(dev.get());
        OnlineTable t(4, 1, 64);
        for (int r = 30; r <= 33; ++r)
            t.table.set(r, static_cast<uint16_t>(r == 31 ? 0x1111 : 100 + r));
        const Result r = access.writeRegisters(t, 30, 4);
        EXPECT_EQ(r.code, ResultWriteFailed);
        EXPECT_TRUE(r.text.startsWith(
            c.unanswered ? QStringLiteral("Pos 4, Channel 1, registers 32... 33: no usable answer (ComErrTimeout1); the "
                                          "station may have taken the write")
                         : QStringLiteral("The selected registers failed to upload. (Pos 4, Channel 1, registers 32... 33")))
            << r.text.toStdString();
        EXPECT_EQ(r.unanswered, c.unanswered);
        // The close's answer was lost: it may have been taken.
        EXPECT_EQ(r.text.contains(QStringLiteral("the write protection of Pos 4, Channel 1 may stay lifted.")), c.endFails);
        EXPECT_EQ(r.unprotected, c.endFails ? QStringLiteral("Pos 4, Channel 1") : QString());
        EXPECT_EQ(r.unprotectedMaybe, c.endFails);
        uint16_t v = 0;
        dev->station().peek(4, 1, 31, v);
        EXPECT_EQ(v, c.r31After);
    }
}

// The code word's write whose answer was lost (the station took it): nothing is written, the bracket
// is closed again (R31 back to what it held); when the close is lost as well, the channel is named
// as one whose write protection stays lifted.
TEST(OnlineAccess, ACodeWordWriteWithoutAnswerIsClosedAgain)
{
    for (const bool closeLost : {false, true}) {
        SCOPED_TRACE(closeLost);
        auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
        dev->station().poke(4, 0, 31, 0x0000);
        if (closeLost) {
            // The close reaches nothing (the code word before it passes this one).
            sim::SimDeviceObj::Failure close{QStringLiteral("RegSyncWriteReq"), 4, 0, 31, 1, false, ComErrTimeout1};
            close.after = 1;
            dev->addFailure(close);
        }
        sim::SimDeviceObj::Failure code{QStringLiteral("RegSyncWriteReq"), 4, 0, 31, 1, false, ComErrTimeout1};
        code.answerLost = true;
        dev->addFailure(code);
        OnlineAccess access(dev.get());
        OnlineTable t(4, 0, 64);
        for (int r = 32; r <= 33; ++r)
            t.table.set(r, static_cast<uint16_t>(200 + r));
        dev->clearCalls();
        const Result r = access.writeRegisters(t, 32, 2);
        EXPECT_EQ(r.code, ResultWriteFailed);
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("Pos 4, Channel 0, R31: no usable answer (ComErrTimeout1); the station may "
                                                     "have taken the write. Nothing was written.")))
            << r.text.toStdString();
        std::vector<int> written;
        for (const auto& c : dev->callsOf(QStringLiteral("RegSyncWriteReq")))
            written.push_back(c.first);
        EXPECT_EQ(written, (std::vector<int>{31, 31})) << "the code word, then the close; no data";
        EXPECT_EQ(r.unprotected, closeLost ? QStringLiteral("Pos 4, Channel 0") : QString());
        uint16_t v = 0;
        dev->station().peek(4, 0, 31, v);
        EXPECT_EQ(v, closeLost ? family::kTerminalCodeWord : 0) << "R31 closed again unless the close was lost";
        dev->station().peek(4, 0, 32, v);
        EXPECT_NE(v, 232);
    }
}

TEST(OnlineAccess, ReadsTheStartUpDataOfTheCoupler)
{
    auto dev = sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SHARE_DIR "/stations/demo.xml"));
    OnlineAccess access(dev.get());
    ASSERT_TRUE(access.readDeviceTypes().ok());
    EXPECT_EQ(access.deviceTypes().length, 11);   // the end terminal is not listed
    EXPECT_EQ(access.deviceTypes().cells[0].value, 3880);
    int32_t type = 0;
    ASSERT_TRUE(access.deviceTypeAt(4, type).ok());
    EXPECT_EQ(type, 2752);
    ASSERT_TRUE(access.readCouplerType().ok());
    EXPECT_EQ(access.couplerClass(), 1);
    dev->failNext(QStringLiteral("RegSyncReadReq"), -1);
    const Result r = access.readProcessImageInfo();
    EXPECT_EQ(r.code, ResultReadFailed);
    OnlineTable t(0, 5, 4);
    dev->failNext(QStringLiteral("RegSyncReadReq"), -1);
    EXPECT_EQ(access.readRegisters(t, 0, 0).text, QStringLiteral("Register download failed: Pos 0, Table 5 (Code = 4294967295, ComErrNotImplemented)"));
    // No device object: the reads fail as reads.
    OnlineAccess none;
    EXPECT_EQ(none.readDeviceTypes().code, ResultReadFailed);
}

} // namespace
