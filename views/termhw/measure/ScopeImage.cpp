/*
 * Holds the low 16 bits of a register range for several channels and moves them from and to the
 * terminal through one access callback, whose first argument selects writing.
 */
#include "views/termhw/measure/ScopeImage.h"

namespace tvk::termhw {

ScopeImage::ScopeImage(int channels)
    : m_channels(channels), m_cells(static_cast<size_t>((kLast - kFirst + 1) * channels), 0)
{
}

bool ScopeImage::readAll(const Access& access)
{
    // Reading into a copy keeps the old image whole when a register fails midway.
    std::vector<int32_t> cells = m_cells;
    for (int reg = kFirst; reg <= kLast; ++reg) {
        for (int ch = 0; ch < m_channels; ++ch) {
            int32_t v = 0;
            if (!access(false, ch, reg, v))
                return false;
            cells.at(static_cast<size_t>(index(ch, reg))) = v & 0xFFFF;
        }
    }
    m_cells = std::move(cells);
    return true;
}

int ScopeImage::readPart(const Access& access)
{
    int count = 0;
    for (int reg = kFirst; reg <= kLast; ++reg) {
        for (int ch = 0; ch < m_channels; ++ch) {
            int32_t v = 0;
            if (!access(false, ch, reg, v))
                return count;
            // Cells read before a failure stay. With 4 channels, a count of 6 means the first
            // register is complete and the second holds two channels.
            m_cells.at(static_cast<size_t>(index(ch, reg))) = v & 0xFFFF;
            ++count;
        }
    }
    return count;
}

bool ScopeImage::writeAll(const Access& access, uint16_t codeWord) const
{
    bool ok = true;
    for (int ch = 0; ch < m_channels && ok; ++ch) {
        int32_t word = codeWord;
        ok = access(true, ch, kCodeWordRegister, word);
    }
    for (int reg = kFirst; reg <= kLast && ok; ++reg) {
        for (int ch = 0; ch < m_channels && ok; ++ch) {
            int32_t v = cell(ch, reg) & 0xFFFF;
            ok = access(true, ch, reg, v);
        }
    }
    bool closed = true;
    // Every channel is closed even after a failed write; access stands before && so that an
    // earlier failure cannot skip it.
    for (int ch = 0; ch < m_channels; ++ch) {
        int32_t zero = 0;
        closed = access(true, ch, kCodeWordRegister, zero) && closed;
    }
    return ok && closed;
}

} // namespace tvk::termhw
