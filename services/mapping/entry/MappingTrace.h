#pragma once
// The plain-text trace of one mapping call ("mapping.txt"): the input tables, the decisions and
// the records. Collected in memory and written when the call ends; a file that cannot be written
// costs the trace, never the mapping.
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "interfaces/MapInfo.h"

namespace tvk::mapping {

class MappingTrace {
public:
    void line(const QString& text);
    // "<title>: n" and, when dumpRows, the 16 rows "T<t> R000 - R015 : 0000 ..." of 256 registers;
    // registers at or beyond length show as 0000.
    void table(int number, const uint16_t* words, int length, bool header, bool rows);
    void record(const MapInfo& r);
    const QByteArray& text() const { return m_text; }
    bool writeTo(const QString& path) const;

private:
    QByteArray m_text;
};

} // namespace tvk::mapping
