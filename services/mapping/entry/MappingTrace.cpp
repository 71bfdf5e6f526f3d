/*
 * Builds the trace text of a mapping call in one byte array, through formatted lines, register
 * dumps and record lines. Each call appends, so the text follows the order of the calls. Nothing
 * reaches the disk before writeTo, which hands over the whole text at once.
 */
#include "services/mapping/entry/MappingTrace.h"

#include <algorithm>
#include <cstdio>

#include "platform/files/WholeFile.h"

namespace tvk::mapping {

namespace {

// Formats into a line buffer (the trace's lines are short).
template <class... Args>
void append(QByteArray& text, const char* format, Args... args)
{
    char buffer[160];
    // snprintf answers the length the full text would need, which can exceed the buffer. The cap
    // keeps 159 bytes at most, without the terminator; a negative answer adds nothing.
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        text.append(buffer, std::min<int>(n, static_cast<int>(sizeof buffer) - 1));
}

} // namespace

void MappingTrace::line(const QString& text)
{
    m_text += text.toLatin1();
    m_text += '\n';
}

void MappingTrace::table(int number, const uint16_t* words, int length, bool header, bool rows)
{
    if (header)
        append(m_text, "Tabelle %d: %d\n", number, length);
    if (!rows)
        return;
    static const char digits[] = "0123456789ABCDEF";
    for (int row = 0; row < 16; ++row) {
        append(m_text, "T%d R%03d - R%03d :", number, row * 16, row * 16 + 15);
        // Each cell is a blank and four hex digits, so 0x1A2B becomes " 1A2B". The 80 bytes have
        // no terminator and are therefore appended with their size.
        char cells[16 * 5];
        for (int i = 0; i < 16; ++i) {
            const int index = row * 16 + i;
            const uint16_t v = (words && index < length) ? words[index] : 0;
            char* c = cells + 5 * i;
            c[0] = ' ';
            c[1] = digits[(v >> 12) & 0xF];
            c[2] = digits[(v >> 8) & 0xF];
            c[3] = digits[(v >> 4) & 0xF];
            c[4] = digits[v & 0xF];
        }
        m_text.append(cells, sizeof cells);
        m_text += '\n';
    }
}

void MappingTrace::record(const MapInfo& r)
{
    // The names are 8-bit texts and go into the trace as they are.
    const int terminal = static_cast<int>(qstrnlen(r.terminalName, sizeof r.terminalName));
    // A name that fills its array has no terminator, so its length is bounded here and passed to
    // the format as precision.
    const int var = static_cast<int>(qstrnlen(r.varName, sizeof r.varName));
    append(m_text, "%.*s (Klemme %02u, Kanal %u), %-33.*s: Dir = %u, Type = %02u, Offset = %03u, Table = %03u\n",
           terminal, r.terminalName, r.terminalNo, r.channelNo, var, r.varName, r.varDir, r.varType, r.offset, r.table);
}

bool MappingTrace::writeTo(const QString& path) const
{
    return files::writeWholeFile(path, m_text);
}

} // namespace tvk::mapping
