#pragma once
// The records of an enhanced metafile that are handed to the converter, each checked against the
// layout the EMF format gives it: its fixed part and the point arrays, counts, strings, regions,
// palettes and bitmaps it carries inside itself. The converter trusts every count and offset a
// record names, so a record of another type is refused rather than passed on unchecked.
#include <cstdint>
#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace tvk::native::gfx::emfrecord {

constexpr uint32_t kHeader = 1;      // EMR_HEADER
constexpr uint32_t kEndOfFile = 14;  // EMR_EOF

inline uint32_t u32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

inline int32_t i32(const QByteArray& data, qsizetype at)
{
    return qFromLittleEndian<qint32>(data.constData() + at);
}

// The record of `size` bytes at byte `at` of data (the record chain has been checked: the record
// lies inside the data): an empty text when the record is whole, else what is wrong with it.
QString checkRecord(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size);

} // namespace tvk::native::gfx::emfrecord
