#pragma once
// The register rules of the serial interface terminals (R32 baud rate, R33 data frame and stop
// bits, R34 feature flags, R35 process data length), kept apart from the widgets: which layout an
// order number uses, and how the process data length is shown and written.
#include <cstdint>
#include <vector>
#include <QString>
#include <QStringList>

#include "views/term/base/RegisterRules.h"
#include "views/term/base/TermViewBase.h"

namespace tvk::term::serial {

// How R35 (and R34 bit 7, the extended process data interface) are shown.
enum class LengthRule {
    // 1 to 5 data bytes, options 5 to 9.
    Basic,
    // 1 to 5 or 22 data bytes (options 5 to 9, 12); with the extended interface (box 6, R34 bit 7)
    // the register holds one more.
    Extended,
    // 3, 5 or 22 data bytes (options 7, 9, 12); the extended interface goes with 22 bytes, which
    // the register holds as 23.
    Coupled,
};

// The members of the option array that show the length.
std::vector<int> lengthOptions(LengthRule rule);

struct LengthShown {
    int option;      // the member of the option array to select
    bool extended;   // the state of the box "extended process data interface"
};
LengthShown showLength(LengthRule rule, int32_t r34, int32_t r35);

struct LengthWritten {
    int32_t r34;
    int32_t r35;
};
// The registers with the chosen length (option -1: none chosen) and interface box put in; the bits
// outside R35 bits 0 to 7 and R34 bit 7 stay. The basic rule leaves R34 as it is.
LengthWritten writeLength(LengthRule rule, int option, bool extended, int32_t r34, int32_t r35);

// The mapping of one layout.
struct SerialLayout {
    int32_t baudMask;                 // 0x7 or 0xF
    std::vector<int> baudOptions;     // members of optBaud; option k stands for code baudFirstCode + k
    int32_t baudFirstCode;
    std::vector<BoxBit> features;     // chkFeature boxes and their R34 bits (not box 6 of Extended/Coupled)
    LengthRule length;
};

// The option of optBaud shown for a code without option: 9600 baud, code 6.
inline constexpr int kBaudFallbackCode = 6;
CodeField baudField(const SerialLayout& layout);
// R33 bits 0 to 2: data frame codes 1 to 5, options 0 to 4, others shown as code 3.
CodeField dataFrameField();
// R33 bit 3: options 10 (one stop bit) and 11 (two).
CodeField stopBitsField();

// What the form does for an order number: for a rule that applies, the named controls are hidden,
// shown, disabled, or moved up by moveBy twips.
struct OrderRule {
    enum class When { Always, Is, IsNot } when;
    QString orderNumber;
    QStringList hide;
    QStringList show;
    QStringList disable;
    QStringList moveUp;
    int moveBy = 0;

    bool appliesTo(const QString& displayName) const
    {
        return when == When::Always || ((displayName == orderNumber) == (when == When::Is));
    }
};

// "optBaud_0", ... "optBaud_3" for ("optBaud", 0, 3).
QStringList members(const QString& array, int first, int last);

} // namespace tvk::term::serial
