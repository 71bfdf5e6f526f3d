// The register protocol against the simulated LON terminal: identification, slot table, commands
// and slot transfers in both lengths.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "LonFixture.h"
#include "ext/lon/model/NvImage.h"
#include "ext/lon/protocol/LonRegisters.h"
#include "sim/lib/LonTerminal.h"
#include "sim/lib/SimDeviceObj.h"

using namespace tvk::lon;
using tvk::test::makeProject;
using tvk::test::shippedSnvtList;

namespace {

// The station built in open() has the coupler at 0, a plain terminal at 1 and the LON terminal at
// 2.
constexpr int kPos = 2;

// Drives a TransferTask step by step against a simulated station. Each open() builds a new
// station, register access and slot table, but the task stays the same object, so its buffer and
// state carry over from one open() to the next within a test.
class LonTransfer : public ::testing::Test {
protected:
    void SetUp() override { open(0xB200); }

    void open(uint16_t firmware, int activeSlot = 0)
    {
        // The firmware goes into the XML as a decimal number: 0xB200 is written as 45568.
        const QString text = QStringLiteral("<Station><Coupler type=\"3880\"/><Terminal word=\"0x8401\"/>"
                                            "<Terminal type=\"6251\" channels=\"1\">"
                                            "<Option name=\"lonFirmware\" value=\"%1\"/><Option name=\"activeSlot\" value=\"%2\"/>"
                                            "</Terminal></Station>")
                                 .arg(firmware)
                                 .arg(activeSlot);
        QString error;
        // release() hands the station over to the shared pointer. On a parse error the pointer is
        // null and the text is in error.
        std::shared_ptr<tvk::sim::Station> s(tvk::sim::Station::fromXml(text, &error).release());
        ASSERT_TRUE(s) << error.toStdString();
        dev = std::make_shared<tvk::sim::SimDeviceObj>(s);
        regs = std::make_unique<LonRegisters>(dev, kPos);
        bool pageFailed = false;
        // The transfer steps are given this table, so it has to match the new station before a
        // test starts one.
        ASSERT_EQ(regs->readSlots(table, pageFailed), 0);
    }

    // The reference belongs to the station of the current dev. Fetch it again after open(), which
    // replaces that station.
    tvk::sim::LonTerminal& terminal() { return *tvk::sim::findLonTerminal(dev->station()); }

    uint16_t r31()
    {
        // The start value is not 0, so a peek that delivers nothing cannot pass for a cleared code
        // word. The value is taken from the station directly, not by a request through dev.
        uint16_t v = 0xDEAD;
        dev->station().peek(kPos, 0, 31, v);
        return v;
    }

    // Runs the task until it stops; the last non-zero code, or 0.
    int runToEnd(const TransferTask::Hooks& hooks = {})
    {
        int code = 0;
        // The guard ends a task that never stops. It must stay above the 576 data steps of the
        // long transfer plus the steps around them.
        for (int guard = 0; guard < 2000 && (task.state() != 0 || task.busy()); ++guard) {
            // Steps after a failure may return 0 again, so only a non-zero code replaces the one
            // remembered.
            const int c = task.stepOnce(*regs, table, hooks);
            if (c != 0)
                code = c;
        }
        return code;
    }

    int download(const LonProject& project, int slot, bool withNames)
    {
        // BuildImage works on a copy, which leaves the caller's project as it was.
        LonProject p = project;
        // The image has to be in the task's buffer before the start, because the download sends
        // that buffer.
        BuildImage(p, shippedSnvtList(), task.buffer(), withNames);
        // The last argument tells the task whether the target is the active slot, which it refuses
        // to overwrite.
        task.startDownload(slot, transferPairs(terminal().firmware), table.active == slot);
        return runToEnd();
    }

    std::shared_ptr<tvk::sim::SimDeviceObj> dev;
    std::unique_ptr<LonRegisters> regs;
    SlotTable table;
    TransferTask task;
};

} // namespace

TEST_F(LonTransfer, IdentityInDisplayOrder)
{
    LonIdentity id;
    ASSERT_EQ(regs->readIdentity(id), LonRegisters::IdentStep::None);
    EXPECT_EQ(id.firmware, 0xB200);
    EXPECT_EQ(id.programId, (ProgramId{0x8F, 0xF9, 0xC2, 0x46, 0x00, 0x02, 0x04, 0x00}));
    EXPECT_EQ(id.neuronId, (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    // Each request recorded so far, the slot reading in open() included, must have gone to the LON
    // terminal.
    for (const auto& c : dev->calls())
        EXPECT_EQ(c.position, kPos);

    // The next read fails, and the step reported is Firmware, so the firmware is the first thing
    // read.
    dev->failNext(QStringLiteral("RegSyncReadReq"), tvk::ComErrTimeout1);
    EXPECT_EQ(regs->readIdentity(id), LonRegisters::IdentStep::Firmware);
}

TEST_F(LonTransfer, SlotTableAndNoActiveSlotOutsideTheRange)
{
    EXPECT_TRUE(table.holdsProject(0));
    EXPECT_FALSE(table.holdsProject(1));
    EXPECT_EQ(table.active, 0);
    // Slots run from 0 to 7. A 9 from the terminal must become -1, not an index into the table.
    terminal().activeSlot = 9;
    terminal().slotImages[4] = terminal().slotImages[0];
    // Set to true beforehand, so the check below proves that readSlots clears it itself.
    bool pageFailed = true;
    ASSERT_EQ(regs->readSlots(table, pageFailed), 0);
    EXPECT_FALSE(pageFailed);
    EXPECT_EQ(table.active, -1);
    EXPECT_TRUE(table.holdsProject(4));

    dev->failNext(QStringLiteral("RegSyncReadReq"), tvk::ComErrTimeout1);
    // The caller gets the slot table's own error code here, not the time-out code of the device.
    EXPECT_EQ(regs->readSlots(table, pageFailed), kErrSlotRead);
}

TEST(LonFirmware, TransferLengthAndFeatures)
{
    struct Case {
        uint16_t firmware;
        int pairs;
        bool current;
        bool neuron;
    };
    // Length and neuron ID do not simply grow with the version: 0xB1FF falls back to 320 pairs
    // between two versions with 576, and 0xB1FE has the long transfer without showing the neuron
    // ID.
    const Case cases[] = {{0xB0FF, 320, false, false}, {0xB100, 576, true, true}, {0xB1FE, 576, true, false},
                          {0xB1FF, 320, true, false}, {0xB200, 576, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(transferPairs(c.firmware), c.pairs) << std::hex << c.firmware;
        EXPECT_EQ(firmwareCurrent(c.firmware), c.current) << std::hex << c.firmware;
        EXPECT_EQ(neuronIdShown(c.firmware), c.neuron) << std::hex << c.firmware;
    }
}

TEST_F(LonTransfer, CommandsReachTheTerminalWithoutCodeWord)
{
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t pageError = -1;
    EXPECT_EQ(regs->command(kCmdServicePin, 0, pageError), 0);
    EXPECT_EQ(pageError, 0);
    EXPECT_EQ(regs->command(kCmdResetNeuron, 0, pageError), 0);
    // The terminal notes each command with its argument in order of arrival: the service pin
    // first, then the reset.
    EXPECT_EQ(terminal().commands, (std::vector<std::pair<uint16_t, uint16_t>>{{0x80F0, 0}, {0x80E0, 0}}));
    EXPECT_EQ(r31(), 0);
}

TEST_F(LonTransfer, DownloadThenUploadByteForByteInBothLengths)
{
    // One version for each length: 0xB0FF moves 320 pairs, 0xB200 moves 576.
    for (uint16_t firmware : {uint16_t(0xB0FF), uint16_t(0xB200)}) {
        open(firmware);
        const int pairs = transferPairs(firmware);
        const LonProject sent = makeProject("Plant", {{"nvoSwitch", 94, true}, {"nviTemp", 38, false}}, 0x5C);
        std::vector<QString> dumps;
        // Names go into the image only for the long transfer. They start at byte 1280, which is
        // exactly where 320 pairs of 4 bytes end.
        ASSERT_EQ(download(sent, 3, pairs == 576), 0) << std::hex << firmware;
        EXPECT_TRUE(terminal().lastDownloadTaken);
        // Only the part transferred is compared: 1280 bytes for the short length, 2304 for the
        // long one.
        EXPECT_EQ(terminal().slotImages[3].left(4 * pairs), task.buffer().left(4 * pairs));
        // The low byte is the model 0x5C of the project; the high byte 0x04 is the byte before it
        // in the program ID.
        EXPECT_EQ(terminal().slotWord(3), 0x045C);
        // The command that ends a download comes last and carries the checksum as its argument.
        EXPECT_EQ(terminal().commands.back(), std::make_pair(uint16_t(0xCCFF), task.checksum()));
        EXPECT_EQ(r31(), 0) << "the code word is cleared after the transfer";

        bool pageFailed = false;
        // The table in hand dates from before the download and shows slot 3 as empty, so the
        // upload needs it read again.
        ASSERT_EQ(regs->readSlots(table, pageFailed), 0);
        ASSERT_TRUE(table.holdsProject(3));
        // Emptied so that the bytes compared later can only have come from the upload.
        task.buffer().fill('\0');
        bool uploaded = false;
        int lastPercentStep = -1;
        TransferTask::Hooks hooks;
        hooks.uploaded = [&] { uploaded = true; };
        // k counts the pairs from 0, so the last call carries pairs - 1.
        hooks.progress = [&](bool upload, int k, int n) {
            EXPECT_TRUE(upload);
            EXPECT_EQ(n, pairs);
            lastPercentStep = k;
        };
        hooks.dump = [&](const QString& line) { dumps.push_back(line); };
        task.startUpload(3, pairs);
        ASSERT_EQ(runToEnd(hooks), 0);
        EXPECT_TRUE(uploaded);
        EXPECT_EQ(lastPercentStep, pairs - 1);
        // One dump line covers four pairs, that is 16 bytes: 80 lines for the short transfer and
        // 144 for the long one.
        EXPECT_EQ(static_cast<int>(dumps.size()), pairs / 4);
        EXPECT_EQ(task.buffer().left(4 * pairs), terminal().slotImages[3].left(4 * pairs));
        EXPECT_EQ(r31(), 0);

        LonProject back;
        ASSERT_TRUE(TakeOverImage(task.buffer(), shippedSnvtList(), pairs == 576, back));
        EXPECT_EQ(back.nameText(), QStringLiteral("Plant"));
        EXPECT_EQ(back.model(), 0x5C);
        // The short transfer brings no names, so the first record gets the substitute NV0. Type
        // and direction are not affected by that.
        EXPECT_EQ(NameToText(back.records[0].name), pairs == 576 ? QStringLiteral("nvoSwitch") : QStringLiteral("NV0"));
        EXPECT_EQ(back.records[1].snvtIndex, 38u);
    }
}

TEST_F(LonTransfer, RefusedSlots)
{
    open(0xB200, 2);
    const LonProject p = makeProject("P", {{"a", 94, true}});
    struct Case {
        int slot;
        int code;
    };
    // The three reasons for a refusal: slot 0 is read-only, slot 2 was opened as the active one,
    // and 8 is the first number beyond the range.
    for (const Case& c : {Case{0, kErrSlotReadOnly}, Case{2, kErrSlotActive}, Case{8, kErrSlotInvalid}}) {
        EXPECT_EQ(download(p, c.slot, true), c.code) << c.slot;
        // A refused download must not leave the registers open either.
        EXPECT_EQ(r31(), 0) << c.slot;
        EXPECT_FALSE(task.busy());
    }
    // Slot 5 holds nothing, and an upload from it ends with a code of its own instead of
    // delivering an empty image.
    task.startUpload(5, 576);
    EXPECT_EQ(runToEnd(), kErrNoProjectInSlot);
    EXPECT_EQ(errorText(kErrNoProjectInSlot), QStringLiteral("sorry, please select slot with a valid project!"));
}

TEST_F(LonTransfer, DeviceErrorOnTheTenthUploadStepStopsAndClosesTheCodeWord)
{
    task.startUpload(0, 576);
    // Runs up to the point where steps 0 to 8 of the data phase, state 3, are done and the tenth
    // is next. The failure must be planned only then, or an earlier read would use it up.
    while (!(task.state() == 3 && task.step() == 9))
        ASSERT_EQ(task.stepOnce(*regs, table, {}), 0);
    dev->failNext(QStringLiteral("RegSyncReadReq"), tvk::ComErrTimeout1);
    EXPECT_EQ(task.stepOnce(*regs, table, {}), kErrUploadTimeout);
    EXPECT_TRUE(isConnectionError(kErrUploadTimeout));
    // The failing step itself ends the transfer and clears the code word; no further step is
    // needed for it.
    EXPECT_EQ(task.state(), 0);
    EXPECT_EQ(r31(), 0);
    // Stepping a task that has ended returns 0 and starts nothing.
    EXPECT_EQ(task.stepOnce(*regs, table, {}), 0);
    EXPECT_FALSE(task.busy());
}

TEST_F(LonTransfer, AFailedEndOfDownloadIsReported)
{
    LonProject p = makeProject("P", {{"a", 94, true}});
    BuildImage(p, shippedSnvtList(), task.buffer(), true);
    task.startDownload(4, 576, false);
    // State 6 with step 576 means that the last pair, 575, has gone out and the next write is the
    // end command.
    while (!(task.state() == 6 && task.step() == 576))
        ASSERT_EQ(task.stepOnce(*regs, table, {}), 0);
    dev->failNext(QStringLiteral("RegSyncWriteReq"), tvk::ComErrTimeout1);
    EXPECT_EQ(task.stepOnce(*regs, table, {}), kErrEndDownload);
    EXPECT_FALSE(terminal().lastDownloadTaken);
    // The code word is cleared although the end command failed just before.
    EXPECT_EQ(r31(), 0);
}

// The end of a download that the terminal refused is not taken; one whose answer was lost may
// have been: the terminal holds the project, and the text says so instead of "did not take".
TEST_F(LonTransfer, AnEndOfDownloadWithoutAnswerIsNotCalledRefused)
{
    const struct {
        const char* name;
        int32_t code;
        bool answerLost;
        bool taken;
        const char* text;
    } cases[] = {
        {"refused", tvk::ComErrRegResponse, false, false, "sorry, the terminal did not take the end of the download..."},
        {"no answer", tvk::ComErrTimeout1, true, true,
         "sorry, the end of the download: no usable answer (ComErrTimeout1); the station may have taken the write."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(0xB200);
        LonProject p = makeProject("P", {{"a", 94, true}});
        BuildImage(p, shippedSnvtList(), task.buffer(), true);
        task.startDownload(4, 576, false);
        while (!(task.state() == 6 && task.step() == 576))
            ASSERT_EQ(task.stepOnce(*regs, table, {}), 0);
        // Hits the next write of R48 at this position, once. The start command used the same
        // register, so the failure is planned only after the data have been sent.
        tvk::sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), kPos, 0, 48, 1, false, c.code};
        // With a lost answer the terminal carries the write out and only the reply is missing, so
        // the project is taken despite the error code.
        f.answerLost = c.answerLost;
        dev->addFailure(f);
        // Both cases return the same code. Only deviceCode() tells them apart, and the text shown
        // depends on it.
        EXPECT_EQ(task.stepOnce(*regs, table, {}), kErrEndDownload);
        EXPECT_EQ(task.deviceCode(), c.code);
        EXPECT_EQ(terminal().lastDownloadTaken, c.taken);
        EXPECT_EQ(transferErrorText(kErrEndDownload, task.deviceCode()), QString::fromLatin1(c.text));
        EXPECT_EQ(r31(), 0);
    }
}

TEST_F(LonTransfer, TheTerminalRefusesACorruptedImage)
{
    LonProject p = makeProject("P", {{"a", 94, true}});
    BuildImage(p, shippedSnvtList(), task.buffer(), true);
    task.buffer()[40] = 'x';   // behind the CRC's back
    task.startDownload(4, 576, false);
    // The transfer itself ends without an error, since each write was answered. That the terminal
    // rejected the image shows only in its own state.
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_FALSE(terminal().lastDownloadTaken);
    EXPECT_TRUE(terminal().slotImages[4].isEmpty());
}

// The code word that opens the data registers is checked before anything of a transfer is sent: a
// code word refused or without answer starts no upload or download (the slot keeps its project),
// and it is cleared again. A clearing at the end of a transfer that was not answered as done is
// told: the registers may still be open, and the next end clears them again.
TEST_F(LonTransfer, TheCodeWordOfATransferIsCheckedOnBothEnds)
{
    const LonProject p = makeProject("P", {{"a", 94, true}});
    for (const bool upload : {false, true}) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(upload ? "upload" : "download") + (lost ? ", answer lost" : ", refused"));
            open(0xB200);
            // A copy, not a reference, so it still shows the old slots after the attempt.
            const auto slotsBefore = terminal().slotImages;
            const size_t commandsBefore = terminal().commands.size();
            // Meets the first write of R31, the one that opens the registers. The clearing after
            // it is the second write and goes through.
            tvk::sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), kPos, 0, 31, 1, false,
                                              lost ? tvk::ComErrTimeout1 : tvk::ComErrRegResponse};
            f.answerLost = lost;
            dev->addFailure(f);
            // open() has already read the slot table; without this the check for no reads would
            // find those calls.
            dev->clearCalls();
            if (upload) {
                task.startUpload(0, 576);
                EXPECT_EQ(runToEnd(), kErrCodeWord);
            } else {
                EXPECT_EQ(download(p, 4, true), kErrCodeWord);
            }
            EXPECT_EQ(errorText(kErrCodeWord), QStringLiteral("sorry, disabling write-protection failed..."));
            // R31 takes the code word and R4 selects the page. A write to any other register would
            // belong to the transfer.
            for (const auto& call : dev->callsOf(QStringLiteral("RegSyncWriteReq")))
                EXPECT_TRUE(call.first == 31 || call.first == 4) << "nothing of the transfer: R" << call.first;
            EXPECT_TRUE(dev->callsOf(QStringLiteral("RegSyncReadReq")).empty());
            EXPECT_EQ(terminal().slotImages, slotsBefore);
            EXPECT_EQ(terminal().commands.size(), commandsBefore) << "no start command";
            EXPECT_EQ(r31(), 0);
            EXPECT_FALSE(task.codeWordOpen());
        }
    }
    // The end of a download whose code word is not cleared.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "clearing without answer" : "clearing refused");
        open(0xB200);
        LonProject q = p;
        BuildImage(q, shippedSnvtList(), task.buffer(), true);
        task.startDownload(4, 576, false);
        while (!(task.state() == 6 && task.step() == 576))
            ASSERT_EQ(task.stepOnce(*regs, table, {}), 0);
        // Planned after the data phase, so the opening write of R31 is already done and this one
        // hits the clearing.
        tvk::sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), kPos, 0, 31, 1, false,
                                          lost ? tvk::ComErrTimeout1 : tvk::ComErrRegResponse};
        f.answerLost = lost;
        dev->addFailure(f);
        std::vector<int32_t> told;
        TransferTask::Hooks hooks;
        hooks.codeWordLeft = [&](int32_t code) { told.push_back(code); };
        EXPECT_EQ(task.stepOnce(*regs, table, hooks), 0) << "the download itself was taken";
        EXPECT_TRUE(terminal().lastDownloadTaken);
        EXPECT_EQ(told, std::vector<int32_t>{lost ? tvk::ComErrTimeout1 : tvk::ComErrRegResponse});
        EXPECT_TRUE(task.codeWordOpen()) << "may still be open: cleared again at the view's end";
        // The planned failure was good for one write, so this second clearing succeeds and the
        // mark is taken back.
        EXPECT_EQ(task.abandon(*regs), 0) << "the code word is cleared";
        EXPECT_EQ(r31(), 0);
        EXPECT_FALSE(task.codeWordOpen());
    }
}

// A command goes to R48 of page 16 only: when the page select is refused or gets no answer, no
// command is written (it would land in another page), and the page's code comes back.
TEST_F(LonTransfer, ACommandIsSentOnlyAfterItsPageSelectWasTaken)
{
    for (const uint16_t command : {uint16_t(kCmdResetNeuron), uint16_t(kCmdServicePin), uint16_t(kCmdSetActive),
                                   uint16_t(kCmdFactorySettings)}) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::to_string(command) + (lost ? ", answer lost" : ", refused"));
            open(0xB200);
            const int32_t code = lost ? tvk::ComErrTimeout1 : tvk::ComErrRegResponse;
            // R4 is the page select, the first write that each command makes.
            tvk::sim::SimDeviceObj::Failure f{QStringLiteral("RegSyncWriteReq"), kPos, 0, 4, 1, false, code};
            f.answerLost = lost;
            dev->addFailure(f);
            dev->clearCalls();
            int32_t pageError = 0;
            EXPECT_EQ(regs->command(command, 3, pageError), code);
            // The code comes back twice: as the result and as pageError, which lets the caller see
            // that the page select failed and not the command.
            EXPECT_EQ(pageError, code);
            EXPECT_TRUE(terminal().commands.empty());
            for (const auto& call : dev->callsOf(QStringLiteral("RegSyncWriteReq")))
                EXPECT_EQ(call.first, 4) << "no command register written";
        }
    }
}

// The code word is cleared at every end of a transfer, and a clearing the terminal refuses or
// leaves unanswered is told (the registers may still be open): at the end of an upload as at the
// end of a download, and at every error exit, where the transfer's own failure came first.
TEST_F(LonTransfer, EveryEndTellsACodeWordThatWasNotCleared)
{
    using tvk::sim::SimDeviceObj;
    // Builds a failure for one register; after is the number of matching requests let through
    // first. The answer counts as lost only for a write with an unanswered code, because a read
    // changes nothing that could have been carried out.
    const auto failing = [](const char* method, int reg, int32_t code, int after = 0) {
        SimDeviceObj::Failure f{QString::fromLatin1(method), kPos, 0, reg, 1, false, code};
        f.after = after;
        f.answerLost = tvk::comErrAnswerLost(code) && QLatin1String(method) == QLatin1String("RegSyncWriteReq");
        return f;
    };
    // Each row is one way a transfer can end. R48 takes both the start and the end command, so the
    // row for a failing end lets one write of it pass first.
    const struct {
        const char* end;
        bool upload;
        int slot;
        std::optional<SimDeviceObj::Failure> step;   // the failure that ends the transfer, if any
        int code;                                    // what the transfer ends with
    } ends[] = {
        {"the end of an upload", true, 0, std::nullopt, 0},
        {"the end of a download", false, 4, std::nullopt, 0},
        {"the page select refused", true, 0, failing("RegSyncWriteReq", 4, tvk::ComErrRegResponse), kErrPage},
        {"the start of the upload refused", true, 0, failing("RegSyncWriteReq", 48, tvk::ComErrRegResponse), kErrStartUpload},
        {"upload data without answer", true, 0, failing("RegSyncReadReq", 52, tvk::ComErrTimeout1), kErrUploadTimeout},
        {"a slot without a project", true, 5, std::nullopt, kErrNoProjectInSlot},
        {"the start of the download without answer", false, 4, failing("RegSyncWriteReq", 48, tvk::ComErrTimeout1),
         kErrStartDownload},
        {"download data refused", false, 4, failing("RegSyncWriteReq", 50, tvk::ComErrRegResponse), kErrDownloadTimeout},
        {"the end of the download without answer", false, 4, failing("RegSyncWriteReq", 48, tvk::ComErrTimeout1, 1),
         kErrEndDownload},
        {"slot 0, read-only", false, 0, std::nullopt, kErrSlotReadOnly},
    };
    const LonProject p = makeProject("P", {{"a", 94, true}});
    for (const auto& e : ends) {
        // Each of the ten ends runs with both kinds of failed clearing, which makes twenty
        // transfers.
        for (const int32_t clearing : {int32_t(tvk::ComErrRegResponse), int32_t(tvk::ComErrTimeout1)}) {
            SCOPED_TRACE(std::string(e.end) + ", the clearing " + (clearing == tvk::ComErrTimeout1 ? "without answer" : "refused"));
            // The station is new, but the task still has its code word marked as open from the run
            // before, so each start must also work from that state.
            open(0xB200);
            if (e.step)
                dev->addFailure(*e.step);
            dev->addFailure(failing("RegSyncWriteReq", 31, clearing, 1));   // the first write of R31 opens
            std::vector<int32_t> told;
            TransferTask::Hooks hooks;
            hooks.codeWordLeft = [&](int32_t code) { told.push_back(code); };
            if (e.upload) {
                task.startUpload(e.slot, 576);
            } else {
                LonProject q = p;
                BuildImage(q, shippedSnvtList(), task.buffer(), true);
                task.startDownload(e.slot, 576, false);
            }
            // The transfer keeps its own result, 0 included; the failed clearing is told through
            // the hook and does not replace it.
            EXPECT_EQ(runToEnd(hooks), e.code);
            EXPECT_EQ(told, std::vector<int32_t>{clearing}) << "told once, with its code";
            EXPECT_TRUE(task.codeWordOpen()) << "may still be open: cleared again at the view's end";
            // A task can be idle while its code word is still open, so whoever drops it must ask
            // codeWordOpen() and not only busy().
            EXPECT_FALSE(task.busy());
        }
    }
}
