// The bytes an IO-Link device answers, and a float value as the user types it: the fuzz bytes are
// both. Every item shape decoded from the bytes is encoded to the same bytes again (an item alone
// byte for byte; a whole variable with the bits no item covers as well), as a Write without an edit
// sends it; a typed float taken gives bits whose shown text is taken as the same bits again.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <QByteArray>
#include <QString>

#include "platform/forms/DecimalSeparator.h"
#include "ext/iolink/master/ValueCodec.h"

using namespace tvk::iolink;

namespace {

[[noreturn]] void fail(const QByteArray& bytes, const IOLINKDATAITEM& item, const char* what)
{
    std::fprintf(stderr, "%s %s \"%s\": %s\n", qPrintable(item.typeName), bytes.toHex().constData(),
                 qPrintable(item.value), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const struct {
        const char* type;
        int bits;
        const char* encoding;
    } shapes[] = {
        {"BOOL", 1, ""},          {"UINT8", 8, ""},        {"INT8", 8, ""},         {"INT12", 12, ""},
        {"UINT16", 16, ""},       {"INT32", 32, ""},       {"UINT64", 64, ""},      {"INT64", 64, ""},
        {"Float", 32, ""},        {"OctetString", 48, ""}, {"String", 64, "UTF-8"}, {"String", 64, "US-ASCII"},
        {"String", 64, ""},
    };
    for (const auto& shape : shapes) {
        IOLINKDATAITEM item;
        item.name = QStringLiteral("v");
        item.typeName = QString::fromLatin1(shape.type);
        item.bitLength = shape.bits;
        item.encoding = QString::fromLatin1(shape.encoding);
        const qsizetype n = (shape.bits + 7) / 8;
        if (bytes.size() < n)
            continue;
        decodeItem(item, bytes);
        if (!unencodable(item).isEmpty())
            fail(bytes, item, "a value read cannot be written back");
        // Byte for byte, the bits beyond the item's in its bytes included.
        const QByteArray expected = bytes.left(n);
        if (encodeItem(item) != expected)
            fail(bytes, item, "written back other than read");
    }
    // Whole variables whose items leave bits uncovered (a record, an array of 4-bit elements): the
    // bytes decoded are encoded to the same bytes, the uncovered bits included.
    const struct {
        int bytes;
        std::vector<std::array<int, 2>> items;   // bits, offset
    } variables[] = {
        {3, {{1, 23}, {12, 8}, {8, 0}}},
        {2, {{4, 8}, {4, 4}, {4, 0}}},
    };
    for (const auto& shape : variables) {
        if (bytes.size() < shape.bytes)
            continue;
        IOLINKVARIABLE v;
        v.byteLength = shape.bytes;
        for (const auto& [bits, offset] : shape.items) {
            IOLINKDATAITEM item;
            item.name = QStringLiteral("v");
            item.typeName = bits == 1 ? QStringLiteral("BOOL") : QStringLiteral("UINT%1").arg(bits);
            item.bitLength = bits;
            item.bitOffset = offset;
            v.items.push_back(item);
        }
        decodeVariable(v, bytes);
        if (encodeVariable(v) != bytes.left(shape.bytes))
            fail(bytes, v.items.front(), "a whole variable written back other than read");
    }
    const QString typed = QString::fromUtf8(bytes);
    for (const int language : {7, 9}) {
        if (const std::optional<uint32_t> bits = typedFloatBits(typed, QLocale::c(), language)) {
            // Read back as the page shows it: with the interface language's decimal separator.
            const QString shown = floatText(*bits).replace(u'.', tvk::forms::interfaceDecimalPoint(language));
            if (typedFloatBits(shown, QLocale::c(), language) != bits)
                std::abort();
        }
    }
    return 0;
}
