#pragma once
// The register cache of an oscilloscope-type input page: R32 to R56 of each channel the page works
// on (both channels of the two-channel terminal, the page's channel of the one-channel one), the
// two channels of one register side by side, channel 0 first. It is read and written one register
// per call; a write block stops at its first failure, and R31 is set back to 0 on every channel
// whatever happened before.
#include <cstdint>
#include <functional>
#include <vector>

#include "interfaces/Discard.h"

namespace tvk::termhw {

class ScopeImage {
public:
    static constexpr int kFirst = 32;
    static constexpr int kLast = 56;
    static constexpr int kCodeWordRegister = 31;

    // One register read or written on a channel index of the page (0 or 1); false on failure.
    using Access = std::function<bool(bool write, int channel, int reg, int32_t& value)>;

    explicit ScopeImage(int channels);

    int channels() const { return m_channels; }
    int32_t cell(int channel, int reg) const { return m_cells.at(index(channel, reg)); }
    void setCell(int channel, int reg, int32_t value) { m_cells.at(index(channel, reg)) = value; }
    // Position of a cell: (register - 32) x channels + channel.
    int index(int channel, int reg) const { return (reg - kFirst) * m_channels + channel; }
    int size() const { return static_cast<int>(m_cells.size()); }

    // Reads every cell, register by register, channel 0 before channel 1. The cells are taken
    // only when every read succeeded; false otherwise (the image keeps what it held).
    TVK_NODISCARD bool readAll(const Access& access);
    // Reads the cells in the same order up to the first failure and takes those read: the number of
    // cells read (size() when every read succeeded). A cell was read when its index is below it.
    TVK_NODISCARD int readPart(const Access& access);
    // Writes the code word to R31 of each channel, then every cell in read order, then 0 to R31 of
    // each channel. The register writes stop at the first failure; the closing writes always run.
    // False when any write failed.
    TVK_NODISCARD bool writeAll(const Access& access, uint16_t codeWord) const;

private:
    int m_channels;
    std::vector<int32_t> m_cells;
};

} // namespace tvk::termhw
