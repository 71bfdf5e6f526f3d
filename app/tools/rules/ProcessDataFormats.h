#pragma once
// The five number formats of the process-data grids: how a register value is shown and how an
// edited output value is read. Every value read is reduced to 16 bits before it is written.
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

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

    // The 16-bit value of an edited text, or nothing when the text does not pass the format's test
    // or cannot be converted (a signed value outside -32768..32767 or a "-" alone, an unsigned one
    // beyond 32 bits, a format outside 0..4).
    static std::optional<uint16_t> parse(int format, const QString& text);
    // True when the text does not pass the format's test (hexadecimal digits, a signed or unsigned
    // decimal number, binary digits). Such a text is refused with a message; one that passes the
    // test and still gives no value gets its cell's old value back without one.
    static bool failsTest(int format, const QString& text);
};

} // namespace tvk::tools
