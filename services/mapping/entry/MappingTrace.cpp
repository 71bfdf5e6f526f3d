#include "services/mapping/entry/MappingTrace.h"

#include <QFile>

namespace tvk::mapping {

void MappingTrace::line(const QString& text)
{
    m_text += text.toLatin1();
    m_text += '\n';
}

void MappingTrace::table(int number, const uint16_t* words, int length, bool header, bool rows)
{
    if (header)
        line(QString::asprintf("Tabelle %d: %d", number, length));
    if (!rows)
        return;
    for (int row = 0; row < 16; ++row) {
        QString text = QString::asprintf("T%d R%03d - R%03d :", number, row * 16, row * 16 + 15);
        for (int i = row * 16; i < row * 16 + 16; ++i)
            text += QString::asprintf(" %04X", (words && i < length) ? words[i] : 0);
        line(text);
    }
}

void MappingTrace::record(const MapInfo& r)
{
    // The names are 8-bit texts: taken as they are, not as UTF-8.
    const QString terminal = QString::fromLatin1(r.terminalName, static_cast<qsizetype>(qstrnlen(r.terminalName, sizeof r.terminalName)));
    const QString var = QString::fromLatin1(r.varName, static_cast<qsizetype>(qstrnlen(r.varName, sizeof r.varName)));
    line(terminal
         + QString::asprintf(" (Klemme %02u, Kanal %u), ", r.terminalNo, r.channelNo)
         + var.leftJustified(33, QLatin1Char(' '))
         + QString::asprintf(": Dir = %u, Type = %02u, Offset = %03u, Table = %03u", r.varDir, r.varType, r.offset,
                             r.table));
}

bool MappingTrace::writeTo(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(m_text) == m_text.size();
}

} // namespace tvk::mapping
