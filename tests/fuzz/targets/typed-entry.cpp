// What a user types into an entry field, read as a register entry in each format and as a name:
// the fuzz bytes are the text (UTF-8). An entry taken lies in its range and its number typed again
// reads the same; every refusal says why, with the text; a name is never changed, and one taken
// fits its characters and bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QString>

#include "viewkit/RegisterEntry.h"
#include "viewkit/TypedName.h"

using tvk::EntryFormat;
using tvk::EntryRange;
using tvk::RegisterEntry;
using tvk::TypedName;

namespace {

[[noreturn]] void fail(const QString& text, const char* what)
{
    std::fprintf(stderr, "\"%s\": %s\n", qPrintable(text), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const EntryRange ranges[] = {tvk::kUnsignedWord, tvk::kSignedWord, EntryRange{0, 255}, EntryRange{1, 10},
                                 EntryRange{INT64_MIN, INT64_MAX}};
    for (const EntryFormat format : {EntryFormat::Decimal, EntryFormat::Hexadecimal, EntryFormat::Binary}) {
        for (const EntryRange& range : ranges) {
            const RegisterEntry e = RegisterEntry::read(text, format, range);
            if (e.text() != text)
                fail(text, "the entry's text is not the text typed");
            if (e.ok()) {
                if (!range.contains(e.value()))
                    fail(text, "a value taken lies outside its range");
                const RegisterEntry again = RegisterEntry::read(QString::number(e.value()), EntryFormat::Decimal, range);
                if (!again.ok() || again.value() != e.value())
                    fail(text, "the value taken does not read back");
            }
            if (e.refused() && (e.reason(QStringLiteral("R1"), 7).isEmpty() || e.reason(QStringLiteral("R1"), 9).isEmpty()))
                fail(text, "a refusal without a reason");
            if (e.outcome() == RegisterEntry::Outcome::NotWhole && format != EntryFormat::Decimal)
                fail(text, "only a decimal field reads a fraction");
            if (e.empty() && !text.trimmed().isEmpty())
                fail(text, "a text with more than blanks counts as empty");
        }
    }
    for (const int most : {0, 16, 19}) {
        const TypedName n = TypedName::read(text, most);
        if (n.text() != text)
            fail(text, "a name is changed");
        if (n.ok() && (text.size() > most || QString::fromLatin1(n.bytes()) != text))
            fail(text, "a name taken does not fit its characters");
        if (!n.ok() && n.refusal(QStringLiteral("Name"), 9).isEmpty())
            fail(text, "a name refused without a reason");
    }
    return 0;
}
