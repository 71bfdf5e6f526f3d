#pragma once
// Bitmaps of a metafile that the converter does not read right: stored in runs (8 or 4 bits a pixel),
// whose unpacking there trusts every count it reads, or with colour masks (bit fields), which it reads
// as if they were the plain ones. The records are handed to it with such a bitmap unpacked here,
// through the checked bitmap reader, into plain pixels of 32 bits (the pixels runs skip stay
// transparent).
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace tvk::native::gfx::emfunpack {

// The metafile (its record chain checked) with every such bitmap of a transfer of one bitmap unpacked; the header's length
// follows. false with the reason when a bitmap does not hold what its header says.
bool unpackBitmaps(const QByteArray& metafile, uint32_t headerSize, QByteArray& unpacked, QString& why);

} // namespace tvk::native::gfx::emfunpack
