/*
 * Saves a station's registers as XML and reads them back under strict checks. Writing goes from
 * write through toText to writeTable, which stores just the cells marked written, as runs with an
 * offset. The reading entry points meet in fromDocument, which checks version, device types,
 * coupler type and devices in that order and uses readTable for every table. Devices gather in a
 * local list and reach the caller's station after the last check has passed; a failed or declined
 * reading leaves the station empty. Number texts are parsed strictly, because a misread value
 * would end up in a register.
 */
#include "services/offline/tablesync/RegisterDataFile.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <QStringList>
#include <QFile>

#include "platform/files/BoundedRead.h"
#include "platform/files/WholeFile.h"

namespace tvk::offline::sync {

namespace {

// A whole decimal number as the writer writes it: an optional sign and decimal digits, with white
// space of any kind around them and nothing else. Values beyond 32 bits are saturated and flagged.
struct Number {
    // False means the text is no number at all. A number too large for 32 bits has ok and overflow
    // both set, so callers can tell a malformed text from one out of range.
    bool ok = false;
    bool overflow = false;
    int64_t value = 0;
};

// Trims, takes one optional sign, then demands digits to the end. " -12 " gives -12; "", "-" and
// "1 2" give ok false.
Number wholeNumber(QStringView text)
{
    Number n;
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return n;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return n;
        // Once v is past 2^40 further digits are checked but no longer added. That keeps v far
        // from the 64-bit limit however long the text is, and it is already beyond 32 bits, so the
        // saturation below still sees an overflow.
        if (v <= int64_t{1} << 40)
            v = v * 10 + (t[i].unicode() - '0');
    }
    n.ok = true;
    n.value = negative ? -v : v;
    if (n.value > std::numeric_limits<int32_t>::max()) {
        n.overflow = true;
        n.value = std::numeric_limits<int32_t>::max();
    } else if (n.value < std::numeric_limits<int32_t>::min()) {
        n.overflow = true;
        n.value = std::numeric_limits<int32_t>::min();
    }
    return n;
}

// True for an empty text as well, so callers decide what empty means: the file version refuses it,
// an Offset takes it as 0.
bool digitsOnly(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A text as a message shows it: white space around it dropped, at most 40 characters.
QString shown(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.size() > 40 ? t.left(40).toString() + QStringLiteral("...") : t.toString();
}

QString quoted(QStringView text)
{
    return QLatin1Char('"') + shown(text) + QLatin1Char('"');
}

// A comment or a processing instruction: a note for the reader of the file, no part of the station.
bool isAside(const xml::Node& node)
{
    return node.type() == xml::NodeType::Comment || node.type() == xml::NodeType::ProcessingInstruction;
}

// Opening of readTable's messages about the table element itself; the detail follows on a new
// line.
const QString kScanTable = QStringLiteral("Scan <Table> failed.");

} // namespace

// The range is not checked here: first to first+count-1 must lie within the cells. writeTable
// guarantees this by passing runs it has found below its clamped length.
QString RegisterDataFile::valuesText(const RegisterTable& table, int first, int count)
{
    QStringList values;
    for (int i = first; i < first + count; ++i)
        values << QString::number(table.cells[static_cast<size_t>(i)].value);
    return values.join(QStringLiteral(", "));
}

// Splits the table into runs of written cells, one Registers element per run, so that gaps stay
// gaps when the file is read. With length 5 and cells 0, 1 and 3 written, it makes Offset 0 with
// two values and Offset 3 with one; cells 2 and 4 do not appear.
void RegisterDataFile::writeTable(xml::Node parent, const RegisterTable& table)
{
    xml::Node element = parent.appendElement(QStringLiteral("Table"));
    // Bounds the scan to the cells that exist, whatever length the table claims; a negative length
    // gives no runs.
    const int length = std::clamp(table.length, 0, RegisterTable::kCapacity);
    int i = 0;
    while (i < length) {
        if (!table.cells[static_cast<size_t>(i)].written) {
            ++i;
            continue;
        }
        // Cell i is written, so end moves at least one on and the outer loop cannot stall.
        int end = i;
        while (end < length && table.cells[static_cast<size_t>(end)].written)
            ++end;
        xml::Node regs = element.appendElement(QStringLiteral("Registers"), valuesText(table, i, end - i));
        regs.setAttribute(QStringLiteral("Offset"), QString::number(i));
        i = end;
    }
    if (!table.name.isEmpty())
        element.setAttribute(QStringLiteral("Name"), table.name);
    element.setAttribute(QStringLiteral("Length"), QString::number(table.length));
    // A number outside 0..127 is left out, since readTable would refuse it.
    if (table.number >= 0 && table.number <= 127)
        element.setAttribute(QStringLiteral("Number"), QString::number(table.number));
}

// Fills the table passed in, which must come with no cell marked written, or the check for
// repeated registers would refuse good data. A missing Name or Number leaves that field as the
// caller set it. After a failure the table may be partly filled and has to be dropped, as
// fromDocument does.
Result RegisterDataFile::readTable(const xml::Node& element, RegisterTable& table)
{
    if (!element.isElement())
        return {ResultFailed, kScanTable};
    if (element.hasAttribute(QStringLiteral("Name")))
        table.name = element.attribute(QStringLiteral("Name"));
    if (table.name.size() > kMaxName)
        return {ResultFailed, kScanTable + QStringLiteral("\nTable name longer than %1 characters").arg(kMaxName)};
    if (element.hasAttribute(QStringLiteral("Length"))) {
        const QString text = element.attribute(QStringLiteral("Length"));
        const Number n = wholeNumber(text);
        if (!n.ok)
            return {ResultFailed, kScanTable + QStringLiteral("\nTable length %1 is not a whole number").arg(quoted(text))};
        if (n.overflow || n.value < 1 || n.value > 256)
            return {ResultFailed, kScanTable + QStringLiteral("\nTable length out of range (1..256)")};
        table.length = static_cast<int32_t>(n.value);
    } else {
        // Without a Length the table gets its full capacity, so the check against the length below
        // still has a bound.
        table.length = RegisterTable::kCapacity;
    }
    if (element.hasAttribute(QStringLiteral("Number"))) {
        const QString text = element.attribute(QStringLiteral("Number"));
        const Number n = wholeNumber(text);
        if (!n.ok)
            return {ResultFailed, kScanTable + QStringLiteral("\nTable number %1 is not a whole number").arg(quoted(text))};
        if (n.overflow || n.value < 0 || n.value > 127)
            return {ResultFailed, kScanTable + QStringLiteral("\nTable number out of range (0..127)")};
        table.number = static_cast<int32_t>(n.value);
    }
    for (const xml::Node& child : element.childNodes()) {
        // A comment or a processing instruction between the Registers elements holds no registers.
        if (isAside(child))
            continue;
        // What counts is an element with an Offset; its tag is not compared. Other nodes, such as
        // stray text, end the reading.
        if (!child.isElement() || !child.hasAttribute(QStringLiteral("Offset")))
            return {ResultFailed, QStringLiteral("Scan <Registers> failed")};
        const QString offsetText = child.attribute(QStringLiteral("Offset")).trimmed();
        // Nine digits at most, so that toInt cannot overflow. The offset may still be far too
        // large; that shows at the first value, against the table's length.
        if (!digitsOnly(offsetText) || offsetText.size() > 9)
            return {ResultFailed, QStringLiteral("Scan Offset failed")};
        int index = offsetText.isEmpty() ? 0 : offsetText.toInt();
        // The values are whole decimal numbers, each stored at the next cell, separated by commas
        // with white space of any kind around them ("0, 512, 17" as written, "5,6" too). A text the
        // writer never writes ("0x20", "1000.5", "3 4") is refused by name: read a character at a
        // time it would give other numbers, and more or fewer of them, each shifting the cells after
        // it. An empty text holds no value, and a comma that ends the text adds none. Cells beyond
        // the table's length are refused.
        const QString values = child.text();
        // The view points into values, so that string has to stay alive and unchanged through the
        // loop.
        const QStringView all(values);
        qsizetype pos = 0;
        while (pos < all.size()) {
            // For "5,6" the first round finds the comma at 1, takes "5" and sets pos to 2. The
            // second finds none, takes "6" up to the end and sets pos to 4, which ends the loop.
            qsizetype comma = all.indexOf(QLatin1Char(','), pos);
            const bool last = comma < 0;
            if (last)
                comma = all.size();
            const QStringView piece = all.mid(pos, comma - pos);
            pos = comma + 1;
            // "5," ends the text at its comma and is accepted; in "5,,6" the second piece is empty
            // but not last, so it is refused. Skipping it instead would move the 6 one register
            // down.
            if (piece.trimmed().isEmpty()) {
                if (last)
                    break;   // nothing, or nothing after the last comma
                return {ResultFailed, QStringLiteral("Scan <Registers> failed\nRegister %1: a value is missing between "
                                                     "two commas")
                                          .arg(index)};
            }
            const Number n = wholeNumber(piece);
            if (!n.ok)
                return {ResultFailed, QStringLiteral("Scan <Registers> failed\nRegister %1: %2 is not a whole decimal number")
                                          .arg(index)
                                          .arg(quoted(piece))};
            // Has to come before cells is indexed, as index may start as high as 999999999.
            if (index >= table.length)
                return {ResultFailed, QStringLiteral("Scan <Registers> failed\nRegister %1 lies beyond the table (length %2)")
                                          .arg(index)
                                          .arg(table.length)};
            // A register given twice (runs that overlap, which the writer never writes) holds no one
            // value: the later would be restored over the earlier without a word.
            if (table.cells[static_cast<size_t>(index)].written)
                return {ResultFailed, QStringLiteral("Scan <Registers> failed\nRegister %1 is given more than once")
                                          .arg(index)};
            // A value no register holds is refused, not cut to 16 bits and restored so; a negative
            // one is a signed register's two's complement.
            if (n.overflow || n.value < -32768 || n.value > 65535)
                return {ResultFailed, QStringLiteral("Scan <Registers> failed\nRegister %1: %2 is not a register value "
                                                     "(-32768..65535)")
                                          .arg(index)
                                          .arg(shown(piece))};
            // The cast keeps the bit pattern: -1 is stored as 65535 and -32768 as 32768. The 1
            // marks the cell as written, which the check for repeated registers and writeTable
            // rely on.
            table.cells[static_cast<size_t>(index)] = RegisterCell{static_cast<uint16_t>(n.value), 1};
            ++index;
        }
    }
    return {};
}

// Builds the layout that fromDocument expects. The version is written as the station holds it,
// while reading accepts 1 alone, so a change of version has to be made on both sides.
QString RegisterDataFile::toText(const SavedStation& station)
{
    xml::Document doc;
    xml::Node root = doc.createRoot(QStringLiteral("RegisterDataInfo"));
    root.setAttribute(QStringLiteral("Version"), QString::number(station.version));
    xml::Node st = root.appendElement(QStringLiteral("Station"));
    writeTable(st.appendElement(QStringLiteral("DeviceTypes")), station.deviceTypes);
    writeTable(st.appendElement(QStringLiteral("CouplerType")), station.couplerType);
    xml::Node devices = st.appendElement(QStringLiteral("Devices"));
    for (const DeviceImage& device : station.devices) {
        xml::Node d = devices.appendElement(QStringLiteral("Device"));
        d.setAttribute(QStringLiteral("Name"), nameOf(device));
        if (posOf(device) >= 0 && posOf(device) <= 255)
            d.setAttribute(QStringLiteral("Pos"), QString::number(posOf(device)));
        if (typeOf(device) >= 0)
            d.setAttribute(QStringLiteral("Type"), QString::number(typeOf(device)));
        xml::Node tables = d.appendElement(QStringLiteral("Tables"));
        for (const RegisterTable& table : device.tables)
            writeTable(tables, table);
    }
    return doc.xml();
}

// The text is built in full before the path is touched, so a failure to create it leaves an
// existing file alone. message may be null; it is set on failure and otherwise left as it was.
bool RegisterDataFile::write(const SavedStation& station, const QString& path, QString* message)
{
    const QString text = toText(station);
    if (text.isEmpty()) {
        if (message)
            *message = QStringLiteral("Save: Create XML failed");
        return false;
    }
    QString why;
    if (!files::writeWholeFile(path, text.toUtf8(), &why)) {
        if (message)
            *message = why + QLatin1Char('\n') + path;
        return false;
    }
    return true;
}

// Loads the bytes under the size limit and hands them to fromBytes. If that fails the station is
// emptied here, because fromDocument, which otherwise does it, is not reached.
RegisterDataFile::Reading RegisterDataFile::read(const QString& path, SavedStation& station,
                                                 const CouplerTypeQuestion& ask)
{
    // A file that is no regular file, or larger than any XML file the program reads, is not read:
    // the message says why.
    QByteArray bytes;
    QString reason;
    if (!files::readBoundedFile(path, xml::kMaxFileBytes, bytes, nullptr, &reason)) {
        station = SavedStation{};
        return {Outcome::Failed, QStringLiteral("Load of XML file failed.\n") + reason, false};
    }
    return fromBytes(bytes, station, ask);
}

RegisterDataFile::Reading RegisterDataFile::fromBytes(const QByteArray& bytes, SavedStation& station,
                                                      const CouplerTypeQuestion& ask)
{
    xml::Document doc;
    // The outcome of the load is not looked at here; fromDocument asks the document for its parse
    // error.
    doc.loadBytes(bytes);
    return fromDocument(&doc, station, ask);
}

RegisterDataFile::Reading RegisterDataFile::fromText(const QString& text, SavedStation& station,
                                                     const CouplerTypeQuestion& ask)
{
    xml::Document doc;
    doc.loadXML(text);
    return fromDocument(&doc, station, ask);
}

RegisterDataFile::Reading RegisterDataFile::fromDocument(const xml::Document* doc, SavedStation& station,
                                                         const CouplerTypeQuestion& ask)
{
    station = SavedStation{};
    Reading reading;
    // Empties the station again, because the version is set in it before the later checks.
    // noCouplerType keeps its value, so a reading that fails after the question still tells that
    // the file had no coupler type.
    auto fail = [&](const QString& message) {
        station = SavedStation{};
        reading.outcome = Outcome::Failed;
        reading.message = message;
        return reading;
    };
    if (!doc)
        return fail(QStringLiteral("Load of XML file failed."));
    if (!doc->parseError().ok)
        return fail(QStringLiteral("Load of XML file failed.\n") + doc->parseError().text());
    const xml::Node root = doc->selectSingleNode(QStringLiteral("/RegisterDataInfo"));
    // A missing level yields a null node that is passed down, so the one test of devices covers
    // root, Station and Devices.
    const xml::Node st = root ? root.childElement(QStringLiteral("Station")) : xml::Node();
    const xml::Node devices = st ? st.childElement(QStringLiteral("Devices")) : xml::Node();
    if (!devices)
        return fail(QStringLiteral("Wrong file form"));

    if (!root.hasAttribute(QStringLiteral("Version")))
        return fail(QStringLiteral("This file version isn't supported anymore (No file version)"));
    const QString versionText = root.attribute(QStringLiteral("Version")).trimmed();
    // Blanks around the number and leading zeros are accepted, so " 01 " is version 1. The limit
    // of nine digits keeps toInt from overflowing.
    if (versionText.isEmpty() || !digitsOnly(versionText) || versionText.size() > 9)
        return fail(QStringLiteral("Scan file version failed"));
    if (versionText.toInt() != 1)
        return fail(QStringLiteral("Undefined file version (%1)").arg(versionText.toInt()));
    station.version = 1;

    const xml::Node types = st.childElement(QStringLiteral("DeviceTypes"));
    if (!types)
        return fail(QStringLiteral("No <DeviceTypes> found"));
    const xml::Node typesTable = types.childElement(QStringLiteral("Table"));
    if (!typesTable)
        return fail(QStringLiteral("Invalid <DeviceTypes> found<Table> not found"));
    RegisterTable list = emptyTable();
    if (Result r = readTable(typesTable, list); !r.ok())
        return fail(QStringLiteral("Invalid <DeviceTypes> found\n ") + r.text);

    RegisterTable coupler = emptyTable();
    const xml::Node couplerNode = st.childElement(QStringLiteral("CouplerType"));
    if (!couplerNode) {
        reading.noCouplerType = true;
        // An older caller's station cannot be guessed at: without a question to ask, or without an
        // answer, the reading ends as Declined, with no message. The question comes before the
        // devices are checked, so the reading can still fail after it was answered.
        const std::optional<RegisterTable> given = ask ? ask() : std::nullopt;
        if (!given) {
            station = SavedStation{};
            reading.outcome = Outcome::Declined;
            return reading;
        }
        coupler = *given;
    } else {
        const xml::Node couplerTable = couplerNode.childElement(QStringLiteral("Table"));
        if (!couplerTable)
            return fail(QStringLiteral("Invalid <CouplerType> found."));
        if (Result r = readTable(couplerTable, coupler); !r.ok())
            return fail(QStringLiteral("Invalid <CouplerType> found.\n") + r.text);
    }

    // A station has each position once, and a device no more tables than there are table numbers:
    // a file that holds more describes no station and is refused before it is taken in.
    std::vector<DeviceImage> read;
    // One bit for each position 0..255. bitset::test and set throw on an index outside that, so
    // the range check on pos has to stay ahead of them.
    std::bitset<256> positions;
    const QString scanFailed = QStringLiteral("Scan of <Devices> failed");
    for (const xml::Node& node : devices.childNodes()) {
        if (isAside(node))
            continue;
        const xml::Node tables = node.isElement() ? node.childElement(QStringLiteral("Tables")) : xml::Node();
        if (!tables || !node.hasAttribute(QStringLiteral("Name")) || !node.hasAttribute(QStringLiteral("Type"))
            || !node.hasAttribute(QStringLiteral("Pos")))
            return fail(scanFailed);
        const QString typeText = node.attribute(QStringLiteral("Type"));
        const Number type = wholeNumber(typeText);
        if (!type.ok)
            return fail(scanFailed + QStringLiteral("\nType %1 is not a whole number").arg(quoted(typeText)));
        if (type.overflow || type.value < 0 || type.value > 65535)
            return fail(scanFailed + QStringLiteral("\nType is out of range"));
        // A terminal may stand at position 255, as the writer writes it.
        const QString posText = node.attribute(QStringLiteral("Pos"));
        const Number pos = wholeNumber(posText);
        if (!pos.ok)
            return fail(scanFailed + QStringLiteral("\nPos %1 is not a whole number").arg(quoted(posText)));
        // Position 0 is allowed for the first device alone. Positions 0, 1, 2 pass, and so does a
        // file that starts at 3; 1 followed by 0 is out of range.
        const int lowest = read.empty() ? 0 : 1;
        if (pos.overflow || pos.value < lowest || pos.value > 255)
            return fail(scanFailed + QStringLiteral("\nPos out of range"));
        if (positions.test(static_cast<size_t>(pos.value)))
            return fail(scanFailed + QStringLiteral("\nPos %1 is given more than once").arg(pos.value));
        positions.set(static_cast<size_t>(pos.value));
        const QString name = node.attribute(QStringLiteral("Name"));
        if (name.size() > kMaxName)
            return fail(scanFailed + QStringLiteral("\nPos %1: the name is longer than %2 characters").arg(pos.value).arg(kMaxName));
        // Both values passed their range checks above, so the casts to 32 bits lose nothing.
        DeviceImage device = savedDevice(name, static_cast<int32_t>(pos.value),
                                         static_cast<int32_t>(type.value));
        for (const xml::Node& t : tables.childNodes()) {
            if (isAside(t))
                continue;
            // Tested before the next table is read: exactly kMaxTables tables pass, and one more
            // is refused without its registers being parsed.
            if (static_cast<int>(device.tables.size()) == kMaxTables)
                return fail(scanFailed + QStringLiteral("\nPos %1 holds more than %2 tables").arg(pos.value).arg(kMaxTables));
            RegisterTable table = emptyTable();
            if (Result r = readTable(t, table); !r.ok())
                return fail(scanFailed + QLatin1Char('\n') + r.text);
            // A table given twice holds no one image: the later would be restored over the earlier.
            for (const RegisterTable& other : device.tables) {
                // Tables with a negative number are not compared with one another, so this check
                // does not refuse several of them in one device.
                if (table.number >= 0 && other.number == table.number)
                    return fail(scanFailed + QStringLiteral("\nPos %1: table %2 is given more than once")
                                                 .arg(pos.value)
                                                 .arg(table.number));
            }
            device.tables.push_back(std::move(table));
        }
        read.push_back(std::move(device));
    }
    // The station takes its contents here, after the last return that can fail, so the caller does
    // not get half a station.
    station.deviceTypes = list;
    station.couplerType = coupler;
    station.devices = std::move(read);
    reading.outcome = Outcome::Ok;
    return reading;
}

} // namespace tvk::offline::sync
