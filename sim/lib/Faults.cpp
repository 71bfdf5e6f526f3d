/*
 * Translates faults to names and back through one table, whose row order is also the order of the
 * listed names.
 */
#include "sim/lib/Faults.h"

namespace tvk::sim {

namespace {

struct Entry {
    Fault fault;
    const char* name;
};

constexpr Entry kFaults[] = {
    {Fault::None, "none"},
    {Fault::NoAnswer, "noanswer"},
    {Fault::BadCrc, "badcrc"},
    {Fault::WrongIdent, "wrongident"},
    {Fault::WrongMultipoint, "wrongmultipoint"},
    {Fault::Mismatch, "mismatch"},
    {Fault::Garbage, "garbage"},
    {Fault::Truncate, "truncate"},
    {Fault::Disconnect, "disconnect"},
};

} // namespace

QString faultName(Fault f)
{
    for (const Entry& e : kFaults) {
        if (e.fault == f)
            return QString::fromLatin1(e.name);
    }
    // Reached only by a value without a row in the table.
    return QStringLiteral("none");
}

// Case is ignored; an unknown name gives nullopt, which keeps it apart from the valid name "none".
std::optional<Fault> parseFault(const QString& name)
{
    for (const Entry& e : kFaults) {
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.fault;
    }
    return std::nullopt;
}

QStringList faultNames()
{
    QStringList names;
    for (const Entry& e : kFaults)
        names << QString::fromLatin1(e.name);
    return names;
}

} // namespace tvk::sim
