// The numbers a user types into the terminal views: the fuzz bytes are the entry (UTF-8). A text
// that is taken is kept exactly: its range check agrees with its value, and a scaled entry is
// the value divided by the step, rounded once (never off by more than half a step).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QString>

#include "views/term/base/RegisterRules.h"

using tvk::term::FieldNumber;

namespace {

[[noreturn]] void fail(const QString& text, const char* what, long long step)
{
    std::fprintf(stderr, "%s (step %lld): %s\n", qPrintable(text), step, what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto entry = FieldNumber::parse(text);
    if (!entry)
        return 0;
    if (tvk::term::parseFieldNumber(text) != entry->rounded())
        fail(text, "rounded differs from the field number", 1);
    const double value = std::strtod(text.trimmed().toLatin1().constData(), nullptr);
    for (const int64_t step : {int64_t(1), int64_t(8), int64_t(10), int64_t(500)}) {
        const int64_t q = entry->dividedBy(step);
        const double off = std::fabs(static_cast<double>(q) * static_cast<double>(step) - value);
        if (off > static_cast<double>(step) / 2 + std::fabs(value) * 1e-12 + 1e-9)
            fail(text, "more than half a step off", step);
        const int64_t max = 65535 * step;
        const auto reg = tvk::term::scaledEntry(*entry, 0, max, step);
        if (reg.has_value() != (value >= 0 && entry->compare(max) <= 0 && entry->compare(0) >= 0))
            fail(text, "range check disagrees with the value", step);
        if (reg && (*reg < 0 || *reg > 65535))
            fail(text, "register value out of 16 bits", step);
    }
    return 0;
}
