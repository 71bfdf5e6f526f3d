/*
 * Turns over the bits of registers a view has read, by peek and poke commands to the simulator,
 * and puts them back. change() cuts the logged reads into runs of registers that changeable()
 * admits and that are not turned over yet, and records a run with its former values in m_changed
 * once its poke was accepted. restore() pokes those values back and empties the list. The
 * destructor calls restore() too, so the SimProcess has to outlive the object.
 */
#include "StationValues.h"

#include <set>
#include <tuple>
#include <QStringList>

#include "interfaces/DeviceFamily.h"
#include "support/SimProcess.h"

namespace tvk::test::walk {

namespace {

// The coupler's process images (outputs and inputs, their views and copies).
constexpr int kFirstImageTable = 110;
constexpr int kLastImageTable = 119;
constexpr int kFirstUserRegister = family::kRegFeature;

// Skips the first three characters unseen, so the caller must check for "ok " itself: "ok 5 7"
// gives 5 and 7. A word that is no number counts as 0.
QList<int> numbersOf(const QString& answer)
{
    QList<int> out;
    for (const QString& n : answer.mid(3).split(u' ', Qt::SkipEmptyParts))
        out << n.toInt();
    return out;
}

} // namespace

bool ChangedValues::changeable(int position, int table, int reg)
{
    if (position > 0)
        return reg >= kFirstUserRegister && reg < family::kRegsPerChannel;
    static const std::set<int> kOwn = {0, family::kTypeListTable, family::kDiagnosticTable, family::kCycleTimeTable,
                                       family::kCommandTable, family::kTableDirectory};
    return !kOwn.count(table) && (table < kFirstImageTable || table > kLastImageTable);
}

bool ChangedValues::change(const std::vector<StationLog::Read>& reads)
{
    // Starts with the registers of earlier calls: one turned over twice would hold its own value
    // again, and the turned value would be recorded as the former one.
    std::set<std::tuple<int, int, int>> done;
    for (const Range& r : m_changed) {
        for (size_t i = 0; i < r.values.size(); ++i)
            done.emplace(r.position, r.table, r.first + static_cast<int>(i));
    }
    const size_t before = m_changed.size();
    for (const StationLog::Read& read : reads) {
        int reg = read.first;
        const int end = read.first + read.count;
        while (reg < end) {
            // A run of registers to change, each once.
            while (reg < end && (!changeable(read.position, read.table, reg) || done.count({read.position, read.table, reg})))
                ++reg;
            // The run ends before the first register to leave alone. For a terminal's read of R30
            // count 6, R30 and R31 are skipped and the run is R32..R35, with last at 36.
            int last = reg;
            while (last < end && changeable(read.position, read.table, last) && !done.count({read.position, read.table, last}))
                ++last;
            if (last == reg)
                break;
            const QString held = m_sim.command(
                QStringLiteral("peek %1 %2 %3 %4").arg(read.position).arg(read.table).arg(reg).arg(last - reg));
            const QList<int> values = numbersOf(held);
            if (held.startsWith(QLatin1String("ok ")) && values.size() == last - reg) {
                QStringList turned;
                // The mask keeps the 16 bits of a register, since ~ on an int gives a negative
                // number: 605 (0x025D) becomes 64930 (0xFDA2).
                for (int v : values)
                    turned << QString::number(~v & 0xFFFF);
                const QString poke =
                    QStringLiteral("poke %1 %2 %3 %4").arg(read.position).arg(read.table).arg(reg).arg(turned.join(u' '));
                if (m_sim.command(poke).startsWith(QLatin1String("ok"))) {
                    m_changed.push_back({read.position, read.table, reg, std::vector<int>(values.begin(), values.end())});
                    for (int r = reg; r < last; ++r)
                        done.emplace(read.position, read.table, r);
                }
            }
            // Goes on behind the run even when the peek or the poke was refused; otherwise the
            // loop would ask for the same run again without end.
            reg = last;
        }
    }
    return m_changed.size() > before;
}

void ChangedValues::restore()
{
    for (auto it = m_changed.rbegin(); it != m_changed.rend(); ++it) {
        QStringList values;
        for (int v : it->values)
            values << QString::number(v);
        m_sim.command(QStringLiteral("poke %1 %2 %3 %4").arg(it->position).arg(it->table).arg(it->first).arg(values.join(u' ')));
    }
    m_changed.clear();
}

} // namespace tvk::test::walk
