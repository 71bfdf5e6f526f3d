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
    const QByteArray terminal(r.terminalName, static_cast<int>(qstrnlen(r.terminalName, sizeof r.terminalName)));
    QByteArray var(r.varName, static_cast<int>(qstrnlen(r.varName, sizeof r.varName)));
    var = var.leftJustified(33, ' ');
    line(QString::asprintf("%s (Klemme %02u, Kanal %u), %s: Dir = %u, Type = %02u, Offset = %03u, Table = %03u",
                           terminal.constData(), r.terminalNo, r.channelNo, var.constData(), r.varDir, r.varType,
                           r.offset, r.table));
}

bool MappingTrace::writeTo(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(m_text) == m_text.size();
}

} // namespace tvk::mapping
