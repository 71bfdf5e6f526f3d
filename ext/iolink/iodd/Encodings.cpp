/*
 * Turns cycle times, bit lengths and revision texts into single bytes, and unit codes into
 * symbols. The byte conversions give nothing for input they cannot encode, upon which
 * DeviceCatalog::appendEntries drops the whole file; the unit lookup gives an empty text instead.
 */
#include "ext/iolink/iodd/Encodings.h"

#include <algorithm>
#include <unordered_map>

#include "ext/iolink/master/NumberText.h"

namespace tvk::iolink {

std::optional<uint8_t> minCycleTimeCode(uint64_t v)
{
    uint64_t code;
    // The highest time base is tested first. For 20000 the third branch gives 0x40 + 13600 / 400 =
    // 0x62; 544000 would give 0x100, which no longer fits the byte.
    if (v >= 134400)
        code = 0xC0 + (v - 134400) / 6400;
    else if (v >= 32000)
        code = 0x80 + (v - 32000) / 1600;
    else if (v >= 6400)
        code = 0x40 + (v - 6400) / 400;
    else if (v > 0)
        code = v / 100;
    else
        code = 23;
    if (code > 0xFF)
        return std::nullopt;
    return static_cast<uint8_t>(code);
}

std::optional<uint8_t> minCycleTimeCodeOfText(const QString& text)
{
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Past 544 ms every time lies beyond the codes; more digits need not be read.
    constexpr uint64_t kBeyond = 1000000;
    uint64_t v = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Capping after each digit keeps a text of any length from overflowing v.
        v = std::min(v * 10 + static_cast<uint64_t>(c.unicode() - '0'), kBeyond);
    }
    return minCycleTimeCode(v);
}

std::optional<uint8_t> processDataLengthCode(int64_t bits, bool sio)
{
    if (bits < 0 || bits > 256)
        return std::nullopt;
    // 17 bits need three octets: 0x80 + 16 / 8 = 0x82. The longest, 256 bits, gives 0x9F, so bit
    // 0x40 stays free for the flag.
    const int64_t code = bits <= 16 ? bits : 0x80 + (bits - 1) / 8;
    return static_cast<uint8_t>(code | (sio ? 0x40 : 0));
}

std::optional<uint8_t> revisionByte(const QString& text)
{
    if (text.size() != 4)
        return std::nullopt;
    return static_cast<uint8_t>(((text[1].unicode() & 0x0F) << 4) | ((text[3].unicode() - '0') & 0xFF));
}

namespace {

struct UnitRow {
    int code;
    const char* symbol;
};

const UnitRow kUnits[] = {
#include "ext/iolink/iodd/UnitCodeTable.inc"
};

} // namespace

QString UnitTextFromCode(const QString& code)
{
    static const std::unordered_map<uint32_t, QString> table = [] {
        std::unordered_map<uint32_t, QString> t;
        for (const UnitRow& r : kUnits)
            t.emplace(static_cast<uint32_t>(r.code), QString::fromUtf8(r.symbol));
        return t;
    }();
    const uint64_t value = static_cast<uint64_t>(ParseNumberText(code));
    // A negative number has become a huge unsigned one, so this test turns it away as well.
    if (value >> 32)
        return {};
    const auto it = table.find(static_cast<uint32_t>(value));
    return it == table.end() ? QString() : it->second;
}

} // namespace tvk::iolink
