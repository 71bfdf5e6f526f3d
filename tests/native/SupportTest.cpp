// The native support library: the module log's discard rule and truncation, the UserData loader,
// the direction and type tables and the typed values.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "native/support/NativeModule.h"
#include "native/support/log/ModuleLog.h"
#include "native/support/pd/DynValue.h"
#include "native/support/pd/LeaveZeros.h"
#include "native/support/pd/ProcessData.h"
#include "native/support/pd/VarTables.h"
#include "services/mapping/model/DataTypes.h"

using namespace tvk::native;

namespace {

// The log turns the closing LF into CR LF, so a line of this length takes length + 2 bytes of the
// buffer: 102 characters fill 104 bytes.
void putLine(LOG_CReport& log, int length)
{
    log.Put(QString(length, QLatin1Char('x')) + QLatin1Char('\n'));
}

QByteArray firstLine(const LOG_CReport& log)
{
    const QByteArray t = log.text();
    return t.left(t.indexOf("\r\n"));
}

} // namespace

// Each discard drops whole lines from the front until at least 256 bytes are free and puts one
// note line with the running total in their place. In the last case the 313th line triggers the
// second discard: note and 4 lines free only 32 + 4 * 52 = 240 bytes, so a fifth line goes as
// well, giving 292.
TEST(ModuleLog, DiscardDropsWholeLinesAndCountsThemInTheNoteLine)
{
    struct Case {
        int lineLength;         // characters before CR LF
        int lines;              // lines logged
        // Compared as a prefix. With 153 lines nothing is dropped yet, so the first line is still
        // one of the logged ones and has no note before it.
        const char* note;       // first line afterwards
    };
    // 16000 bytes hold 153 lines of 104 bytes; the 154th makes room by 3 lines (312 >= 256).
    // Lines of 50 characters: 5 lines the first time; then the note line (32 bytes) and 5 more
    // lines are dropped and the note replaced: 5 + 6 - 1 = 10.
    const Case cases[] = {
        {102, 153, "xxxxxxxxxx"},
        {102, 154, "... 3 lines has been discarded"},
        {300, 53, "... 1 line has been discarded"},
        {50, 308, "... 5 lines has been discarded"},
        {50, 314, "... 10 lines has been discarded"},
    };
    // Every case gets a log of its own, because both the buffer's fill and the discard count build
    // up from line to line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        LOG_CReport log;
        for (int i = 0; i < c.lines; ++i)
            putLine(log, c.lineLength);
        EXPECT_TRUE(firstLine(log).startsWith(c.note)) << firstLine(log).constData();
        EXPECT_LT(log.text().size(), LOG_CReport::kBufferSize - 1);
        // The line that caused the discard must itself arrive complete, since room is made at the
        // old end of the text.
        EXPECT_TRUE(log.text().endsWith("x\r\n"));
    }
}

// With no line end in the buffer there is no boundary to cut at, so the whole text goes. Only the
// few characters put after that point remain, fewer than 20 of kBufferSize + 10, and since the
// discard count is of lines it stays 0.
TEST(ModuleLog, TextWithoutLineEndIsEmptiedWhole)
{
    LOG_CReport log;
    for (int i = 0; i < LOG_CReport::kBufferSize + 10; ++i)
        log.PutChar('a');
    EXPECT_LT(log.text().size(), 20);
    EXPECT_EQ(log.discarded(), 0u);
}

// Both formatters cut an overlong result and append a 29-character mark, but at different limits:
// Printf keeps 8162 characters (8191 with the mark), LOG_Format keeps 994 (1023 with the mark).
TEST(ModuleLog, LongFormatResultsAreCutWithTheMark)
{
    const std::string long9000(9000, 'y');
    LOG_CReport log;
    log.Printf("%s", long9000.c_str());
    const QByteArray t = log.text();
    ASSERT_EQ(t.size(), 8162 + 29);
    // The y directly before the mark shows that the mark follows the kept text and does not
    // overwrite its end.
    EXPECT_TRUE(t.endsWith("y<- some char's are truncated!"));

    const QByteArray f = LOG_Format("%s", long9000.c_str());
    EXPECT_EQ(f.size(), 994 + 29);
    EXPECT_EQ(LOG_Format("%d lines", 3), QByteArray("3 lines"));
}

// Runs the check through three states in order: no path set, path set but folder missing, folder
// present. The text put in during the second state has to survive the failed check, because the
// third check is the one that writes it to disk.
TEST(ModuleLog, DirectoryCheckNamesTheFirstMissingFolderAndFlushes)
{
    QTemporaryDir dir;
    LOG_CReport log;
    QString message;
    EXPECT_FALSE(log.CheckDirectory(message)) << "no file name set";
    EXPECT_EQ(message, QStringLiteral("Log directory invalid\n"));

    log.SetPath(dir.filePath(QStringLiteral("Report/HvReportSrv.log")));
    log.Put("line\n");
    EXPECT_FALSE(log.CheckDirectory(message));
    // The message names the missing folder, not the log file inside it.
    EXPECT_EQ(message, QStringLiteral("Log directory invalid\n") + dir.filePath(QStringLiteral("Report")));
    EXPECT_FALSE(QFile::exists(log.path()));

    QDir(dir.path()).mkdir(QStringLiteral("Report"));
    EXPECT_TRUE(log.CheckDirectory(message));
    // Declared after the temporary directory, so it is destroyed and closed before the directory
    // is removed; an open file can block the removal on Windows.
    QFile f(log.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the comparison sees the raw bytes, including
    // the CR LF made from the single LF.
    EXPECT_EQ(f.readAll(), QByteArray("line\r\n"));
}

// Load returns 0 on success and -1 on failure, and only the message tells a null variant from XML
// that does not parse. The same object is used for all three loads, so a failed load must not
// spoil the next one.
TEST(UserDataLoader, EachFailureHasItsOwnMessage)
{
    CUserDataXml u;
    QString message;
    EXPECT_EQ(u.Load(QVariant(), message), -1);
    EXPECT_EQ(message, QStringLiteral("No UserData"));
    EXPECT_EQ(u.Load(QStringLiteral("<Params><LanguageId>7"), message), -1);
    EXPECT_EQ(message, QStringLiteral("Invalid UserData"));
    ASSERT_EQ(u.Load(QStringLiteral("<Params><LanguageId>7</LanguageId></Params>"), message), 0);
    EXPECT_EQ(ReadLanguageId(u), 7);
}

TEST(VarTables, NamesCodesAndSizesAgreeWithTheMappingModel)
{
    int count = 0;
    const VarTypeRow* rows = varTypeTable(count);
    ASSERT_EQ(count, 29);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(varTypeByName(QLatin1String(rows[i].name)), rows[i].code);
        EXPECT_GT(rows[i].bits, 0);
        // The mapping model need not know every code in the table; sizes are compared only where
        // both have the type.
        if (const auto* model = tvk::mapping::findBuiltInDataType(rows[i].code))
            EXPECT_EQ(model->bits, rows[i].bits);
    }
    EXPECT_EQ(varTypeByName(QStringLiteral("uint16")), -1) << "names are case-sensitive";
    // A code without a row gives -1, not 0, so it can't be mistaken for a size.
    EXPECT_EQ(bitSizeOf(30), -1);
    EXPECT_STREQ(varTypeByCode(22)->iec, "n/a");
    EXPECT_EQ(bitSizeOf(29), 4);
    EXPECT_EQ(varDirByName(QStringLiteral("HIDDEN_OUTPUT")), 7);
    EXPECT_EQ(outputFlagOf(5), 1);
    // The flag has three states: an unknown direction gives -1, which is different from a known
    // direction that is no output.
    EXPECT_EQ(outputFlagOf(9), -1);
}

// An offset is written as register.bit and stored as one bit number: 3.15 becomes 3 * 16 + 15 =
// 63. Bits run from 0 to 15, so 3.16 is not carried over into register 4. A bad offset or an
// unknown direction such as OUT does not fail the scan, which still returns 0; the fields are just
// left at -1.
TEST(ProcessDataParse, VariablesChannelsAndTheGlobalElement)
{
    tvk::xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        "<Station><Devices><ProcessDataGlobal><Result><Description>Mapping not supported</Description></Result>"
        "</ProcessDataGlobal><Device Name=\"QT1xx4-0000\" Pos=\"1\"><ProcessData><Channel Number=\"0\">"
        "<Variable Name=\"a\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"3.15\" Table=\"114\"/>"
        "<Variable Name=\"b\" Dir=\"OUT\" Type=\"UINT16\" Offset=\"3.16\" Table=\"110\"/></Channel>"
        "<Channel Number=\"1\"/></ProcessData></Device></Devices></Station>")));
    LOG_CReport log;
    std::vector<PD_CChannel> channels;
    const tvk::xml::Node device = doc.selectSingleNode(QStringLiteral("//Device"));
    ASSERT_EQ(PD_ParseProcessData(device, channels, log), 0);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].variables[0].offset, 63);
    EXPECT_EQ(channels[0].variables[1].offset, -1) << "3.16 leaves the offset unset";
    EXPECT_EQ(channels[0].variables[1].output, -1);
    // A channel without variables is kept in the list; asking it for its first variable gives null
    // and a log entry, so callers have to check the pointer.
    EXPECT_EQ(PD_FirstProcessVariable(channels[1], log), nullptr);
    EXPECT_TRUE(log.text().contains("No Variable found."));

    // The global element is a sibling of the device, not a child, yet it is found from the device
    // node.
    const ProcessDataGlobal g = PD_ParseProcessDataGlobal(device, log);
    // The Result element holds a description but no status, and the status then reads -32768.
    EXPECT_EQ(g.status, -32768);
    EXPECT_EQ(g.message, QStringLiteral("Mapping not supported"));

    PD_CDevice d;
    EXPECT_EQ(PD_ParseDevice(device, d), 0);
    EXPECT_EQ(d.position, 1);
}

// An incomplete channel or variable fails the scan (readers of whole process data stop there) but is
// kept with what it holds: a reader of one variable's direction and offset still finds it.
TEST(ProcessDataParse, IncompleteElementsFailTheScanButKeepWhatTheyHold)
{
    const struct {
        const char* name;
        const char* channel;   // Channel element with the CONTROL variable
        // The number expected after the scan: -1 when the attribute is missing or is not a number.
        int number;
    } cases[] = {
        {"channel without Number", "<Channel><Variable Name=\"c\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\" Table=\"110\"/></Channel>", -1},
        {"Number not a number", "<Channel Number=\"x\"><Variable Name=\"c\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\" Table=\"110\"/></Channel>", -1},
        {"variable without Table", "<Channel Number=\"0\"><Variable Name=\"c\" Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\"/></Channel>", 0},
        {"variable without Type", "<Channel Number=\"0\"><Variable Name=\"c\" Dir=\"CONTROL\" Offset=\"3.8\" Table=\"110\"/></Channel>", 0},
        {"variable without Name", "<Channel Number=\"0\"><Variable Dir=\"CONTROL\" Type=\"BYTE\" Offset=\"3.8\" Table=\"110\"/></Channel>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tvk::xml::Document doc;
        // A complete channel comes first in every document, so the test also shows that an
        // incomplete one after it does not cost the data already read.
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Device Name=\"QV6771-0000\" Pos=\"2\"><ProcessData>"
                                               "<Channel Number=\"0\"><Variable Name=\"s\" Dir=\"STATUS\" Type=\"BYTE\" "
                                               "Offset=\"3.0\" Table=\"114\"/></Channel>")
                                + QLatin1String(c.channel) + QStringLiteral("</ProcessData></Device>")));
        LOG_CReport log;
        std::vector<PD_CChannel> channels;
        // 1 reports an incomplete scan, though the list is filled; a caller that needs complete
        // data must look at the result and not at the list's size.
        EXPECT_EQ(PD_ParseProcessData(doc.documentElement(), channels, log), 1);
        EXPECT_TRUE(log.text().contains("Scan of <ProcessData> failed."));
        ASSERT_EQ(channels.size(), 2u);
        EXPECT_EQ(channels[0].variables.size(), 1u) << "the complete channel is read as ever";
        EXPECT_EQ(channels[1].number, c.number);
        ASSERT_EQ(channels[1].variables.size(), 1u);
        const CVarType& v = channels[1].variables[0];
        EXPECT_EQ(v.direction, varDirByName(QStringLiteral("CONTROL")));
        EXPECT_EQ(v.offset, 3 * 16 + 8);
    }
}

// The image has 256 registers of 16 bits, so bit 256 * 16 = 4096 is the first one outside. The
// start alone is not enough to judge: a 16-bit value at 255 * 16 + 8 begins inside but needs a
// register 256.
TEST(DynAccess, UnsetOffsetsAndValuesPastTheBuffersAreRefused)
{
    LOG_CReport log;
    EXPECT_FALSE(DYN_CAccess::Init(-1, 5, 1, log));
    EXPECT_FALSE(DYN_CAccess::Init(256 * 16, 1, 1, log));
    EXPECT_FALSE(DYN_CAccess::Init(255 * 16 + 8, 5, 1, log)) << "a word whose high byte lies past R255";
    EXPECT_FALSE(DYN_CAccess::Init(0, 10, 1, log));
    EXPECT_TRUE(log.text().contains("unsupported vt"));
    // Bit 8 is the high byte of register 0, so the word also takes the low byte of register 1: two
    // registers, and an access kind of its own for each byte order.
    const auto a = DYN_CAccess::Init(8, 5, 1, log);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, kAccessIntelOdd);
    EXPECT_EQ(a->registers, 2);
    EXPECT_EQ(DYN_CAccess::Init(8, 5, 2, log)->kind, kAccessMotorolaOdd);
}

// For each type, writes a value into an image, reads it back, then turns it into text and scans
// that again in each format. Values are compared as raw cells without sign extension: 0xFF in type
// 2 is written as -1 in decimal and must scan back to 0xFF, not 0xFFFFFFFF.
TEST(DynValue, EveryTypeRoundTripsThroughImageTextAndScan)
{
    struct Case {
        int type;
        int offset;
        int endian;
        uint32_t value;
    };
    const Case cases[] = {
        {1, 37, 1, 1},           {29, 40, 1, 0xA},       {29, 44, 1, 0x5},     {2, 24, 1, 0xFF},
        {3, 16, 2, 200},         {31, 8, 1, 0x81},       {32, 0, 1, 0x3C},     {33, 72, 1, 7},
        {4, 32, 1, 0x8001},      {5, 24, 1, 0x1234},     {5, 24, 2, 0x1234},   {34, 16, 2, 0xBEEF},
        {38, 48, 1, 0x0102},     {6, 64, 1, 0x80000001}, {7, 72, 2, 0x11223344}, {35, 80, 1, 0xFFFFFFFF},
        {36, 96, 2, 0x00010002}, {39, 104, 1, 0xA1B2C3D4},
    };
    LOG_CReport log;
    for (const Case& c : cases) {
        SCOPED_TRACE(varTypeByCode(c.type)->name);
        const auto access = DYN_CAccess::Init(c.offset, c.type, c.endian, log);
        ASSERT_TRUE(access);
        RegisterImage image{};
        // A pattern that is not zero makes a stray write visible, even one that writes zeros.
        image.fill(0x5A5A);
        const RegisterImage before = image;
        ASSERT_GT(DYN_CValue::PutValue(image, c.value, *access, c.type, log), 0);
        EXPECT_EQ(DYN_CValue::ReadValue(image, *access, c.type, log), c.value);
        // Only the registers the value lies in changed.
        for (int r = 0; r < 256; ++r)
            if (r < access->offset.reg || r >= access->offset.reg + access->registers)
                EXPECT_EQ(image[r], before[r]) << r;
        for (int format : {kHex, kDecimal, kBinary}) {
            const QString text = DYN_CValue::GetValStr(c.value, c.type, format, log);
            uint32_t back = 0;
            EXPECT_EQ(DYN_CValue::ScanVal(back, c.type, format, text, log), 0) << text.toStdString();
            EXPECT_EQ(back, c.value) << text.toStdString();
        }
    }
}

// Endian 1 takes the lowest byte first, 2 the highest. An offset of 8 skips byte 11, so the word
// is made of bytes 22 and 33: 0x3322 with endian 1, 0x2233 with endian 2.
TEST(DynValue, ByteOrdersOfWordsAndDoubleWords)
{
    LOG_CReport log;
    RegisterImage image{};
    image[0] = 0x2211;   // bytes 11 22 33 44 in memory order
    image[1] = 0x4433;
    EXPECT_EQ(DYN_CValue::ReadValue(image, *DYN_CAccess::Init(0, 7, 2, log), 7, log), 0x11223344u);
    EXPECT_EQ(DYN_CValue::ReadValue(image, *DYN_CAccess::Init(0, 7, 1, log), 7, log), 0x44332211u);
    EXPECT_EQ(DYN_CValue::ReadValue(image, *DYN_CAccess::Init(8, 5, 1, log), 5, log), 0x3322u);
    EXPECT_EQ(DYN_CValue::ReadValue(image, *DYN_CAccess::Init(8, 5, 2, log), 5, log), 0x2233u);
}

TEST(DynValue, TextsAndScanResults)
{
    LOG_CReport log;
    EXPECT_EQ(DYN_CValue::GetValStr(0xFF, 2, kHex, log), QStringLiteral("0xFF"));
    EXPECT_EQ(DYN_CValue::GetValStr(0xFF, 2, kDecimal, log), QStringLiteral("-1"));
    EXPECT_EQ(DYN_CValue::GetValStr(0xFF, 2, kBinary, log), QStringLiteral("1111 1111"));
    EXPECT_EQ(DYN_CValue::GetValStr(5, 3, kBinary, log), QStringLiteral("0000 0101"));
    EXPECT_EQ(DYN_CValue::GetValStr(5, 3, 9, log), QStringLiteral("5")) << "UINT8 falls back to decimal";
    // An unknown format falls back by type: this one gives hexadecimal padded to the type's width,
    // four digits for 16 bits.
    EXPECT_EQ(DYN_CValue::GetValStr(5, 5, 9, log), QStringLiteral("0x0005"));

    // One row is a text to scan and the result expected. Code 1 stands for a character that does
    // not belong, such as a trailing blank or a minus sign on an unsigned type; 2 for a number
    // beyond 32 bits or a type that can't be scanned; 3 to 8 for a number outside the range of one
    // particular type.
    struct Scan {
        int type;
        int format;
        const char* text;
        int code;
        uint32_t cell;
    };
    // Decimal text is checked against the signed range, hexadecimal against the width only: for
    // type 4, 40000 is refused with 7, while 0x9C40, the same number, is accepted as a bit
    // pattern. Leading blanks are skipped, and a bare 0x scans as 0.
    const Scan scans[] = {
        {3, kHex, "  0x1F", 0, 31},   {3, kHex, "0x1F ", 1, 0},     {3, kDecimal, "300", 6, 0},
        {2, kDecimal, "-129", 5, 0},  {2, kDecimal, "-128", 0, 0x80}, {3, kBinary, "1010 0101", 0, 165},
        {3, kHex, "", 0, 0},          {5, kHex, "0x", 0, 0},        {5, kDecimal, "-1", 1, 0},
        {1, kDecimal, "2", 3, 0},     {29, kHex, "0x10", 4, 0},     {4, kDecimal, "40000", 7, 0},
        {4, kHex, "0x9C40", 0, 40000}, {5, kDecimal, "70000", 8, 0}, {6, kDecimal, "-2147483648", 0, 0x80000000},
        {6, kDecimal, "-2147483649", 2, 0}, {7, kHex, "0x100000000", 2, 0}, {10, kDecimal, "1", 2, 0},
    };
    for (const Scan& s : scans) {
        SCOPED_TRACE(s.text);
        // Starts at a value no row expects, which shows that a failed scan sets the cell to 0 and
        // does not leave it untouched.
        uint32_t cell = 99;
        EXPECT_EQ(DYN_CValue::ScanVal(cell, s.type, s.format, QLatin1String(s.text), log), s.code);
        EXPECT_EQ(cell, s.cell);
    }
}

// What a live view zeroes as it leaves, by the device's order number and the variable's direction and
// type: the outputs that switch something, never a word through which a terminal takes commands.
TEST(LeaveZeros, OnlyOutputsThatSwitchSomethingAreZeroed)
{
    // Direction and type do not settle the answer: an OUTPUT of type UINT16 is zeroed on QT2371
    // but not on QT6481, so the order number decides. It has to match in full, which is why
    // QT45520 is not taken for QT4552.
    struct Case {
        const char* device;
        const char* dir;
        const char* type;
        const char* name;
        bool zeroed;
    } cases[] = {
        {"QT2xx4-0000", "OUTPUT", "BIT", "Output", true},          // a digital output
        {"RE1816-0000", "OUTPUT", "BIT2", "Outputs", true},        // two bits of a box module
        {"QT2xx4-0000", "INPUT", "BIT", "Input", false},
        {"QT4552-0000", "OUTPUT", "INT16", "Value", true},         // an analog output's value
        {"QT4552-0000", "CONTROL", "BITARR8", "Ctrl", false},      // its control byte
        {"QT2752-0000", "OUTPUT", "INT16", "Value", true},         // the PWM output's duty cycle
        {"QT2371-0000", "OUTPUT", "UINT16", "Data Out", true},     // the dimmer's light value
        {"QV2334-0000", "OUTPUT", "UINT16", "Data Out", true},
        {"QT6481-0000", "OUTPUT", "UINT16", "Data Out", false},    // the DALI master's frame
        {"QT6481-0000", "CONTROL", "BITARR8", "Ctrl", false},      // and its send toggle
        {"QT6401-0000", "OUTPUT", "UINT16", "Data Out", false},
        {"QT6501-0000", "HIDDEN_OUTPUT", "BITARR8", "Data Out 0", false},   // a serial interface
        {"QT6004-0000", "HIDDEN_OUTPUT", "BITARR8", "Data Out 4", false},   // the IO-Link master
        {"QT5851-0000", "OUTPUT", "UINT32", "Set Value", false},   // an encoder's preset
        {"QT2701-0000", "OUTPUT", "UINT32", "Set Value", false},   // the pulse train's set-point
        {"QT2791-0000", "HIDDEN_OUTPUT", "UINT16", "Velocity", false},   // the stepper
        {"QT3052-0000", "OUTPUT", "UINT16", "Data Out", false},    // an analog input's register access
        {"", "OUTPUT", "INT16", "Value", false},                   // a device not known
        {"QT45520-0000", "OUTPUT", "INT16", "Value", false},       // no order number of the family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.name);
        CVarType v;
        v.name = QString::fromLatin1(c.name);
        v.direction = varDirByName(QString::fromLatin1(c.dir));
        // Derived from the direction as in the tables, so that the two fields can't contradict
        // each other in a variable built by hand.
        v.output = outputFlagOf(v.direction);
        v.type = varTypeByName(QString::fromLatin1(c.type));
        v.table = 110;
        v.offset = 0;
        EXPECT_EQ(zeroedOnLeave(QString::fromLatin1(c.device), v), c.zeroed);
    }
}
