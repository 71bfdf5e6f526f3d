// The numbers a user types into the coupler views: any text either gives a register value that
// shows as a text converting back to the same value, or is refused.
#include "views/term/coupler/CouplerRules.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tvk::term::coupler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QLocale& locale : {QLocale(QLocale::C), QLocale(QLocale::German)}) {
        if (const auto reg = byteBitRegister(text, locale)) {
            // An active interrupt: bit 15, bits 9..11 and 0..8, never bits 12..14.
            if ((*reg & ~0x8FFF) != 0 || !(*reg & 0x8000) || byteBitRegister(byteBitText(*reg, locale), locale) != reg) {
                std::fprintf(stderr, "byte.bit %s gave 0x%X\n", qPrintable(text), *reg);
                std::abort();
            }
        }
        if (const auto r7 = watchdogFactorRegister(text, locale)) {
            if (*r7 < 0 || *r7 > 65535 || watchdogFactorRegister(watchdogFactorText(*r7, locale), locale) != r7) {
                std::fprintf(stderr, "watchdog factor %s gave %d\n", qPrintable(text), *r7);
                std::abort();
            }
        }
        if (const auto n = wholeNumber(text, locale)) {
            if (wholeNumber(QString::number(*n), locale) != n) {
                std::fprintf(stderr, "number %s gave %lld\n", qPrintable(text), static_cast<long long>(*n));
                std::abort();
            }
        }
    }
    return 0;
}
