// The naming rules of the station scan as tables: coupler names from the identity registers, the
// scan flags, coded type words of stations of terminals and of box stations, R29 suffixes, the
// renames and the bus end rules.
#include <vector>

#include <gtest/gtest.h>

#include "app/station/StationNaming.h"
#include "interfaces/DeviceFamily.h"

using namespace tvk;
using namespace tvk::station;
using namespace tvk::station::naming;

namespace {

// One row of the coupler table. The rows are filled by position, so a new member goes at the end
// with a default, or the values of the existing rows shift into the wrong members. The three
// members after the name hold what couplerName must leave in the storage; -1 there means the cell
// is not checked.
struct CouplerCase {
    const char* what;
    int typeList0;
    int r246;
    int r247 = 0;
    bool ident = true;
    int r250 = 0;
    int r254 = 0xFFFF;
    int r53 = -1;          // >= 0: R50/R51 hold the test patterns and R53 this value
    int order[3] = {0, 0, 0};   // R201..R203
    const char* name = "";
    int typeList0After = -1;    // -1: unchanged
    int r250After = -1;
    int r246After = -1;
};

// Puts each value of the row into the storage cell that has the register's number as its index, so
// couplerName sees what a scan would have read. Cells not set here keep what ScanStorage starts
// with.
ScanStorage storageFor(const CouplerCase& c)
{
    ScanStorage s;
    s.glngTypeList[0] = c.typeList0;
    // 77 is a marker: a cleared cell shows as 0, an untouched one as 77.
    s.glngTypeList[250] = 77;
    s.glngCouplerRegs[246] = c.r246;
    s.glngCouplerRegs[247] = c.r247;
    // 0x1234 only has to differ from kIdentWord, which sends couplerName down the path that names
    // by R254.
    s.glngCouplerRegs[248] = c.ident ? family::kIdentWord : 0x1234;
    s.glngCouplerRegs[250] = c.r250;
    s.glngCouplerRegs[254] = c.r254;
    // With a negative r53 the patterns stay out, so the type number comes from cell 0 of the type
    // list.
    if (c.r53 >= 0) {
        s.glngCouplerRegs[50] = family::kCouplerTestPattern1;
        s.glngCouplerRegs[51] = family::kCouplerTestPattern2;
        s.glngCouplerRegs[53] = c.r53;
    }
    s.glngCouplerRegs[201] = c.order[0];
    s.glngCouplerRegs[202] = c.order[1];
    s.glngCouplerRegs[203] = c.order[2];
    return s;
}

} // namespace

// couplerName both returns the name and corrects cells of the storage, so the rows check the two
// together. Type 1851 with R246 1 gives VK1850-0001 and leaves 1850 in the type list, 1 in R250
// and 1024 in R246: the last digit of the type has become the suffix.
TEST(StationNaming, CouplerNames)
{
    // Box names are built from R201 to R203 and not from the type list: 12, 3 and 4 are padded to
    // 0012, 003 and 0004 although the type list holds 5. The other names join the type number and
    // R250 as four digits, so R250 12 ends in -0012. For a type that is 1850 from the start the
    // suffix follows R246: 1024 gives 2, 1056 gives 3, 0x401 gives 1.
    const std::vector<CouplerCase> cases = {
        {"type list empty", 0, 1, 0, true, 0, 0xFFFF, -1, {}, "Unknown"},
        {"class 1, R247 0", 3880, 1, 0, true, 0, 0xFFFF, -1, {}, "HV3880-0000"},
        {"class 1, R247 1, suffix", 3580, 1, 1, true, 12, 0xFFFF, -1, {}, "HV3580-0012"},
        {"class 1, R247 2", 3850, 1, 2, true, 0, 0xFFFF, -1, {}, "NH3850-0000"},
        {"class 1, R247 5: no prefix", 3880, 1, 5, true, 0, 0xFFFF, -1, {}, "3880-0000"},
        {"R250 0xFFFF counts as 0", 3880, 1, 0, true, 0xFFFF, 0xFFFF, -1, {}, "HV3880-0000", -1, 0},
        {"class 2, type 3850: NW and R246 256", 3850, 2, 0, true, 0, 0xFFFF, -1, {}, "NW3850-0000", -1, -1, 256},
        {"class 2 box: RG, family B", 2951, 2, 0, true, 0, 0xFFFF, -1, {2951, 310, 1000}, "RG2951-B310-1000"},
        {"class 32 with family 0x100: C", 2951, 0x120, 0, true, 0, 0xFFFF, -1, {2951, 310, 0}, "RH2951-C310-0000"},
        {"class 64 zero padding", 5, 64, 0, true, 0, 0xFFFF, -1, {12, 3, 4}, "YM0012-B003-0004"},
        {"class 4", 2550, 4, 0, true, 0, 0xFFFF, -1, {}, "VX2550-0000"},
        {"class 8", 1000, 8, 0, true, 0, 0xFFFF, -1, {}, "YS1000-0000"},
        {"class 16", 9500, 16, 0, true, 0, 0xFFFF, -1, {}, "VD9500-0000"},
        {"class 0, family 0x100", 9500, 0x100, 0, true, 0, 0xFFFF, -1, {}, "NW9500-0000"},
        {"class 0, family 0x800", 9500, 0x800, 0, true, 0, 0xFFFF, -1, {}, "NW9500-0000"},
        {"class 0, other family", 9500, 0x1000, 0, true, 0, 0xFFFF, -1, {}, "HV9500-0000"},
        {"test patterns give R53 (HV)", 3000, 1, 0, true, 0, 0xFFFF, 3880, {}, "HV3880-0000", 3880},
        {"test patterns ignored for RG", 2951, 2, 0, true, 0, 0xFFFF, 3880, {2951, 310, 0}, "RG2951-B310-0000", 2951},
        {"1851: R246 1024, VK, suffix 1", 1851, 1, 0, true, 0, 0xFFFF, -1, {}, "VK1850-0001", 1850, 1, 1024},
        {"1853 with bit 10", 1853, 0x401, 0, true, 0, 0xFFFF, -1, {}, "VK1850-0003", 1850, 3},
        {"1850 with R246 1024", 1850, 1024, 0, true, 0, 0xFFFF, -1, {}, "VK1850-0002", -1, 2},
        {"1850 with R246 1056", 1850, 1056, 0, true, 0, 0xFFFF, -1, {}, "VK1850-0003", -1, 3},
        {"1850 with another bit-10 class", 1850, 0x401, 0, true, 0, 0xFFFF, -1, {}, "VK1850-0001", -1, 1},
        {"bit 9: NJ", 9550, 0x201, 0, true, 7, 0xFFFF, -1, {}, "NJ9550-0000", -1, 0},
        {"HV3992 of class 48 becomes YM", 3992, 0x30, 0, true, 0, 0xFFFF, -1, {}, "YM3992-0000"},
        {"no ident, R254 0xFFFF", 3880, 1, 0, false, 0, 0xFFFF, -1, {}, "HV3880-0000"},
        {"no ident, R254 2", 5850, 1, 0, false, 0, 2, -1, {}, "NH5850-0000"},
        {"no ident, R254 256", 9500, 1, 0, false, 0, 256, -1, {}, "NW9500-0000"},
        {"no ident, R254 512", 2550, 1, 0, false, 0, 512, -1, {}, "VX2550-0000"},
        {"no ident, R254 4096", 1000, 1, 0, false, 0, 4096, -1, {}, "YK1000-0000"},
        {"no ident, other R254", 1000, 1, 0, false, 0xFFFF, 9, -1, {}, "HV1000-0000"},
    };
    for (const CouplerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a storage of its own, because couplerName writes to it and would carry
        // one row's corrections into the next.
        ScanStorage s = storageFor(c);
        EXPECT_EQ(couplerName(s), QString::fromLatin1(c.name));
        if (c.typeList0After >= 0)
            EXPECT_EQ(s.glngTypeList[0], c.typeList0After);
        if (c.r250After >= 0)
            EXPECT_EQ(s.glngCouplerRegs[250], c.r250After);
        if (c.r246After >= 0)
            EXPECT_EQ(s.glngCouplerRegs[246], c.r246After);
    }
}

// 3550 is the control: its cell keeps the marker with and without the ident word, while 3880 and
// 3580 lose it when the ident word is missing.
TEST(StationNaming, TypeListCell250ClearedOnlyWithoutIdentFor3880And3580)
{
    for (int type : {3880, 3580, 3550}) {
        for (bool ident : {false, true}) {
            CouplerCase c{"", type, 1, 0, ident};
            ScanStorage s = storageFor(c);
            // The name is of no interest here, only what the call does to cell 250.
            couplerName(s);
            EXPECT_EQ(s.glngTypeList[250], (!ident && type != 3550) ? 0 : 77) << type << " ident " << ident;
        }
    }
}

// The flags come from R246, R245, the type number and the name together. R246 2 makes type 2951 a
// box station but not type 3850, and 1056 sets the box naming without a box station. R245 32, 64
// and 128 select 1, 2 and 3; 16 and 0 select 0.
TEST(StationNaming, ScanFlags)
{
    struct Case {
        int r246;
        int typeList0;
        const char* name;
        int r245;
        bool boxStation, boxNaming, couplerBox;
        int sel;
    };
    const Case cases[] = {
        {1, 3880, "HV3880-0000", 0, false, false, false, 0},
        {2, 2951, "RG2951-B310-0000", 32, true, false, false, 1},
        {32, 2951, "RH2951-B310-0000", 64, true, false, true, 2},
        {256, 3850, "NW3850-0000", 128, false, false, false, 3},
        {2, 3850, "NW3850-0000", 16, false, false, false, 0},
        {1056, 1850, "VK1850-0003", 0, false, true, false, 0},
        {0x120, 2951, "RH2951-C310-0000", 0, true, false, true, 0},
    };
    for (const Case& c : cases) {
        ScanStorage s;
        s.glngCouplerRegs[246] = c.r246;
        s.glngCouplerRegs[245] = c.r245;
        s.glngTypeList[0] = c.typeList0;
        // The name is given by the row instead of by couplerName, so a fault in the coupler names
        // does not show up here.
        const ScanFlags f = scanFlags(s, QString::fromLatin1(c.name));
        EXPECT_EQ(f.boxStation, c.boxStation) << c.name;
        EXPECT_EQ(f.boxNaming, c.boxNaming) << c.name;
        EXPECT_EQ(f.couplerBox, c.couplerBox) << c.name;
        EXPECT_EQ(f.selCompId, c.sel) << c.name;
    }
}

// Bit 15 marks a coded word, the rest of the high byte is a count and the low bits choose the
// kind. 0x8401 has count 4 and kind 1, hence QT1xx4. A count without a name of its own is put in
// brackets: 0x8501 gives (5), 0xFFFF gives (127).
TEST(StationNaming, CodedTerminalWords)
{
    const std::pair<int, const char*> cases[] = {
        {0x8201, "QT1xx2-0000"}, {0x8401, "QT1xx4-0000"}, {0x8801, "QT1xx8-0000"},
        {0x9001, "QT1xxx-0000"}, {0xA001, "QV15x4-0000"}, {0xC001, "QV15x8-0000"}, {0x8501, "QT1xxx-0000(5)"},
        {0x8202, "QT2xx2-0000"}, {0x8402, "QT2xx4-0000"}, {0x8802, "QT2xx8-0000"},
        {0x9002, "QT2xxx-0000"}, {0xA002, "QV2554-0000"}, {0xC002, "QV2558-0000"}, {0x8302, "QT2xxx-0000(3)"},
        {0x8203, "QT20x2-0000"}, {0x8403, "QT2082-0000"}, {0x8407, "QT1082-0000"}, {0x8803, "QT20x8-0000"},
        {0x9003, "QT20xx-0000(16)"}, {0xFFFF, "QT20xx-0000(127)"},
        {0x8200, "QV2122-0000"}, {0x8400, "QV1124-0000"}, {0x8800, "QT1479-0000"}, {0x9000, "QT20xx-0000(16)"},
    };
    for (const auto& [word, name] : cases) {
        EXPECT_TRUE(isCodedWord(word, false)) << std::hex << word;
        EXPECT_EQ(codedTerminalName(word), QString::fromLatin1(name)) << std::hex << word;
    }
    // Only 0x8203 of the QT20x2 words is renamed.
    EXPECT_EQ(applyRenames(codedTerminalName(0x8203), 0x8203, {}), QStringLiteral("QT2121-0000"));
    // Both words are named QT20x2-0000 at first, so applyRenames needs the word itself to tell
    // them apart.
    EXPECT_EQ(applyRenames(codedTerminalName(0x8207), 0x8207, {}), QStringLiteral("QT20x2-0000"));
}

// In a box word bit 4 selects a unit of 8 channels instead of 2, bits 2 and 3 count the input
// units and bits 0 and 1 the output units. 0x18 is two input units of 8, so 16 inputs; 0x09 is two
// input units and one output unit of 2, so 4 in and 2 out.
TEST(StationNaming, CodedBoxWords)
{
    struct Case {
        int word;
        bool boxStation;
        const char* name;
    };
    const Case cases[] = {
        {0x18, true, "QT1xxx-0000"},    // unit 8, 16 inputs
        {0x04, true, "RJ15xx-0000"},    // 2 inputs
        {0x12, true, "QT2xxx-0000"},    // unit 8, 16 outputs
        {0x01, true, "RJ25xx-0000"},    // 2 outputs
        {0x05, true, "RJ29xx-0000"},    // 2 in, 2 out
        {0x09, true, "RJ29xx-0000"},    // 4 in, 2 out, box station
        {0x09, false, "QT2082-0000"},   // the same with only the box-naming flag
        {0x15, true, "RJ22xx-0000"},    // unit 8: 8 in, 8 out
        {0x0D, true, "RJ2xxx-0000"},    // 6 in, 2 out
        {0x10, true, "RJ2xxx-0000"},    // nothing
    };
    for (const Case& c : cases) {
        // The flag is true even for the row without a box station: there the station only changes
        // the name, not whether the word is coded.
        EXPECT_TRUE(isCodedWord(c.word, true)) << c.word;
        EXPECT_EQ(codedBoxName(c.word, c.boxStation), QString::fromLatin1(c.name)) << c.word;
    }
    // Not coded in a box station: high byte set or bit 7 set.
    EXPECT_FALSE(isCodedWord(0x0105, true));
    // 0x85 is 0x05 from the table with bit 7 added, which alone makes it uncoded.
    EXPECT_FALSE(isCodedWord(0x0085, true));
    EXPECT_FALSE(isCodedWord(0xFFFF, true));
    // In a station of terminals only bit 15 codes.
    EXPECT_FALSE(isCodedWord(0x18, false));
}

// R29 0xFFFF counts as 0. Four-digit types keep the last four digits of the suffix, 12345 giving
// 2345; three-digit types spread six digits over two groups, 012-345, and take the 775 form even
// with the box flag set.
TEST(StationNaming, TypeNumbersWithR29Suffix)
{
    struct Case {
        int type;
        int r29;
        bool box;
        const char* name;
    };
    const Case cases[] = {
        {3052, 0xFFFF, false, "QT3052-0000"},
        {3052, 27, false, "QT3052-0027"},
        {3052, 12345, false, "QT3052-2345"},
        {3102, 0, true, "RJ3102-0000"},
        {400, 12, false, "775-400_000-012"},
        {400, 12345, false, "775-400_012-345"},
        {999, 0xFFFF, true, "775-999_000-000"},
        {1000, 5, false, "QT1000-0005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeNumberName(c.type, suffixText(c.r29), c.box), QString::fromLatin1(c.name)) << c.name;

    // QV renames take the last four characters of the suffix.
    for (const char* type : {"2334", "3351", "3352", "3382", "6771"}) {
        // A suffix other than 0 shows that the rename carries it over instead of starting again at
        // 0000.
        const QString qt = typeNumberName(QString::fromLatin1(type).toInt(), suffixText(1001), false);
        // The word is passed as 0, so these renames have to go by the name.
        EXPECT_EQ(applyRenames(qt, 0, suffixText(1001)), QStringLiteral("QV%1-1001").arg(QLatin1String(type)));
    }
    EXPECT_EQ(applyRenames(QStringLiteral("QT2335-0001"), 2335, suffixText(1)), QStringLiteral("QT2335-0001"));
}

// The same word can mean different things in the two kinds of station, so both functions take the
// box flag as their second argument.
TEST(StationNaming, PositionKindsAndBusEnd)
{
    EXPECT_EQ(positionKind(0, false), PositionKind::BusEnd);
    EXPECT_EQ(positionKind(0, true), PositionKind::BusEnd);
    EXPECT_EQ(positionKind(0xFFFF, true), PositionKind::BusEnd);
    // 0xFFFF has bit 15 set, so among terminals it is a coded word with a name, whereas in a box
    // station it ends the bus.
    EXPECT_EQ(positionKind(0xFFFF, false), PositionKind::Coded);   // only 0 ends a bus of terminals
    EXPECT_EQ(positionKind(3052, false), PositionKind::TypeNumber);
    EXPECT_EQ(positionKind(0x18, true), PositionKind::Coded);
    // Without bit 15 the word is read as the plain type number 24.
    EXPECT_EQ(positionKind(0x18, false), PositionKind::TypeNumber);

    // The word passed is that of the last terminal found; type numbers and coded words both get a
    // bus end terminal after them, except 8180 and 8551.
    EXPECT_TRUE(addsBusEndTerminal(3052, false));
    EXPECT_TRUE(addsBusEndTerminal(0x8401, false));
    EXPECT_FALSE(addsBusEndTerminal(8180, false));
    EXPECT_FALSE(addsBusEndTerminal(8551, false));
    // The type that gets one among terminals gets none in a box station.
    EXPECT_FALSE(addsBusEndTerminal(3052, true));
}
