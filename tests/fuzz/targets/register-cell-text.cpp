// The texts a user types into the register table and process-data grids: any text is either
// refused or read as a 16-bit value, and what a grid shows of that value reads back as the same
// value in every column and format.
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
        const auto v = RegisterTableRules::parseCell(column, text);
        if (!v)
            continue;
        const QString shown[] = {RegisterTableRules::hexText(*v), RegisterTableRules::unsignedText(*v),
                                 RegisterTableRules::bitsText(*v)};
        for (int c = 0; c < 3; ++c) {
            if (RegisterTableRules::parseCell(RegisterTableRules::Hex + c, shown[c]) != v)
                fail("a register cell does not read back what it shows", column, *v);
        }
    }
    for (int format = 0; format < ProcessDataFormats::kCount; ++format) {
        const auto v = ProcessDataFormats::parse(format, text);
        if (v && ProcessDataFormats::parse(format, ProcessDataFormats::format(format, *v)) != v)
            fail("a process-data format does not read back what it shows", format, *v);
    }
    return 0;
}
