#pragma once
// Enhanced metafiles made in the tests: a record from its 32-bit words, and a metafile of records.
#include <cstdint>
#include <vector>
#include <QByteArray>
#include <QtEndian>

namespace tvk::test {

// A record of the given type from 32-bit words after its type and size.
inline QByteArray emfRecord(uint32_t type, const std::vector<uint32_t>& words)
{
    QByteArray b(8 + 4 * qsizetype(words.size()), '\0');
    qToLittleEndian<quint32>(type, b.data());
    qToLittleEndian<quint32>(static_cast<quint32>(b.size()), b.data() + 4);
    for (size_t i = 0; i < words.size(); ++i)
        qToLittleEndian<quint32>(words[i], b.data() + 8 + 4 * i);
    return b;
}

// A metafile of the given records, its bounds side x side device units (shown at a seventh).
inline QByteArray metafileOf(const QByteArray& records, int side)
{
    const QByteArray end = emfRecord(14, {0, 16, 20});
    QByteArray header(108, '\0');
    const auto put = [&header](int at, uint32_t v) { qToLittleEndian<quint32>(v, header.data() + at); };
    put(0, 1);
    put(4, 108);
    put(16, uint32_t(side));
    put(20, uint32_t(side));
    put(32, uint32_t(side));
    put(36, uint32_t(side));
    put(40, 0x464D4520);
    put(44, 0x10000);
    put(48, uint32_t(108 + records.size() + end.size()));
    put(52, 3);
    put(56, 2);
    put(72, 1920);
    put(76, 1080);
    put(80, 508);
    put(84, 286);
    return header + records + end;
}

} // namespace tvk::test
