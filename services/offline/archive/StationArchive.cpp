/*
 * Turns an offline station into a flat byte array and back. Writing appends a header and then the
 * terminals' fields in a fixed order, and reading takes the same fields in the same order, so a
 * change to one side needs the same change to the other. Reading goes through one cursor that
 * keeps its first error, after which further takes give zeros without moving. The reader can
 * therefore take several fields in a row and test for failure afterwards; the station is handed
 * out only when the whole pass succeeded.
 */
#include "services/offline/archive/StationArchive.h"

#include <QtEndian>

namespace tvk::offline {

namespace {

// The smallest terminal record: layout, type word, a one-byte length and four 32-bit numbers.
constexpr qsizetype kMinRecordSize = 2 + 4 + 1 + 4 * 4;
// 255 is also the largest channel count that fits the high byte of a layout word computed by the
// catalogue.
constexpr int kMaxChannels = 255;

template <class T>
void put(QByteArray& out, T value)
{
    // sizeof(T) decides how many bytes go out, so callers name the type explicitly: put<uint16_t>
    // of 0x0408 appends 08 04 whatever the byte order of the machine.
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putLength(QByteArray& out, uint32_t length)
{
    // The bounds stop short of the marker values. 0xFF announces a longer form, and 0xFFFE after
    // it would be read as the mark of 16-bit text, so a length of 65534 already takes the 32-bit
    // form. A length of 300 becomes FF 2C 01.
    if (length < 0xFF) {
        put<uint8_t>(out, static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        put<uint8_t>(out, 0xFF);
        put<uint16_t>(out, static_cast<uint16_t>(length));
    } else {
        put<uint8_t>(out, 0xFF);
        put<uint16_t>(out, 0xFFFF);
        put<uint32_t>(out, length);
    }
}

class Reader {
public:
    // Only a reference to the bytes is kept, so the array must outlive the reader.
    explicit Reader(const QByteArray& data) : m_data(data) {}

    qsizetype remaining() const { return m_data.size() - m_pos; }
    const QString& error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    template <class T>
    T take(const char* what)
    {
        if (failed())
            return T{};
        if (remaining() < static_cast<qsizetype>(sizeof(T))) {
            fail(QStringLiteral("the data ends in the %1").arg(QLatin1String(what)));
            return T{};
        }
        const T value = qFromLittleEndian<T>(m_data.constData() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    // A counted text; wide tells whether the 16-bit marker came first.
    QString text()
    {
        bool wide = false;
        uint32_t length = lengthPrefix(&wide);
        // The marker itself carries no length, so the prefix is read a second time for the count
        // of 16-bit characters.
        if (wide) {
            bool again = false;
            length = lengthPrefix(&again);
            if (again)
                fail(QStringLiteral("the order number has two text markers"));
        }
        if (failed())
            return {};
        const qsizetype bytes = static_cast<qsizetype>(length) * (wide ? 2 : 1);
        // Compared in 64 bits, because a wide length of 0x80000000 doubled in 32 bits would wrap
        // to 0 and pass.
        if (static_cast<uint64_t>(length) * (wide ? 2 : 1) > static_cast<uint64_t>(remaining())) {
            fail(QStringLiteral("the order number is longer than the data"));
            return {};
        }
        const char* start = m_data.constData() + m_pos;
        m_pos += bytes;
        if (!wide)
            return QString::fromLatin1(start, bytes);
        QString result;
        result.reserve(static_cast<qsizetype>(length));
        for (uint32_t i = 0; i < length; ++i)
            result.append(QChar(qFromLittleEndian<uint16_t>(start + 2 * i)));
        return result;
    }

    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    uint32_t lengthPrefix(bool* wide)
    {
        *wide = false;
        // A failed take gives 0 and so ends here as a length of 0; text() tells that from an empty
        // text by failed().
        const uint8_t first = take<uint8_t>("length of the order number");
        if (first < 0xFF)
            return first;
        const uint16_t second = take<uint16_t>("length of the order number");
        if (second == 0xFFFE) {
            *wide = true;
            return 0;
        }
        if (second < 0xFFFF)
            return second;
        return take<uint32_t>("length of the order number");
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

QByteArray writeStationArchive(const OfflineStation& station)
{
    QByteArray out;
    put<uint32_t>(out, kArchiveVersion);
    put<uint32_t>(out, station.couplerType);
    put<uint32_t>(out, static_cast<uint32_t>(station.terminals.size()));
    for (const OfflineTerminal& t : station.terminals) {
        put<uint16_t>(out, t.layout);
        put<uint32_t>(out, t.typeWord);
        // Converted before the length is written, since the prefix counts the bytes that follow.
        const QByteArray text = t.abbreviation.toLatin1();
        putLength(out, static_cast<uint32_t>(text.size()));
        out.append(text);
        put<int32_t>(out, t.bitTerm);
        put<int32_t>(out, t.channelCount);
        put<int32_t>(out, t.sizeIn);
        put<int32_t>(out, t.sizeOut);
    }
    return out;
}

ArchiveReadResult readStationArchive(const QByteArray& data)
{
    ArchiveReadResult result;
    Reader in(data);
    const uint32_t version = in.take<uint32_t>("format version");
    if (in.failed()) {
        result.reason = in.error();
        return result;
    }
    // The version is judged before anything else is read, because the field order below holds for
    // this version alone.
    if (version > kArchiveVersion) {
        result.status = ArchiveReadResult::NewerFormat;
        return result;
    }
    if (version < kArchiveVersion) {
        result.status = ArchiveReadResult::OlderFormat;
        return result;
    }
    OfflineStation station;
    station.couplerType = in.take<uint32_t>("coupler type");
    const uint32_t count = in.take<uint32_t>("terminal count");
    if (!in.failed() && !couplerType(station.couplerType))
        in.fail(QStringLiteral("the coupler type %1 is unknown").arg(station.couplerType));
    if (!in.failed() && count > static_cast<uint32_t>(kMaxTerminals))
        in.fail(QStringLiteral("%1 terminals: a station holds at most %2").arg(count).arg(kMaxTerminals));
    // Both limits on the count are tested before reserve(), so a damaged count cannot ask for a
    // huge allocation. At 23 bytes for the smallest record, 10 terminals need at least 230 bytes
    // after the header.
    if (!in.failed() && static_cast<uint64_t>(count) * kMinRecordSize > static_cast<uint64_t>(in.remaining()))
        in.fail(QStringLiteral("%1 terminals do not fit into the data").arg(count));
    if (!in.failed())
        station.terminals.reserve(count);
    for (uint32_t i = 0; i < count && !in.failed(); ++i) {
        OfflineTerminal t;
        t.layout = in.take<uint16_t>("layout word");
        t.typeWord = in.take<uint32_t>("type word");
        t.abbreviation = in.text();
        t.bitTerm = in.take<int32_t>("terminal kind");
        t.channelCount = in.take<int32_t>("channel count");
        t.sizeIn = in.take<int32_t>("input size");
        t.sizeOut = in.take<int32_t>("output size");
        if (!in.failed() && (t.channelCount < 0 || t.channelCount > kMaxChannels))
            in.fail(QStringLiteral("terminal %1 has %2 channels").arg(i + 1).arg(t.channelCount));
        station.terminals.push_back(std::move(t));
    }
    // Bytes left over after the last record do not make the archive malformed.
    if (in.failed()) {
        result.reason = in.error();
        return result;
    }
    result.status = ArchiveReadResult::Ok;
    result.station = std::move(station);
    return result;
}

} // namespace tvk::offline
