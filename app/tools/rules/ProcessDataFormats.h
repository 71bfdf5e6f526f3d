#pragma once
// The five number formats of the process-data grids: how a register value is shown and how an
// edited output value is read (a register word, taken whole or refused).
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

#include "viewkit/RegisterEntry.h"

namespace tvk::tools {

class ProcessDataFormats {
public:
    enum Format { Hexadecimal = 0, HexPlain = 1, Integer16 = 2, Unsigned16 = 3, Binary = 4 };
    static constexpr int kCount = 5;

    // The selector entries in their order (the program's strings 820..824).
    static QStringList names();

    // Hexadecimal: "0x " and four capital hex digits (500: "0x 01F4"); Hex(): the four digits
    // alone ("01F4"), so that what it shows reads back as the same value; unsigned: the number; Integer (16bit): signed 16-bit (65535: "-1"); Binary: sixteen digits in groups of four,
    // each after a blank (" 0000 0001 1111 0100"). A format outside 0..4 shows the number.
    static QString format(int format, int32_t value);

    // An edited text read in the format: both hexadecimal formats and Binary as an unsigned word
    // (blanks between the digits, "0x" allowed), Unsigned decimal 0..65535, Integer (16bit) decimal
    // -32768..32767 (written as its two's complement). Nothing for a format outside 0..4.
    static std::optional<RegisterEntry> read(int format, const QString& text);
};

} // namespace tvk::tools
