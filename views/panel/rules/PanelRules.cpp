/*
 * Converts between the panel's raw values (bytes, bit numbers, twips, XML attributes, error codes)
 * and what the views show or store. Apart from constant tables the functions share no state, so
 * they can be called in any order. bitMask decides for the other bit functions which bit numbers
 * count, and refusal asks it and ledColours whether a widget's settings can be used. For the
 * device list, readDeviceList yields the nodes, and readPlacement and readWidgetSpec turn one node
 * into numbers. Bad input comes back as an empty optional, an empty text or an unchanged byte
 * rather than as an exception thrown here.
 */
#include "views/panel/rules/PanelRules.h"

#include <cmath>

#include "platform/devcom/PanelLinkFrame.h"
#include "viewkit/Captions.h"
#include "viewkit/NumberText.h"
#include "viewkit/Params.h"
#include "interfaces/Language.h"

namespace tvk::panel {

std::optional<uint8_t> bitMask(int bit)
{
    if (bit >= 8)
        return std::nullopt;
    // The clamp keeps the shift count from going negative, which would be undefined. Bit 3 gives
    // 0x08, bit -2 gives 0x01.
    return static_cast<uint8_t>(1u << (bit < 0 ? 0 : bit));
}

bool isBitSet(uint8_t byte, int bit)
{
    const auto mask = bitMask(bit);
    return mask && (byte & *mask) != 0;
}

uint8_t withBit(uint8_t byte, int bit, bool on)
{
    const auto mask = bitMask(bit);
    // A bit number of 8 or more changes nothing, and the caller gets no sign of it.
    if (!mask)
        return byte;
    // The operands widen to int, so ~ also sets the bits above the byte; the cast drops them.
    // Clearing bit 3 of 0xFF gives 0xF7.
    return on ? static_cast<uint8_t>(byte | *mask) : static_cast<uint8_t>(byte & ~*mask);
}

std::optional<QColor> paletteColour(int index)
{
    // Entries are 0xRRGGBB. The order matters beyond the index: each of 0 to 7 is the darker
    // partner of the entry 8 places later, which ledColours relies on.
    static const std::array<QRgb, 16> palette = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                 0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (index < 0 || index > 15)
        return std::nullopt;
    return QColor::fromRgb(palette[static_cast<size_t>(index)]);
}

std::optional<LedColours> ledColours(int colourIndex)
{
    if (colourIndex < 8 || colourIndex > 15)
        return std::nullopt;
    // The range check leaves both indexes within 0 to 15, so both optionals hold a colour. Index 9
    // gives 0x0000FF lit and 0x000080 unlit.
    return LedColours{*paletteColour(colourIndex), *paletteColour(colourIndex - 8)};
}

QString hexText(int64_t value, int digitsWhenNegative)
{
    if (value < 0) {
        // Keeps the low 4 bits per digit of the two's complement: -1 with 4 digits gives 0xFFFF,
        // -2 with 8 gives 0xFFFFFFFE. The shift must stay below 64, so digitsWhenNegative may be
        // 15 at most.
        const uint64_t bits = static_cast<uint64_t>(value) & ((uint64_t{1} << (4 * digitsWhenNegative)) - 1);
        return QStringLiteral("0x") + QString::number(bits, 16).toUpper();
    }
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

QString dpramOffsetText(int row)
{
    // toUpper also turns the prefix into "0X", so the replace puts the small x back. Row 1 gives
    // "0x0010" and row 63, the last of 1024 bytes, "0x03F0", each with its three blanks.
    return QStringLiteral("0x%1   ").arg(16 * row, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString dpramDataText(std::span<const uint8_t> sixteen)
{
    QString text;
    for (size_t i = 0; i < sixteen.size(); ++i) {
        text += QStringLiteral("%1  ").arg(sixteen[i], 2, 16, QLatin1Char('0')).toUpper();
        if (i == 7 || i == 15)
            text += QStringLiteral("  ");
    }
    return text;
}

QString dataKeyRowLabel(int64_t address)
{
    const QString hex = QString::number(address, 16).toUpper();
    // The extra zero is a fixed prefix, not padding to a width: 5 gives "0x05", 16 gives "0x010"
    // and 256 gives "0x100".
    return (address <= 255 ? QStringLiteral("0x0") : QStringLiteral("0x")) + hex;
}

QString dataKeyCell(uint8_t byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString dataKeyAscii(std::span<const uint8_t> bytes)
{
    QString text;
    for (uint8_t b : bytes)
        text += b >= 32 && b <= 126 ? QString(QChar(b)) : QStringLiteral(". ");
    return text;
}

QString netIdText(std::span<const uint8_t> six, bool decrementLast)
{
    QStringList parts;
    for (size_t i = 0; i < six.size() && i < 6; ++i) {
        int v = six[i];
        // Only the sixth byte is lowered: 1 2 3 4 5 6 gives "1.2.3.4.5.5". A shorter span gives a
        // shorter text with nothing lowered.
        if (decrementLast && i == 5 && v > 0)
            --v;
        parts << QString::number(v);
    }
    return parts.join(QLatin1Char('.'));
}

int snapToGrid(int twips)
{
    // nearbyint follows the current rounding mode, by default halves to even: 250 becomes 200 and
    // 350 becomes 400. std::round would move 250 to 300 instead.
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / 100.0)) * 100;
}

std::optional<int32_t> boxNumberOf(const QVariant& userData)
{
    const Params::Reading reading = Params::parse(userData);
    // Once the value reads as Params, its UserData text decides alone; text that is no number does
    // not fall back to the raw value below.
    if (reading.ok) {
        const QString text = reading.params.UserData.trimmed();
        return text.isEmpty() ? std::optional<int32_t>(0) : parseWholeNumber(text);
    }
    return toWholeNumber(userData);
}

const QStringList& upsDelayEntries()
{
    static const QStringList entries = {
        QStringLiteral("0 sec."),   QStringLiteral("2 sec."),   QStringLiteral("5 sec."),   QStringLiteral("10 sec."),
        QStringLiteral("15 sec."),  QStringLiteral("25 sec."),  QStringLiteral("40 sec."),  QStringLiteral("60 sec."),
        QStringLiteral("90 sec."),  QStringLiteral("120 sec."), QStringLiteral("150 sec."), QStringLiteral("180 sec."),
        QStringLiteral("210 sec."), QStringLiteral("240 sec."), QStringLiteral("270 sec."), QStringLiteral("300 sec.")};
    return entries;
}

std::vector<int> PanelImage::changedAddresses(int below) const
{
    std::vector<int> out;
    // Addresses come out in ascending order. A limit above the image size is cut to it, and one of
    // 0 or less gives an empty list.
    for (int a = 0; a < below && a < kDpramSize; ++a)
        if (m_changed[static_cast<size_t>(a)])
            out.push_back(a);
    return out;
}

namespace {

// Writes error only on failure, so after a success the caller's text is whatever it was before.
std::optional<int> numberAttribute(const xml::Node& node, const char* name, QString* error)
{
    const QString key = QString::fromLatin1(name);
    if (!node.hasAttribute(key)) {
        if (error)
            *error = QStringLiteral("%1 is missing").arg(key);
        return std::nullopt;
    }
    const auto v = parseWholeNumber(node.attribute(key));
    if (!v && error)
        *error = QStringLiteral("%1 is not a number: \"%2\"").arg(key, node.attribute(key));
    return v;
}

} // namespace

std::optional<Placement> readPlacement(const xml::Node& device, QString* error)
{
    // Each read runs only if the one before it succeeded, so error names the first bad attribute,
    // and a value in kind implies that x and y hold one too.
    const auto x = numberAttribute(device, "DevicePosX", error);
    const auto y = x ? numberAttribute(device, "DevicePosY", error) : std::nullopt;
    const auto kind = y ? numberAttribute(device, "DeviceTypeID", error) : std::nullopt;
    if (!kind)
        return std::nullopt;
    return Placement{*kind, *x, *y};
}

std::optional<WidgetSpec> readWidgetSpec(const xml::Node& device, QString* error)
{
    WidgetSpec s;
    struct Field {
        const char* name;
        int WidgetSpec::*member;
    };
    // Each row ties an attribute to the member it fills. All of them are required whatever the
    // kind, and the row order decides which bad attribute error names.
    static const Field fields[] = {{"DeviceTypeID", &WidgetSpec::kind},     {"Color", &WidgetSpec::colour},
                                   {"OutByteOff", &WidgetSpec::outByte},     {"OutBitOff", &WidgetSpec::outBit},
                                   {"OutBitLength", &WidgetSpec::outBitLength}, {"InByteOff", &WidgetSpec::inByte},
                                   {"InBitOff", &WidgetSpec::inBit},         {"InBitLength", &WidgetSpec::inBitLength}};
    for (const Field& f : fields) {
        const auto v = numberAttribute(device, f.name, error);
        if (!v)
            return std::nullopt;
        s.*(f.member) = *v;
    }
    // Unlike the attributes in the table, a missing or malformed position becomes 0 here without
    // an error; readPlacement is the function that refuses it.
    s.posX = parseWholeNumber(device.attribute(QStringLiteral("DevicePosX"))).value_or(0);
    s.posY = parseWholeNumber(device.attribute(QStringLiteral("DevicePosY"))).value_or(0);
    s.desc1031 = device.attribute(QStringLiteral("Desc1031"));
    s.desc1033 = device.attribute(QStringLiteral("Desc1033"));
    return s;
}

QString refusal(const WidgetSpec& s)
{
    // Kind 2 has its input bit checked whatever its length, a key only when it has an input: a key
    // with inBitLength 0 and inBit 9 passes. Negative bits pass too, since bitMask takes them as
    // bit 0.
    if ((s.kind == 2 || (s.kind == 1 && s.inBitLength > 0)) && !bitMask(s.inBit))
        return QStringLiteral("InBitOff %1 is no bit of a byte").arg(s.inBit);
    // A key without an output bit shows no colour problem here, so its Color may be any number.
    if (s.kind == 1 && s.outBitLength >= 1) {
        if (!bitMask(s.outBit))
            return QStringLiteral("OutBitOff %1 is no bit of a byte").arg(s.outBit);
        if (!ledColours(s.colour))
            return QStringLiteral("Color %1 is no LED colour (8 to 15)").arg(s.colour);
    }
    return {};
}

DeviceList readDeviceList(const xml::Node& deviceNode)
{
    DeviceList list;
    const xml::Node devices = deviceNode ? deviceNode.selectSingleNode(QStringLiteral("CfgTool/Devices")) : xml::Node();
    if (!devices)
        return list;
    list.present = true;
    list.writeProtection = parseWholeNumber(devices.attribute(QStringLiteral("WriteProtection")));
    // Makes a missing attribute read as nothing, whatever the parse made of its text.
    if (!devices.hasAttribute(QStringLiteral("WriteProtection")))
        list.writeProtection.reset();
    list.hasNelmPexil = devices.hasAttribute(QStringLiteral("NelmPexil"));
    // An empty optional never equals 1, so a missing or malformed value reads as false;
    // hasNelmPexil tells a missing attribute from a 0.
    list.nelmPexil = parseWholeNumber(devices.attribute(QStringLiteral("NelmPexil"))) == 1;
    list.devices = devices.childElements(QStringLiteral("Device"));
    return list;
}

QString deviceTypeName(const xml::Node& deviceNode, int companyId)
{
    if (!deviceNode)
        return {};
    const xml::Node e = deviceNode.selectSingleNode(companyId != 0 ? QStringLiteral("NameCompID2") : QStringLiteral("NameCompID1"));
    return e ? e.text() : QString();
}

QString deviceDescription(const xml::Node& deviceNode, int languageId)
{
    if (!deviceNode)
        return {};
    const xml::Node e = deviceNode.selectSingleNode(lang::isGerman(languageId) ? QStringLiteral("Desc1031") : QStringLiteral("Desc1033"));
    return e ? e.text() : QString();
}

QString typeCaption(const xml::Node& deviceNode, int companyId, int languageId)
{
    // The brackets stay even when the name or description is missing, so a null node gives five
    // blanks and "()".
    return deviceTypeName(deviceNode, companyId) + QStringLiteral("     (") + deviceDescription(deviceNode, languageId)
        + QLatin1Char(')');
}

QString mailboxErrorMeaning(int32_t code, int languageId)
{
    namespace nelm = devcom::nelm;
    namespace pl = devcom::panel;
    struct Meaning {
        int32_t code;
        const char* german;
        const char* english;
    };
    // The first row with the code wins. The texts hold umlauts as UTF-8, hence fromUtf8 below.
    static const Meaning meanings[] = {
        {static_cast<int32_t>(pl::kMailboxErrorRange), "der Datenschlüssel hat diesen Offset nicht",
         "the data key holds no such offset"},
        {static_cast<int32_t>(pl::kMailboxErrorNetId), "die Net ID des Postfachs ist nicht die des Panels",
         "the mailbox net id is not the panel's"},
        {static_cast<int32_t>(pl::kMailboxErrorNoKey), "kein Datenschlüssel gesteckt", "no data key inserted"},
        {static_cast<int32_t>(pl::kMailboxErrorArgument), "eine fehlerhafte Postfach-Anfrage", "a malformed mailbox request"},
        {nelm::NelmErrNoPort, "keine Verbindung geöffnet", "no connection is open"},
        {nelm::NelmErrNoRoute, "keine Route zur Net ID", "no route to the net id"},
        {nelm::NelmErrConnect, "die Station nimmt die Verbindung nicht an", "the station does not accept the connection"},
        {nelm::NelmErrTimeout, "keine Antwort innerhalb der Zeitüberwachung: das Panel antwortet nicht",
         "no answer within the time-out: the panel does not answer"},
        {nelm::NelmErrLinkLost, "die Verbindung wurde getrennt", "the connection closed"},
        {nelm::NelmErrBadReply, "die Antwort ist unbrauchbar", "the answer is no reply"},
        {nelm::NelmErrCrc, "die Prüfsumme der Antwort stimmt nicht", "the answer's check sum fails"},
        {nelm::NelmErrWrongSource, "die Antwort kommt von einer anderen Adresse", "the answer comes from another address"},
        {nelm::NelmErrPartialReply, "die Antwort kam nicht vollständig an", "the answer did not arrive whole"},
        {nelm::NelmErrMismatch, "die Antwort passt nicht zur Anfrage", "the answer does not fit the request"},
        {nelm::NelmErrRefused, "die Station lehnt die Anfrage ab", "the station refuses the request"},
    };
    for (const Meaning& m : meanings) {
        if (m.code == code)
            return lang::pick(languageId, QString::fromUtf8(m.german), QString::fromUtf8(m.english));
    }
    return {};
}

} // namespace tvk::panel
