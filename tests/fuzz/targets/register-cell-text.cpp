// The texts a user types into the register table and process-data grids: any text is either
// refused, no entry, or read whole as a register word, and what a grid shows of that value reads
// back as the same value in every column and format.
#include "app/tools/rules/ProcessDataFormats.h"
#include "app/tools/rules/RegisterTableRules.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using tvk::tools::ProcessDataFormats;
using tvk::tools::RegisterTableRules;

namespace {

void fail(const char* what, int kind, uint16_t value)
{
    std::fprintf(stderr, "%s (%d, value %u)\n", what, kind, static_cast<unsigned>(value));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int column = RegisterTableRules::Offset; column <= RegisterTableRules::Description; ++column) {
        const auto e = RegisterTableRules::readCell(column, text);
        if (!e || !e->ok())
            continue;
        const uint16_t v = e->word();
        const QString shown[] = {RegisterTableRules::hexText(v), RegisterTableRules::unsignedText(v),
                                 RegisterTableRules::bitsText(v)};
        for (int c = 0; c < 3; ++c) {
            const auto back = RegisterTableRules::readCell(RegisterTableRules::Hex + c, shown[c]);
            if (!back || !back->ok() || back->word() != v)
                fail("a register cell does not read back what it shows", column, v);
        }
    }
    for (int format = 0; format < ProcessDataFormats::kCount; ++format) {
        const auto e = ProcessDataFormats::read(format, text);
        if (!e || !e->ok())
            continue;
        const auto back = ProcessDataFormats::read(format, ProcessDataFormats::format(format, e->word()));
        if (!back || !back->ok() || back->word() != e->word())
            fail("a process-data format does not read back what it shows", format, e->word());
    }
    return 0;
}
