// The register data file: runs of set cells to Registers elements and back, and the files the
// reader refuses with their messages.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "services/offline/tablesync/RegisterDataFile.h"
#include "support/EncodedText.h"
#include "support/FullDisk.h"

namespace {

using namespace tvk::offline;
using namespace tvk::offline::sync;

// The sample station of several tests: a coupler at position 0 with a named and an unnumbered
// table, and a terminal at position 255, the highest the reader accepts (256 is refused below).
// Its tables are mostly unset cells, so that the writer has gaps to leave out.
SavedStation station()
{
    SavedStation s;
    s.deviceTypes = RegisterTable(3);
    s.deviceTypes.number = 9;
    // Cells 0 to 2 become 3880, 3881 and 3882, which fill the whole length of 3.
    for (int i = 0; i < 3; ++i)
        s.deviceTypes.set(i, static_cast<uint16_t>(3880 + i));
    s.couplerType = RegisterTable(248);
    // A zero that was set is not the same as a cell never set: the run has to start here at 245
    // and read "0, 1, 0", not begin at the 1 in cell 246.
    s.couplerType.set(245, 0);
    s.couplerType.set(246, 1);
    s.couplerType.set(247, 0);
    DeviceImage coupler = savedDevice(QStringLiteral("HV3880"), 0, 3880);
    RegisterTable t(8);
    t.number = 100;
    t.name = QStringLiteral("Table 100");
    // Cells 3 and 4 are neighbours and make one run, "0, 512" at offset 3. Cells 5 and 6 stay
    // unset, so 17 needs a run of its own at offset 7.
    t.set(3, 0);
    t.set(4, 512);
    t.set(7, 17);
    t.cells[9] = RegisterCell{99, 1};   // beyond the length: never written
    coupler.tables.push_back(t);
    // With neither name nor number given, the element must carry only its Length. 65535 is the
    // largest value a 16-bit cell holds.
    RegisterTable unnumbered(4);
    unnumbered.set(0, 65535);
    coupler.tables.push_back(unnumbered);
    s.devices.push_back(coupler);
    DeviceImage last = savedDevice(QStringLiteral("QT2752"), 255, 2752);
    RegisterTable ch(65);
    ch.number = 1;
    ch.name = QStringLiteral("Channel 1");
    ch.set(32, 4);
    last.tables.push_back(ch);
    s.devices.push_back(last);
    return s;
}

// Checks the text first and the round trip second, so an error that writer and reader share, and
// that cancels out between them, still shows in the text.
TEST(RegisterDataFile, WritesRunsOfSetCellsAndReadsThemBack)
{
    const SavedStation s = station();
    const QString text = RegisterDataFile::toText(s);
    // The expected pieces are exact: attribute order, the comma with one blank between values and
    // the absence of line breaks are all part of what is compared.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<RegisterDataInfo Version=\"1\"><Station><DeviceTypes>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Table Name=\"Table 100\" Length=\"8\" Number=\"100\">"
                                             "<Registers Offset=\"3\">0, 512</Registers>"
                                             "<Registers Offset=\"7\">17</Registers></Table>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Table Length=\"4\"><Registers Offset=\"0\">65535</Registers></Table>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CouplerType><Table Length=\"248\"><Registers Offset=\"245\">0, 1, 0"
                                             "</Registers></Table></CouplerType>")));

    SavedStation back;
    // The empty last argument means there is no question to ask for a coupler type; none is
    // needed, as the text carries its own.
    const auto reading = RegisterDataFile::fromText(text, back, {});
    ASSERT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok) << reading.message.toStdString();
    // Everything written comes back, the terminal at position 255 included; cell 9 beyond the
    // length was not written.
    SavedStation expected = s;
    expected.devices[0].tables[0].cells[9] = RegisterCell{};
    EXPECT_TRUE(back.sameDevices(expected));
    // A table written without a Number comes back as -1, which lies outside the valid numbers 0 to
    // 127 and so cannot be taken for table 0.
    EXPECT_EQ(back.devices[0].tables[1].number, -1);
    EXPECT_EQ(back.deviceTypes, s.deviceTypes);
    EXPECT_EQ(back.couplerType, s.couplerType);
}

// Puts a whole file together around the given devices. The defaults are valid, so a test replaces
// just the part it wants to break: another root for the version cases, an empty head for the
// missing device types.
QString file(const QString& devices, const QString& root = QStringLiteral("<RegisterDataInfo Version=\"1\">"),
             const QString& head = QStringLiteral("<DeviceTypes><Table Length=\"1\" Number=\"9\"><Registers Offset=\"0\">3880"
                                                  "</Registers></Table></DeviceTypes><CouplerType><Table Length=\"248\"/>"
                                                  "</CouplerType>"))
{
    return root + QStringLiteral("<Station>") + head + QStringLiteral("<Devices>") + devices
        + QStringLiteral("</Devices></Station></RegisterDataInfo>");
}

QString device(const QString& tables, const QString& pos = QStringLiteral("0"))
{
    // Both texts go into one arg call, which fills the places in a single pass; a percent sign
    // with a digit inside the tables text would not be taken for a place. The position is a text
    // so that cases can pass "4a" or "256".
    return QStringLiteral("<Device Name=\"d\" Pos=\"%1\" Type=\"3880\"><Tables>%2</Tables></Device>").arg(pos, tables);
}

// One bad file with a label for the test output and the full message expected for it, line breaks
// included.
struct Refused {
    const char* what;
    QString text;
    QString message;
};

// Each case breaks one rule and must fail with exactly its message. The messages are nested,
// outermost step first: the line about the devices, then the one about the table or registers,
// then the cause with the register, position or text at fault.
TEST(RegisterDataFile, RefusesMalformedFilesWithTheirMessage)
{
    // A valid coupler at position 0 without tables. Cases that add to it fail because of the
    // addition; given twice, it makes the station with two couplers, which is reported as a
    // position out of range and not as a repeated one.
    const QString ok = device(QString());
    // Register numbers in the messages are the offset plus the place in the run. With length 8,
    // "1, 2" at offset 7 puts the 2 at register 8, one past the last index 7. Four values from
    // offset 32 cover 32 to 35, so a second run at 35 collides. In "4, 0, 0, 1000, 0x20, 5" the
    // fifth value belongs to register 36. Where Length is missing, the limit is 256.
    const Refused cases[] = {
        // A file that does not parse says where and why, as the parser found it.
        {"cut off", QStringLiteral("<RegisterDataInfo Version=\"1\">\n<Station>\n<Devices>\n<Device Name=\"d"),
         QStringLiteral("Load of XML file failed.\nError parsing element attribute (line 4, column 15)")},
        {"no Devices", QStringLiteral("<RegisterDataInfo Version=\"1\"><Station/></RegisterDataInfo>"),
         QStringLiteral("Wrong file form")},
        {"no version", file(ok, QStringLiteral("<RegisterDataInfo>")),
         QStringLiteral("This file version isn't supported anymore (No file version)")},
        {"version text", file(ok, QStringLiteral("<RegisterDataInfo Version=\"1a\">")), QStringLiteral("Scan file version failed")},
        {"version 2", file(ok, QStringLiteral("<RegisterDataInfo Version=\"2\">")), QStringLiteral("Undefined file version (2)")},
        {"no device types", file(ok, QStringLiteral("<RegisterDataInfo Version=\"1\">"), QString()),
         QStringLiteral("No <DeviceTypes> found")},
        {"length 300", file(device(QStringLiteral("<Table Length=\"300\"/>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Table> failed.\nTable length out of range (1..256)")},
        {"number 128", file(device(QStringLiteral("<Table Number=\"128\"/>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Table> failed.\nTable number out of range (0..127)")},
        {"offset letter", file(device(QStringLiteral("<Table><Registers Offset=\"a\">1</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan Offset failed")},
        {"beyond the length", file(device(QStringLiteral("<Table Length=\"8\"><Registers Offset=\"7\">1, 2</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 8 lies beyond the table (length 8)")},
        {"beyond the record", file(device(QStringLiteral("<Table><Registers Offset=\"999999\">1</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 999999 lies beyond the table (length 256)")},
        {"no Pos", file(QStringLiteral("<Device Name=\"d\" Type=\"1\"><Tables/></Device>")),
         QStringLiteral("Scan of <Devices> failed")},
        {"two couplers", file(ok + ok), QStringLiteral("Scan of <Devices> failed\nPos out of range")},
        {"Pos 256", file(ok + device(QString(), QStringLiteral("256"))), QStringLiteral("Scan of <Devices> failed\nPos out of range")},
        {"type 65536", file(QStringLiteral("<Device Name=\"d\" Pos=\"0\" Type=\"65536\"><Tables/></Device>")),
         QStringLiteral("Scan of <Devices> failed\nType is out of range")},
        // A station has each position once and a device no more tables than table numbers.
        {"one position twice", file(ok + device(QString(), QStringLiteral("4")) + device(QString(), QStringLiteral("5"))
                                    + device(QString(), QStringLiteral("4"))),
         QStringLiteral("Scan of <Devices> failed\nPos 4 is given more than once")},
        {"129 tables", file(device(QStringLiteral("<Table Length=\"1\"/>").repeated(129))),
         QStringLiteral("Scan of <Devices> failed\nPos 0 holds more than 128 tables")},
        // A register or a table given twice holds no one value: the later would be restored over
        // the earlier without a word.
        {"one register twice", file(device(QStringLiteral("<Table Length=\"64\"><Registers Offset=\"32\">4, 0, 0, 1000</Registers>"
                                                          "<Registers Offset=\"35\">2222</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 35 is given more than once")},
        {"one table twice", file(device(QStringLiteral("<Table Number=\"1\"><Registers Offset=\"35\">1000</Registers></Table>"
                                                       "<Table Number=\"2\"/><Table Number=\"1\"><Registers Offset=\"35\">2222"
                                                       "</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nPos 0: table 1 is given more than once")},
        // A number the writer never writes is refused by name: read up to its first character that
        // is no digit, it would be another number (and the characters after it more numbers).
        {"a hexadecimal value", file(device(QStringLiteral("<Table Length=\"64\"><Registers Offset=\"32\">4, 0, 0, 1000, 0x20, 5"
                                                           "</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 36: \"0x20\" is not a whole decimal number")},
        {"a fraction", file(device(QStringLiteral("<Table Length=\"64\"><Registers Offset=\"35\">1000.5, 16383"
                                                  "</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 35: \"1000.5\" is not a whole decimal number")},
        {"values without a comma", file(device(QStringLiteral("<Table><Registers Offset=\"0\">1, 2 3</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 1: \"2 3\" is not a whole decimal number")},
        {"a missing value", file(device(QStringLiteral("<Table><Registers Offset=\"0\">1,,2</Registers></Table>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Registers> failed\nRegister 1: a value is missing between two commas")},
        {"a length with a letter", file(device(QStringLiteral("<Table Length=\"12x\"/>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Table> failed.\nTable length \"12x\" is not a whole number")},
        {"a number with a fraction", file(device(QStringLiteral("<Table Number=\"1.5\"/>"))),
         QStringLiteral("Scan of <Devices> failed\nScan <Table> failed.\nTable number \"1.5\" is not a whole number")},
        {"a position with a letter", file(ok + device(QString(), QStringLiteral("4a"))),
         QStringLiteral("Scan of <Devices> failed\nPos \"4a\" is not a whole number")},
        {"a hexadecimal type", file(QStringLiteral("<Device Name=\"d\" Pos=\"0\" Type=\"0x10\"><Tables/></Device>")),
         QStringLiteral("Scan of <Devices> failed\nType \"0x10\" is not a whole number")},
        {"a text among the devices", file(ok + QStringLiteral("text")), QStringLiteral("Scan of <Devices> failed")},
        // A name is laid out wherever it is shown: one longer than any the program writes is
        // refused, as it held the window for minutes (24 MB).
        {"a device name of 1,025 characters",
         file(ok + QStringLiteral("<Device Name=\"%1\" Pos=\"3\" Type=\"2752\"><Tables/></Device>").arg(QString(1025, u'n'))),
         QStringLiteral("Scan of <Devices> failed\nPos 3: the name is longer than 1024 characters")},
        {"a table name of 1,025 characters",
         file(device(QStringLiteral("<Table Name=\"%1\"/>").arg(QString(1025, u't')))),
         QStringLiteral("Scan of <Devices> failed\nScan <Table> failed.\nTable name longer than 1024 characters")},
    };
    for (const Refused& c : cases) {
        SavedStation s;
        // The station starts with a device in it, so the check for an empty list below proves that
        // a refused file clears what was there, rather than that nothing was ever added.
        s.devices.push_back(savedDevice(QStringLiteral("old"), 0, 1));
        const auto reading = RegisterDataFile::fromText(c.text, s, {});
        EXPECT_EQ(reading.outcome, RegisterDataFile::Outcome::Failed) << c.what;
        // Compared as std::string, which the test framework prints as plain text when the two
        // differ.
        EXPECT_EQ(reading.message.toStdString(), c.message.toStdString()) << c.what;
        EXPECT_TRUE(s.devices.empty()) << c.what;
    }
    // Names of 1,024 characters read.
    SavedStation s;
    const QString name(RegisterDataFile::kMaxName, u'n');
    // The place %1 stands twice in the text and one arg call fills both, so the device and the
    // table get the same name. Together with the refused names of 1,025 characters this fixes the
    // limit from both sides, for both kinds of name.
    const auto reading = RegisterDataFile::fromText(
        file(QStringLiteral("<Device Name=\"%1\" Pos=\"0\" Type=\"3880\"><Tables><Table Name=\"%1\"/></Tables></Device>").arg(name)), s, {});
    ASSERT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok) << reading.message.toStdString();
    ASSERT_EQ(s.devices.size(), 1u);
    // A plain true or false check, so a failure does not print two names of 1,024 characters.
    EXPECT_TRUE(nameOf(s.devices[0]) == name);
    ASSERT_EQ(s.devices[0].tables.size(), 1u);
    EXPECT_TRUE(s.devices[0].tables[0].name == name);
}

// Calls the table reader directly, without a station around it. The runs start at offset 2 of a
// table of 8, so the first value of a text belongs to cell 2, the next to cell 3.
TEST(RegisterDataFile, ReadsValueTextsAsWritten)
{
    struct Case {
        QString text;
        // The -1 is only a mark for an unset cell; a register text of "-1" is expected as 65535.
        std::vector<std::pair<int, int>> cells;   // index, value; -1 value: not set
    };
    // Negative values are kept as their 16-bit pattern: -1 becomes 65535 and -32768 becomes
    // 0x8000. A comma at the end, as in "7, ", leaves cell 3 unset and is accepted, unlike the gap
    // in "1,,2", which the test above expects to be refused.
    const Case cases[] = {
        {QStringLiteral("5,6"), {{2, 5}, {3, 6}}},
        {QStringLiteral(" -1, 65535, -32768"), {{2, 65535}, {3, 65535}, {4, 0x8000}}},
        {QString(), {{2, -1}}},   // an empty text holds no value
        {QStringLiteral("7, "), {{2, 7}, {3, -1}}},
        // White space of any kind around a value is none of it (a file indented by hand).
        {QStringLiteral("\n\t1,\r\n\t2 ,\t3\n"), {{2, 1}, {3, 2}, {4, 3}, {5, -1}}},
        {QStringLiteral("+4"), {{2, 4}}},
    };
    for (const Case& c : cases) {
        // A new table for each text, so a cell set by an earlier case cannot make a later one
        // pass.
        RegisterTable t = emptyTable();
        tvk::xml::Document doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Table Length=\"8\"><Registers Offset=\"2\">") + c.text
                                + QStringLiteral("</Registers></Table>")));
        ASSERT_TRUE(RegisterDataFile::readTable(doc.documentElement(), t).ok()) << c.text.toStdString();
        for (const auto& [index, value] : c.cells) {
            const RegisterCell cell = t.cells[static_cast<size_t>(index)];
            // For an unset cell only the written flag counts; its value is not looked at.
            if (value < 0)
                EXPECT_FALSE(cell.written) << c.text.toStdString();
            else
                EXPECT_EQ(cell, (RegisterCell{static_cast<uint16_t>(value), 1})) << c.text.toStdString();
        }
    }
    // A value that no register holds refuses the table; nothing of it is taken.
    const std::pair<const char*, const char*> refused[] = {{"5, 70000", "Register 3: 70000"},
                                                           {"-40000", "Register 2: -40000"},
                                                           {"99999999999999999999", "Register 2: 99999999999999999999"}};
    // The accepted range joins signed and unsigned 16-bit numbers, -32768 to 65535. In "5, 70000"
    // the 5 belongs to register 2, so the message has to name register 3. The number of twenty
    // digits is too large even for 64 bits, yet the message must repeat it as it stands in the
    // file.
    for (const auto& [text, says] : refused) {
        RegisterTable t = emptyTable();
        tvk::xml::Document doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Table Length=\"8\"><Registers Offset=\"2\">%1</Registers></Table>")
                                    .arg(QLatin1String(text))));
        const Result r = RegisterDataFile::readTable(doc.documentElement(), t);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_TRUE(r.text.contains(QLatin1String(says)) && r.text.contains(QStringLiteral("(-32768..65535)")))
            << r.text.toStdString();
    }
    // Attributes with white space around their numbers read as those numbers.
    {
        RegisterTable t = emptyTable();
        tvk::xml::Document doc;
        // The blanks, the tab and the line break lie around the numbers, not inside them; blanks
        // between digits, as in "2 3", are refused for a register value.
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<Table Length=\" 8\t\" Number=\"\n3 \"><Registers Offset=\" 2 \">9</Registers></Table>")));
        ASSERT_TRUE(RegisterDataFile::readTable(doc.documentElement(), t).ok());
        EXPECT_EQ(t.length, 8);
        EXPECT_EQ(t.number, 3);
        EXPECT_EQ(t.cells[2], (RegisterCell{9, 1}));
    }
    // A table element with no attributes takes the defaults: the full length of 256 and -1 for no
    // number.
    RegisterTable t = emptyTable();
    tvk::xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Table/>")));
    ASSERT_TRUE(RegisterDataFile::readTable(doc.documentElement(), t).ok());
    EXPECT_EQ(t.length, 256);
    EXPECT_EQ(t.number, -1);
}

// A note written into a file by hand (a comment or a processing instruction) among its devices,
// tables or registers holds nothing of the station: the file reads as it does without it.
TEST(RegisterDataFile, CommentsAndProcessingInstructionsAmongTheElementsAreSkipped)
{
    const QString plain = RegisterDataFile::toText(station());
    // The notes are put in by text replacement, which relies on the writer's exact spelling of the
    // tags. The registers of the device types and the coupler type get notes too, as their runs
    // use the same element.
    QString noted = plain;
    noted.replace(QStringLiteral("<Devices>"), QStringLiteral("<Devices><!-- the demo station --><?editor keep?>"));
    noted.replace(QStringLiteral("<Tables>"), QStringLiteral("<Tables><!-- its tables -->"));
    noted.replace(QStringLiteral("<Registers "), QStringLiteral("<!-- a run --><?editor x?><Registers "));
    // The closing bracket in the search text keeps the end tag of the device list out of the
    // match; the last device also gets a note after it.
    noted.replace(QStringLiteral("</Device>"), QStringLiteral("</Device><!-- next -->"));
    // Replacing a text that is not found changes nothing and reports nothing. Without this check,
    // a writer with other tag spellings would leave both texts equal and the test would pass
    // without testing a note.
    ASSERT_NE(noted.count(QStringLiteral("<!--")), 0);
    SavedStation read;
    SavedStation readNoted;
    // The unannotated file as read is the reference, not the sample station itself: that one holds
    // a cell beyond its table's length, which the file does not carry.
    ASSERT_EQ(RegisterDataFile::fromText(plain, read, {}).outcome, RegisterDataFile::Outcome::Ok);
    const auto reading = RegisterDataFile::fromText(noted, readNoted, {});
    ASSERT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok) << reading.message.toStdString();
    EXPECT_TRUE(readNoted.sameDevices(read));
    EXPECT_EQ(readNoted.deviceTypes, read.deviceTypes);
    EXPECT_EQ(readNoted.couplerType, read.couplerType);
}

// A file without a coupler type takes the one the question gives (the online coupler's), so the
// station read writes back as a file that reads again.
TEST(RegisterDataFile, MissingCouplerTypeAsksAndStopsQuietlyWhenDeclined)
{
    // The head has device types but no coupler type, so the reader has to ask. The device types
    // table without any registers is accepted as it is.
    const QString text = file(device(QString()), QStringLiteral("<RegisterDataInfo Version=\"1\">"),
                              QStringLiteral("<DeviceTypes><Table Length=\"1\" Number=\"9\"/></DeviceTypes>"));
    int asked = 0;
    SavedStation s;
    // The question counts its call and then returns nothing, which stands for a user who declines.
    // That ends as Declined with an empty message, apart from Failed, so a caller can stop without
    // showing an error.
    auto reading = RegisterDataFile::fromText(text, s, [&]() -> std::optional<RegisterTable> { return ++asked, std::nullopt; });
    EXPECT_EQ(reading.outcome, RegisterDataFile::Outcome::Declined);
    EXPECT_TRUE(reading.message.isEmpty());
    const RegisterTable online = station().couplerType;
    // The same station object is read into again, this time with an answer. The sample's coupler
    // type plays the online coupler's: length 248 with a 1 in cell 246, which is what the checks
    // below look for.
    reading = RegisterDataFile::fromText(text, s, [&]() -> std::optional<RegisterTable> { return ++asked, online; });
    EXPECT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok);
    // The reading succeeds but still tells that the file itself had no coupler type.
    EXPECT_TRUE(reading.noCouplerType);
    EXPECT_EQ(s.devices.size(), 1u);
    // One question for each of the two readings, so neither asked again after its answer.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(s.couplerType.length, 248);
    EXPECT_EQ(s.couplerType.cells[246].value, 1);

    SavedStation again;
    // No question is passed this time: the reading can only succeed without one because the
    // adopted coupler type was written into the text.
    reading = RegisterDataFile::fromText(RegisterDataFile::toText(s), again, {});
    EXPECT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok) << reading.message.toStdString();
    EXPECT_FALSE(reading.noCouplerType);
    EXPECT_TRUE(again.sameDevices(s));
}

// A file is read in the encoding it declares (or its byte order mark names), and what is read is
// written back as UTF-8 that reads again with the same names.
TEST(RegisterDataFile, ReadsAFileInTheEncodingItDeclares)
{
    // Both special letters exist in ISO-8859-1, so that conversion loses nothing, while in UTF-8
    // each takes two bytes. Read in the wrong one of these encodings, the name would come out
    // different.
    const QString name = QStringLiteral("QT2752-Gr\u00f6\u00dfe");
    const QString text = file(QStringLiteral("<Device Name=\"%1\" Pos=\"0\" Type=\"3880\"><Tables/></Device>").arg(name));
    const QByteArray utf16 = tvk::test::utf16WithMark(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + text);
    // The same text as three byte sequences. The last has neither declaration nor mark, and XML
    // then means UTF-8.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + text.toLatin1()},
        {"UTF-16 with its mark", utf16},
        {"UTF-8 without a declaration", text.toUtf8()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("station.xml"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The file lives in a block of its own: leaving it closes the file and flushes its
            // buffer, so the reader below finds all the bytes on disk. Truncate drops what the
            // previous case saved under the same path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        SavedStation s;
        const auto reading = RegisterDataFile::read(path, s, {});
        ASSERT_EQ(reading.outcome, RegisterDataFile::Outcome::Ok) << reading.message.toStdString();
        ASSERT_EQ(s.devices.size(), 1u);
        EXPECT_EQ(nameOf(s.devices[0]), name);

        QString message;
        // Saves over the file just read, so the second reading sees the writer's own encoding and
        // not the bytes of the case.
        ASSERT_TRUE(RegisterDataFile::write(s, path, &message)) << message.toStdString();
        SavedStation again;
        ASSERT_EQ(RegisterDataFile::read(path, again, {}).outcome, RegisterDataFile::Outcome::Ok);
        EXPECT_EQ(nameOf(again.devices[0]), name);
    }
}

// A save onto a full disk keeps the old file byte for byte and says why, with the file name.
TEST(RegisterDataFile, ASaveThatCannotBeWrittenKeepsTheOldFile)
{
    tvk::test::KeptFile kept(QStringLiteral("station.xml"));
    QString message;
    {
        // The limit holds only inside this block. It is lifted again before the kept file is
        // compared and before a failure has to be reported.
        tvk::test::ScopedFileSizeLimit full(64);
        // Stops here if the limit could not be set, since the write would then prove nothing about
        // a full disk.
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(RegisterDataFile::write(station(), kept.path(), &message));
    }
    // An empty text means that no change was found.
    EXPECT_EQ(kept.changes(), QString());
    // The first line is the system's own wording for a file that grows past its size limit, so the
    // cause reaches the user unchanged; the second is the path of the file that was to be saved.
    EXPECT_EQ(message, QStringLiteral("File too large\n") + kept.path());
}

} // namespace
