// The parameter text a view receives: any text is read or refused with the defaults, and what was
// read is written and read back exactly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "viewkit/Params.h"

using tvk::Params;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Params::Reading first = Params::parse(text);
    if (!first.ok && first.error.isEmpty())
        std::abort();
    const Params::Reading again = Params::parse(first.params.fullText());
    const Params& a = first.params;
    const Params& b = again.params;
    if (!again.ok || a.CompanyId != b.CompanyId || a.LanguageId != b.LanguageId || a.DisplayMode != b.DisplayMode
        || a.UserData != b.UserData) {
        std::fprintf(stderr, "Params do not read back: %s\n", qPrintable(first.params.fullText()));
        std::abort();
    }
    return 0;
}
