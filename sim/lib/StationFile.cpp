// Reading a station file (docs/station-file.md) into the station model.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include "interfaces/DeviceFamily.h"
#include "platform/devcom/NelmFrame.h"
#include "platform/xml/Xml.h"
#include "sim/lib/FieldbusParameters.h"
#include "sim/lib/Station.h"

namespace tvk::sim {

using namespace tvk::family;

namespace {

// Thrown from anywhere in the loader and caught only in Station::fromXml(), which puts the source
// name in front and gives up the half-filled station.
struct LoadError {
    qint64 line;
    QString message;
};

// Register contents of a Table element, held back until the whole file is read. The line is stored
// along with them because the reader has long moved on when run() finds that they do not fit.
struct PendingValues {
    int table;
    int address;
    std::vector<uint16_t> values;
    qint64 line;
};

// Reads one file in one pass, so an instance serves for one run(). Each read method is entered
// with the reader on the start tag of its element and returns once the end tag is consumed.
// Attributes belong to the start tag and must be fetched before nextChild() or skipToEnd() moves
// on.
class Loader {
public:
    Loader(const QString& text, Station& station) : m_xml(text), m_station(station) {}

    void run();

private:
    // Reports the line the reader stands on now. Being noreturn, it lets callers check and carry
    // on without an else branch; code that has already moved past the element throws LoadError
    // itself with a saved line.
    [[noreturn]] void fail(const QString& message) const { throw LoadError{m_xml.lineNumber(), message}; }

    QString where() const { return m_xml.name().toString(); }
    // The next child element of the current element; false at its end. A malformed file fails here.
    bool nextChild()
    {
        // The reader answers false both at the end tag and on broken XML, so only the error state
        // tells a finished element from a damaged one.
        const bool found = m_xml.readNextStartElement();
        if (!found && m_xml.hasError())
            fail(m_xml.errorString());
        return found;
    }
    void allowOnly(const QStringList& names) const;
    // The coupler's terminal code word and device-access address.
    void readCouplerAddress();
    bool has(const QString& name) const { return m_xml.attributes().hasAttribute(name); }
    QString text(const QString& name) const { return m_xml.attributes().value(name).toString(); }
    uint32_t number(const QString& name, uint32_t max) const;
    // The fallback counts only when the attribute is absent. An attribute that is present but
    // empty still fails as "not a number", and the fallback itself is not checked against max.
    uint32_t number(const QString& name, uint32_t max, uint32_t fallback) const
    {
        return has(name) ? number(name, max) : fallback;
    }
    std::vector<uint16_t> numberList(const QString& list, int max) const;
    bool boolean(const QString& name, bool fallback) const;
    QString requireName() const;

    void readCoupler();
    void readTable();
    void readTerminal();
    // Each entry of values is the channel index, or -1 for all channels, then the first register
    // and the register contents from there on.
    void readChannel(Terminal& t, std::vector<std::pair<int, std::pair<int, std::vector<uint16_t>>>>& values);
    void readOption(std::map<QString, QString>& options);
    void readRegisterOrValues(int length, std::vector<std::pair<int, std::vector<uint16_t>>>& out);
    void skipToEnd();

    QXmlStreamReader m_xml;
    Station& m_station;
    // Filled by readTable() in file order and copied into the tables at the end of run(), so of
    // two values for the same register the later one stands.
    std::vector<PendingValues> m_tableValues;
    bool m_haveCoupler = false;
};

// A misspelt attribute would otherwise go unnoticed and leave a default in force, so each element
// names what it accepts before reading anything.
void Loader::allowOnly(const QStringList& names) const
{
    for (const QXmlStreamAttribute& a : m_xml.attributes()) {
        if (!names.contains(a.name().toString()))
            fail(QStringLiteral("%1: unknown attribute \"%2\"").arg(where(), a.name().toString()));
    }
}

// Takes decimal or, with a 0x prefix in either case, hexadecimal. The base is given explicitly, so
// a leading zero does not mean octal: "010" is ten and "0x10" is sixteen. An absent attribute
// reads as empty text and fails here.
uint32_t Loader::number(const QString& name, uint32_t max) const
{
    const QString t = text(name).trimmed();
    bool ok = false;
    qulonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toULongLong(&ok, 16);
    else
        v = t.toULongLong(&ok, 10);
    if (!ok)
        fail(QStringLiteral("%1: attribute \"%2\": \"%3\" is not a number").arg(where(), name, t));
    // Parsing in 64 bits lets a value slightly above a 32-bit limit reach this comparison and be
    // reported as too large instead of as no number.
    if (v > max)
        fail(QStringLiteral("%1: attribute \"%2\": %3 is beyond %4").arg(where(), name, t).arg(max));
    return static_cast<uint32_t>(v);
}

// Items are separated by any run of whitespace and commas, so "1, 0x10 300" gives 1, 16 and 300.
// Empty text gives an empty list; callers that need a certain count check it themselves.
std::vector<uint16_t> Loader::numberList(const QString& list, int max) const
{
    std::vector<uint16_t> values;
    for (const QString& item : list.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        uint v = item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? item.mid(2).toUInt(&ok, 16)
                                                                           : item.toUInt(&ok, 10);
        if (!ok || v > 0xFFFF)
            fail(QStringLiteral("%1: \"%2\" is not a register value (0..65535)").arg(where(), item));
        values.push_back(static_cast<uint16_t>(v));
        // Checked after each push, so with max 3 the fourth value fails and the returned list
        // never exceeds max.
        if (static_cast<int>(values.size()) > max)
            fail(QStringLiteral("%1: more values than registers").arg(where()));
    }
    return values;
}

// Accepts true, 1, false and 0, ignoring case and surrounding blanks. An absent attribute gives
// the fallback, but an empty one fails.
bool Loader::boolean(const QString& name, bool fallback) const
{
    if (!has(name))
        return fallback;
    const QString t = text(name).trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    fail(QStringLiteral("%1: attribute \"%2\": \"%3\" is neither true nor false").arg(where(), name, text(name)));
}

// Every nested start tag fails, so the first end tag met must be that of the current element. On
// malformed input readNext() returns an invalid token, not an end tag, so the error check in the
// loop body is reached.
void Loader::skipToEnd()
{
    // Only whitespace and comments may stand inside elements that have no children.
    while (m_xml.readNext() != QXmlStreamReader::EndElement) {
        if (m_xml.hasError())
            fail(m_xml.errorString());
        if (m_xml.isStartElement())
            fail(QStringLiteral("unexpected element \"%1\"").arg(m_xml.name().toString()));
        if (m_xml.isCharacters() && !m_xml.isWhitespace())
            fail(QStringLiteral("unexpected text \"%1\"").arg(m_xml.text().toString().trimmed()));
    }
}

// The order matters: default tables, then the Coupler, then the Terminals, then the derived
// tables, then the register values from the file, and finally the snapshots of the result.
void Loader::run()
{
    if (!nextChild())
        fail(QStringLiteral("the file holds no element"));
    if (m_xml.name() != QLatin1String("Station"))
        fail(QStringLiteral("the root element must be Station, not \"%1\"").arg(where()));
    allowOnly({QStringLiteral("name")});
    m_station.name = text(QStringLiteral("name"));

    // The tables every coupler has; a Table element changes or removes them.
    auto add = [&](int n, int length, bool parameter, bool readOnly, bool isVolatile) {
        RegisterTable& t = m_station.addTable(n, length);
        t.parameter = parameter;
        t.readOnly = readOnly;
        t.volatileTable = isVolatile;
        return &t;
    };
    // The returned pointer is used only here, to mark registers 200 to 255, both ends included, as
    // fixed unless the file gives its own ranges.
    add(0, 256, true, false, false)->fixed = {{200, 255}};
    add(kTypeListTable, 256, false, true, false);
    add(kDiagnosticTable, 128, false, true, false);
    add(kCommandTable, kCmdTableLength, false, false, true);
    add(kParameterTable, 256, true, false, false);
    for (int n = 110; n <= 113; ++n)
        add(n, 256, false, false, true);
    for (int n = 114; n <= 117; ++n)
        add(n, 256, false, true, true);
    add(kTableDirectory, 128, false, true, false);

    while (nextChild()) {
        const QString name = where();
        if (name == QLatin1String("Coupler")) {
            if (m_haveCoupler)
                fail(QStringLiteral("a station has one Coupler"));
            readCoupler();
            m_haveCoupler = true;
        } else if (name == QLatin1String("Terminal")) {
            // readTerminal() copies the station's terminal code word, which is set while the
            // Coupler is read, so the Coupler has to come first.
            if (!m_haveCoupler)
                fail(QStringLiteral("Terminal before the Coupler"));
            readTerminal();
        } else {
            fail(QStringLiteral("unknown element \"%1\" in Station").arg(name));
        }
    }
    // Whatever follows the root element must be well-formed too.
    while (!m_xml.atEnd())
        m_xml.readNext();
    // atEnd() is also true after an error, so the loop above stops in both cases and the error has
    // to be asked for afterwards.
    if (m_xml.hasError())
        fail(m_xml.errorString());
    if (!m_haveCoupler)
        fail(QStringLiteral("the station has no Coupler"));

    // Runs when coupler and terminals are complete, and before the file's own values go in, so
    // that a value given in the file stands even in a table the rebuild has filled.
    m_station.rebuildDerivedTables();
    for (const PendingValues& p : m_tableValues) {
        // readTable() checked the addresses against the length known then, but a later Table
        // element may have removed or shortened the table. With a value for register 200 and a
        // later length of 128, 200 + 1 exceeds 128 and the load fails, naming register 200.
        RegisterTable* t = m_station.table(p.table);
        if (!t || p.address + static_cast<int>(p.values.size()) > t->length())
            throw LoadError{p.line, QStringLiteral("table %1 has no register %2").arg(p.table).arg(
                                        p.address + static_cast<int>(p.values.size()) - 1)};
        std::copy(p.values.begin(), p.values.end(), t->values.begin() + p.address);
    }
    // Taken after the file's values are in place, so factory and start values both equal the
    // loaded contents, including the registers the file set.
    for (int n : m_station.tableNumbers()) {
        RegisterTable* t = m_station.table(n);
        t->factory = t->values;
        t->startValues = t->values;
    }
    m_station.setWriteProtected(m_station.protectedAtStart);
}

// Attributes come first, because reading the children moves the reader off the start tag. The
// behaviour is created last and so finds the options and the final table set, but not yet the
// contents of Table elements, which run() adds later.
void Loader::readCoupler()
{
    allowOnly({"type", "class", "subClass", "suffix", "firmware", "nameSelect", "family", "order", "realType",
               "identWord", "multipoint", "stationId", "writeProtected", "restartMs", "commandBusyMs", "behaviour", "monitoring",
               "codeWord", "netId", "nelmPort"});
    // Checked separately because number() would report an absent type as an empty text that is not
    // a number.
    if (!has(QStringLiteral("type")))
        fail(QStringLiteral("Coupler: attribute \"type\" is missing"));
    m_station.couplerType = static_cast<uint16_t>(number(QStringLiteral("type"), 0xFFFF));
    m_station.identWord = static_cast<uint16_t>(number(QStringLiteral("identWord"), 0xFFFF, kIdentWord));
    m_station.multipoint = static_cast<uint8_t>(number(QStringLiteral("multipoint"), 255, 0));
    // The limit is the largest positive int32_t, so the cast cannot turn a large id negative.
    m_station.stationId = static_cast<int32_t>(number(QStringLiteral("stationId"), 0x7FFFFFFF, 1));
    m_station.protectedAtStart = boolean(QStringLiteral("writeProtected"), true);
    m_station.restartMs = static_cast<int>(number(QStringLiteral("restartMs"), 60000, 0));
    m_station.commandBusyMs = static_cast<int>(number(QStringLiteral("commandBusyMs"), 60000, 0));
    readCouplerAddress();

    // Relies on run() having added table 0 with 256 registers before. The reference is used only
    // until the children are read, since a Table element may resize or remove the table.
    RegisterTable& t0 = *m_station.table(0);
    auto set = [&](int reg, uint32_t v) { t0.values[static_cast<size_t>(reg)] = static_cast<uint16_t>(v); };
    set(kCouplerRegClass, number(QStringLiteral("class"), 0xFFFF, 1));
    set(247, number(QStringLiteral("subClass"), 0xFFFF, 0));
    set(kCouplerRegIdent, kIdentWord);
    set(250, number(QStringLiteral("suffix"), 0xFFFF, 0));
    set(255, number(QStringLiteral("firmware"), 0xFFFF, 0));
    set(245, number(QStringLiteral("nameSelect"), 0xFFFF, 0));
    set(254, number(QStringLiteral("family"), 0xFFFF, 0xFFFF));
    // A coupler whose firmware supports online monitoring holds the feature word in R244.
    if (boolean(QStringLiteral("monitoring"), false))
        set(kCouplerRegFeature, kOnlineMonitoringWord);
    // The two test patterns and the type in register 53 go together; without realType this block
    // leaves all three registers alone.
    if (has(QStringLiteral("realType"))) {
        set(50, kCouplerTestPattern1);
        set(51, kCouplerTestPattern2);
        set(53, number(QStringLiteral("realType"), 0xFFFF));
    }
    if (has(QStringLiteral("order"))) {
        // The dashes become blanks so that numberList() can do the range check: "2951-310-1000"
        // turns into "2951 310 1000" and fills registers 201 to 203. A fourth part fails inside
        // numberList(), fewer than three fail below.
        const QStringList parts = text(QStringLiteral("order")).split(QLatin1Char('-'));
        const std::vector<uint16_t> v = numberList(parts.join(QLatin1Char(' ')), 3);
        if (v.size() != 3)
            fail(QStringLiteral("Coupler: attribute \"order\" needs three numbers such as 2951-310-1000"));
        set(201, v[0]);
        set(202, v[1]);
        set(203, v[2]);
    }
    // Stands before the loop over the children so that Table elements of the file are applied on
    // top of it.
    applyFieldbusParameterTable(m_station);
    // Without the attribute the type number in decimal is the key, and a type with no registered
    // behaviour is accepted. A behaviour named in the file must exist.
    const bool namedBehaviour = has(QStringLiteral("behaviour"));
    const QString behaviour = namedBehaviour ? text(QStringLiteral("behaviour")) : QString::number(m_station.couplerType);
    // Kept for the error after the loop, when the reader already stands on the end tag of the
    // Coupler.
    const qint64 line = m_xml.lineNumber();
    while (nextChild()) {
        if (where() == QLatin1String("Table"))
            readTable();
        else if (where() == QLatin1String("Option"))
            readOption(m_station.options);
        else
            fail(QStringLiteral("unknown element \"%1\" in Coupler").arg(where()));
    }
    if (const CouplerBehaviourFactory f = findCouplerBehaviour(behaviour))
        m_station.setCouplerBehaviour(f(m_station));
    else if (namedBehaviour)
        throw LoadError{line, QStringLiteral("Coupler: no behaviour \"%1\"").arg(behaviour)};
}

// Changes a table that exists, adds a new one or, with length 0, removes it. Flags and ranges take
// effect at once, while register contents wait in m_tableValues.
void Loader::readTable()
{
    allowOnly({"number", "length", "parameter", "readOnly", "volatile", "fixed"});
    if (!has(QStringLiteral("number")))
        fail(QStringLiteral("Table: attribute \"number\" is missing"));
    const int n = static_cast<int>(number(QStringLiteral("number"), 255));
    RegisterTable* t = m_station.table(n);
    if (has(QStringLiteral("length"))) {
        const int length = static_cast<int>(number(QStringLiteral("length"), 4096));
        // A removed table has no registers to fill, so skipToEnd() rejects any child. Values
        // queued by an earlier element for the same table make run() fail.
        if (length == 0) {
            m_station.removeTable(n);
            skipToEnd();
            return;
        }
        // Resizing keeps the contents up to the new length and fills added registers with 0; flags
        // and fixed ranges stay as they were.
        if (t)
            t->values.resize(static_cast<size_t>(length), 0);
        else
            t = &m_station.addTable(n, length);
    }
    if (!t)
        fail(QStringLiteral("Table %1: attribute \"length\" is missing for a new table").arg(n));
    // The current flag is the fallback, so an element that only changes the length or some
    // registers keeps the defaults set in run().
    t->parameter = boolean(QStringLiteral("parameter"), t->parameter);
    t->readOnly = boolean(QStringLiteral("readOnly"), t->readOnly);
    t->volatileTable = boolean(QStringLiteral("volatile"), t->volatileTable);
    if (has(QStringLiteral("fixed"))) {
        // The given ranges replace the existing ones instead of adding to them, and an empty
        // attribute leaves none. "200-255, 10" gives the pairs 200 to 255 and 10 to 10.
        t->fixed.clear();
        for (const QString& range : text(QStringLiteral("fixed")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList ends = range.trimmed().split(QLatin1Char('-'));
            // ok2 starts as true because a single register has no second number to convert.
            bool ok1 = false, ok2 = true;
            const int first = ends.value(0).toInt(&ok1);
            const int last = ends.size() > 1 ? ends.value(1).toInt(&ok2) : first;
            if (!ok1 || !ok2 || ends.size() > 2 || first < 0 || last < first)
                fail(QStringLiteral("Table %1: \"%2\" is no register range such as 200-255").arg(n).arg(range));
            t->fixed.emplace_back(first, last);
        }
    }
    std::vector<std::pair<int, std::vector<uint16_t>>> values;
    // This is the line of the Table start tag, so a conflict found at the end of run() points at
    // the table and not at the single Register.
    const qint64 line = m_xml.lineNumber();
    readRegisterOrValues(t->length(), values);
    for (auto& [address, v] : values)
        m_tableValues.push_back(PendingValues{n, address, std::move(v), line});
}

// Shared by tables and terminal channels; length is the register count of either. Every block
// handed out starts below length and ends within it, which readTerminal() relies on when it copies
// without a further check.
void Loader::readRegisterOrValues(int length, std::vector<std::pair<int, std::vector<uint16_t>>>& out)
{
    while (nextChild()) {
        const QString name = where();
        if (name == QLatin1String("Register")) {
            allowOnly({"address", "value"});
            if (!has(QStringLiteral("address")) || !has(QStringLiteral("value")))
                fail(QStringLiteral("Register needs \"address\" and \"value\""));
            const int address = static_cast<int>(number(QStringLiteral("address"), 0xFFFF));
            if (address >= length)
                fail(QStringLiteral("Register: address %1 is beyond the %2 registers").arg(address).arg(length));
            out.emplace_back(address, std::vector<uint16_t>{static_cast<uint16_t>(number(QStringLiteral("value"), 0xFFFF))});
            skipToEnd();
        } else if (name == QLatin1String("Values")) {
            allowOnly({"address"});
            if (!has(QStringLiteral("address")))
                fail(QStringLiteral("Values needs \"address\""));
            const int address = static_cast<int>(number(QStringLiteral("address"), 0xFFFF));
            if (address >= length)
                fail(QStringLiteral("Values: address %1 is beyond the %2 registers").arg(address).arg(length));
            // readElementText() consumes the end tag itself, so no skipToEnd() follows, and it
            // raises a reader error if an element stands inside the text.
            const QString list = m_xml.readElementText();
            if (m_xml.hasError())
                fail(m_xml.errorString());
            // Only the room behind the address is allowed: from address 250 of 256 registers at
            // most six values fit.
            out.emplace_back(address, numberList(list, length - address));
        } else {
            fail(QStringLiteral("unknown element \"%1\"; Register or Values expected").arg(name));
        }
    }
}

void Loader::readOption(std::map<QString, QString>& options)
{
    allowOnly({"name", "value"});
    if (!has(QStringLiteral("name")))
        fail(QStringLiteral("Option needs \"name\""));
    // A name given twice keeps the later value, and an absent value is stored as empty text.
    options[text(QStringLiteral("name"))] = text(QStringLiteral("value"));
    skipToEnd();
}

// Must run while the reader is still on the Coupler start tag. The code word set here is what each
// following terminal receives as its stationCodeWord.
void Loader::readCouplerAddress()
{
    m_station.terminalCodeWord =
        static_cast<uint16_t>(number(QStringLiteral("codeWord"), 0xFFFF, family::kTerminalCodeWord));
    if (has(QStringLiteral("netId"))) {
        // Parsed and formatted again, so the station holds the id in one uniform spelling whatever
        // the file used. Without the attribute the station's own id stays.
        const auto id = devcom::nelm::parseNetId(text(QStringLiteral("netId")));
        if (!id)
            fail(QStringLiteral("Coupler: attribute \"netId\" needs six numbers 0..255 such as 5.1.2.3.1.1"));
        m_station.netId = devcom::nelm::formatNetId(*id);
    }
    m_station.nelmPort = static_cast<uint16_t>(number(QStringLiteral("nelmPort"), 0xFFFF, family::kNelmRegisterPort));
}

// Builds the registers of all channels from the attributes, lays the file's register values over
// them, takes the power-on copy and only then creates the behaviour, which may adjust both.
void Loader::readTerminal()
{
    allowOnly({"type", "word", "firmware", "channels", "layout", "suffix", "codeWord", "behaviour", "name", "image",
               "bitPacked"});
    const qint64 line = m_xml.lineNumber();
    if (!has(QStringLiteral("type")) && !has(QStringLiteral("word")))
        fail(QStringLiteral("Terminal needs \"type\" (a type number) or \"word\" (a coded type word)"));
    auto t = std::make_unique<Terminal>();
    t->stationCodeWord = m_station.terminalCodeWord;
    // Positions count from 1 in file order: after three terminals the next one gets 4.
    t->position = static_cast<int>(m_station.terminals().size()) + 1;
    if (t->position > 254)
        fail(QStringLiteral("a station has at most 254 terminals"));
    t->typeNumber = static_cast<int>(number(QStringLiteral("type"), 0xFFFF, 0));
    // An absent type also reads as 0 but is allowed when a word is given, so the presence of the
    // attribute has to be tested too.
    if (has(QStringLiteral("type")) && t->typeNumber == 0)
        fail(QStringLiteral("Terminal: type 0 marks the end of the bus"));
    // With only a type, the type number doubles as the type word; a word in the file overrides it.
    t->typeWord = static_cast<uint16_t>(number(QStringLiteral("word"), 0xFFFF, static_cast<uint32_t>(t->typeNumber)));
    if (t->typeWord == 0)
        fail(QStringLiteral("Terminal: word 0 marks the end of the bus"));
    t->name = text(QStringLiteral("name"));
    // A terminal with a type number has one channel unless told otherwise, one given only by its
    // word has none. The limit of 64 matches the highest index 63 in readChannel().
    const int channels = static_cast<int>(number(QStringLiteral("channels"), 64, has(QStringLiteral("type")) ? 1 : 0));
    if (has(QStringLiteral("image"))) {
        // "in,out" bits of one channel, or "in,out,channels" when fewer channels take them.
        const std::vector<uint16_t> sizes = numberList(text(QStringLiteral("image")), 3);
        // For a terminal of four channels "16,16,2" is accepted and says that two of them take 16
        // bits each way, while "16,16,5" fails.
        if (sizes.size() < 2 || sizes[0] > 256 || sizes[1] > 256 || (sizes.size() == 3 && sizes[2] > channels))
            fail(QStringLiteral("Terminal: attribute \"image\" needs \"in,out\" bits of a channel (0..256) and "
                                "optionally how many of its %1 channels take them").arg(channels));
        t->image.inBits = sizes[0];
        t->image.outBits = sizes[1];
        if (sizes.size() == 3)
            t->image.channels = sizes[2];
    }
    t->image.bitPacked = boolean(QStringLiteral("bitPacked"), false);
    const uint32_t layout = number(QStringLiteral("layout"), 0xFF, 0);
    const uint32_t suffix = number(QStringLiteral("suffix"), 0xFFFF, 0);
    uint32_t firmware = 0;
    if (has(QStringLiteral("firmware"))) {
        const QString fw = text(QStringLiteral("firmware"));
        // Exactly two ASCII characters are packed as text, the first in the high byte: "3A" gives
        // 0x3341. This comes before the numeric reading, so "12" is 0x3132; the number twelve has
        // to be written as "0x0C".
        if (fw.size() == 2 && fw[0].unicode() < 128 && fw[1].unicode() < 128)
            firmware = (static_cast<uint32_t>(fw[0].unicode()) << 8) | fw[1].unicode();
        else
            firmware = number(QStringLiteral("firmware"), 0xFFFF);
    }
    if (has(QStringLiteral("codeWord"))) {
        if (text(QStringLiteral("codeWord")) == QLatin1String("safety"))
            t->codeWord = kSafetyCodeWord;
        else
            t->codeWord = static_cast<uint16_t>(number(QStringLiteral("codeWord"), 0xFFFF));
    }
    ChannelRegisters base{};
    base[kRegTypeNumber] = static_cast<uint16_t>(t->typeNumber);
    base[kRegFirmware] = static_cast<uint16_t>(firmware);
    // The channel count goes in the high byte and the layout in the low byte, which is why layout
    // is limited to 0xFF: 4 channels with layout 0x30 give 0x0430.
    base[kRegLayout] = static_cast<uint16_t>((channels << 8) | layout);
    base[29] = static_cast<uint16_t>(suffix);
    t->channels.assign(static_cast<size_t>(channels), base);

    const bool namedBehaviour = has(QStringLiteral("behaviour"));
    // A terminal given only by its word has type number 0, so "0" is looked up, and finding
    // nothing is no error.
    const QString behaviour = namedBehaviour ? text(QStringLiteral("behaviour")) : QString::number(t->typeNumber);
    std::vector<std::pair<int, std::pair<int, std::vector<uint16_t>>>> values;
    while (nextChild()) {
        if (where() == QLatin1String("Channel"))
            readChannel(*t, values);
        else if (where() == QLatin1String("Option"))
            readOption(t->options);
        else
            fail(QStringLiteral("unknown element \"%1\" in Terminal").arg(where()));
    }
    // Values for all channels first, then those of single channels.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [channel, block] : values) {
            // An index of -1 passes only in pass 0 and a real index only in pass 1. A value for
            // one channel therefore wins over one for all channels wherever they stand in the
            // file; within a pass the later one wins.
            if ((channel < 0) != (pass == 0))
                continue;
            for (int c = 0; c < channels; ++c) {
                if (channel >= 0 && c != channel)
                    continue;
                std::copy(block.second.begin(), block.second.end(),
                          t->channels[static_cast<size_t>(c)].begin() + block.first);
            }
        }
    }
    // Must follow the file's values and precede the behaviour: StepperTerminal, for one, completes
    // the layout register in both copies.
    t->powerOn = t->channels;
    if (const TerminalBehaviourFactory f = findTerminalBehaviour(behaviour))
        t->behaviour = f(*t);
    else if (namedBehaviour)
        throw LoadError{line, QStringLiteral("Terminal: no behaviour \"%1\"").arg(behaviour)};
    // Moving the pointer does not move the Terminal, so the reference the behaviour received stays
    // valid. The push also advances the count from which the next position is taken.
    m_station.terminals().push_back(std::move(t));
}

// Collects the blocks without applying them, because readTerminal() has to order them by whether
// they address all channels or one.
void Loader::readChannel(Terminal& t, std::vector<std::pair<int, std::pair<int, std::vector<uint16_t>>>>& values)
{
    allowOnly({"index"});
    int channel = -1;
    if (has(QStringLiteral("index"))) {
        // First limited to what any terminal can have, then checked against the channels of this
        // one; index 2 fails on a terminal with two channels.
        channel = static_cast<int>(number(QStringLiteral("index"), 63));
        if (channel >= t.channelCount())
            fail(QStringLiteral("Channel %1: the terminal has %2 channels").arg(channel).arg(t.channelCount()));
    } else if (t.channelCount() == 0) {
        fail(QStringLiteral("Channel: the terminal has no channels"));
    }
    std::vector<std::pair<int, std::vector<uint16_t>>> regs;
    readRegisterOrValues(kRegsPerChannel, regs);
    for (auto& r : regs)
        values.emplace_back(channel, std::move(r));
}

} // namespace

// Returns the finished station, or null with a message such as "plant.xml:12: ..." in error, which
// may be null itself. The station is local until the end, so a failed load leaves nothing half
// built with the caller.
std::unique_ptr<Station> Station::fromXml(const QString& text, QString* error, const QString& sourceName)
{
    auto station = std::make_unique<Station>();
    Loader loader(text, *station);
    try {
        loader.run();
    } catch (const LoadError& e) {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(sourceName).arg(e.line).arg(e.message);
        return nullptr;
    }
    return station;
}

std::unique_ptr<Station> Station::loadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    // Reads one byte more than allowed, so an oversized file is noticed without loading all of it,
    // and a file of exactly 16 MiB still passes.
    const QByteArray bytes = file.read(16 * 1024 * 1024 + 1);
    if (bytes.size() > 16 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than 16 MiB").arg(path);
        return nullptr;
    }
    // From here on messages carry only the file name, while the errors above name the full path.
    return fromFileBytes(bytes, error, QFileInfo(path).fileName());
}

// Turns the raw bytes into text first; a decoding failure has no line number, so the message holds
// just the source name and the reason.
std::unique_ptr<Station> Station::fromFileBytes(const QByteArray& bytes, QString* error, const QString& sourceName)
{
    QString text;
    QString why;
    if (!xml::decodeFileBytes(bytes, &text, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(sourceName, why);
        return nullptr;
    }
    return fromXml(text, error, sourceName);
}

} // namespace tvk::sim
