// The device access of the parameter list: a variable read, a variable written (whole or item by
// item) and a button's value sent, each with its log lines; every reply checked before it is used.
#include "ext/iolink/master/ParameterModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <QRegularExpression>

#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/master/ValueCodec.h"
#include "platform/forms/DecimalSeparator.h"

namespace tvk::iolink {

namespace {

// The end of a log line for a write that is not sent: its length is none an ISDU carries.
QString beyondIsdu(qint64 octets)
{
    return QStringLiteral(": %1 octets, where an ISDU carries 0 to %2; nothing was sent").arg(octets).arg(kIsduMaxOctets);
}

qint64 octetsOf(const IOLINKDATAITEM& item)
{
    return (static_cast<qint64>(item.bitLength) + 7) / 8;
}

bool wholeVariable(const IOLINKVARIABLE& v, const char* upper, const char* lower)
{
    if (v.items.empty())
        return false;
    const QString& a = v.items.front().accessRights;
    return a.contains(QLatin1Char('s'))
           && (a.contains(QLatin1String(upper)) || a.contains(QLatin1String(lower)));
}

// Why a reply cannot be taken for the octets a read needs: a string may come shorter (its text
// ends there); anything else shorter than its octets is told, and the octets it lacks are never
// taken as zeros. A reply longer than the octets (a description that gives the item fewer bits
// than the device holds) is told alike: its octets would be read in the wrong places. Empty when
// the reply fits.
QString shortReply(const CGxExtPP& master, int64_t needed, bool text)
{
    const uint32_t got = master.lastReplyLength();
    if (needed <= 0)
        return {};
    if (got > needed)
        return QStringLiteral(": the device answered %1 octets where the description has %2; nothing was taken")
            .arg(got)
            .arg(needed);
    if (text || got >= needed)
        return {};
    return QStringLiteral(": the device answered %1 of %2 octets; nothing was taken").arg(got).arg(needed);
}

bool isText(const IOLINKDATAITEM& item) { return item.typeName == QLatin1String("String"); }

QString shortVariableReply(const CGxExtPP& master, const IOLINKVARIABLE& v)
{
    return shortReply(master, fitsIsdu(v) ? v.byteLength : 0, v.items.size() == 1 && isText(v.items.front()));
}

} // namespace

QStringList readVariable(CGxExtPP& master, int port, IOLINKVARIABLE& v, const std::vector<ListRow>& rows,
                         std::vector<int>* notRead)
{
    QStringList log;
    // A value a read did not reach is the one from before: no longer what the device holds.
    const auto missed = [notRead, &v](int item) {
        v.items[static_cast<size_t>(item)].current = false;
        if (notRead)
            notRead->push_back(item);
    };
    const PexilAddress address = master.portAddress(port);
    const uint32_t base = static_cast<uint32_t>(v.index & 0xFFFF) << 16;
    if (wholeVariable(v, "R", "r")) {
        QByteArray buffer(250, '\0');
        const uint32_t rc = master.ReadDeviceData(address, kGroupParameter, base, 250,
                                                  reinterpret_cast<uint8_t*>(buffer.data()));
        const QString where = QStringLiteral("Error while reading from index 0x%1:00").arg(hex4(v.index & 0xFFFF));
        if (rc != 0)
            log << where + master.lastFailureSuffix();
        else if (const QString why = shortVariableReply(master, v); !why.isEmpty())
            log << where + why;
        else
            decodeVariable(v, buffer.left(static_cast<qsizetype>(master.lastReplyLength())));
        if (!log.isEmpty()) {
            for (size_t i = 0; i < v.items.size(); ++i)
                missed(static_cast<int>(i));
            return log;
        }
        // An item outside the variable's bytes has nothing in the reply: it is not shown as read.
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (liesWithin(v, v.items[i]))
                continue;
            log << where + QStringLiteral(": the item \"%1\" lies outside the variable's %2 octets; it was not read")
                               .arg(v.items[i].name)
                               .arg(v.byteLength);
            missed(static_cast<int>(i));
        }
        return log;
    }
    for (const ListRow& row : rows) {
        if (!row.access.contains(QLatin1Char('r')) && !row.access.contains(QLatin1Char('R')))
            continue;
        if (row.itemPos < 0 || row.itemPos >= static_cast<int>(v.items.size()))
            continue;
        IOLINKDATAITEM& item = v.items[static_cast<size_t>(row.itemPos)];
        QByteArray buffer(250, '\0');
        const uint32_t rc = master.ReadDeviceData(address, kGroupParameter, base | (item.subindex & 0xFF), 250,
                                                  reinterpret_cast<uint8_t*>(buffer.data()));
        const QString where = QStringLiteral("Error while reading from index 0x%1:%2")
                                  .arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF));
        const QString why = rc != 0 ? master.lastFailureSuffix()
                                    : shortReply(master, (static_cast<int64_t>(qMax(item.bitLength, 0)) + 7) / 8, isText(item));
        if (!why.isEmpty()) {
            log << where + why;
            missed(row.itemPos);
        } else {
            decodeItem(item, buffer.left(static_cast<qsizetype>(master.lastReplyLength())));
        }
    }
    return log;
}

namespace {

QString writeError(const IOLINKVARIABLE& v, int subindex)
{
    return QStringLiteral("Error while writing to index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(static_cast<uint32_t>(subindex) & 0xFF));
}

QString namesOf(const IOLINKVARIABLE& v, const std::vector<size_t>& items)
{
    QStringList names;
    for (const size_t i : items)
        names << QLatin1Char('"') + v.items[i].name + QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

} // namespace

QStringList writeVariable(CGxExtPP& master, int port, IOLINKVARIABLE& v, const std::vector<ListRow>& rows)
{
    QStringList log;
    const PexilAddress address = master.portAddress(port);
    const uint32_t base = static_cast<uint32_t>(v.index & 0xFFFF) << 16;
    if (wholeVariable(v, "W", "w")) {
        if (!fitsIsdu(v)) {
            log << writeError(v, 0) + beyondIsdu(v.byteLength);
            return log;
        }
        // An item that lies outside the variable's bytes (a description that places it there) has no
        // place in what is sent: its value would be dropped without a word.
        std::vector<size_t> outside;
        for (size_t i = 0; i < v.items.size(); ++i)
            if (!liesWithin(v, v.items[i]))
                outside.push_back(i);
        if (!outside.empty()) {
            log << writeError(v, 0) + QStringLiteral(": %1 outside the variable's %2 octets; nothing was sent")
                                          .arg(outside.size() == 1 ? QStringLiteral("the item %1 lies").arg(namesOf(v, outside))
                                                                   : QStringLiteral("the items %1 lie").arg(namesOf(v, outside)))
                                          .arg(v.byteLength);
            return log;
        }
        // The variable is written whole: an item the list does not show, and one whose value is not
        // current (never read, or a read did not reach it), takes what the device holds, read
        // first, never a value nobody saw.
        std::vector<bool> shown(v.items.size(), false);
        for (const ListRow& row : rows)
            if (row.itemPos >= 0 && row.itemPos < static_cast<int>(v.items.size()))
                shown[static_cast<size_t>(row.itemPos)] = true;
        std::vector<size_t> unseen;
        std::vector<size_t> notCurrent;
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (!shown[i])
                unseen.push_back(i);
            else if (!v.items[i].current)
                notCurrent.push_back(i);
        }
        if (!unseen.empty() || !notCurrent.empty()) {
            const QString& access = v.items.front().accessRights;
            const bool readable = access.contains(QLatin1Char('r')) || access.contains(QLatin1Char('R'));
            QByteArray buffer(250, '\0');
            const uint32_t rc = readable ? master.ReadDeviceData(address, kGroupParameter, base, 250,
                                                                 reinterpret_cast<uint8_t*>(buffer.data()))
                                         : 1;
            const QString shortBy = rc == 0 ? shortVariableReply(master, v) : QString();
            if (rc != 0 || !shortBy.isEmpty()) {
                if (readable)
                    log << QStringLiteral("Error while reading from index 0x%1:00").arg(hex4(v.index & 0xFFFF))
                               + (rc != 0 ? master.lastFailureSuffix() : shortBy);
                QStringList why;
                if (!notCurrent.empty())
                    why << (notCurrent.size() == 1 ? QStringLiteral("the item %1 was not %2")
                                                   : QStringLiteral("the items %1 were not %2"))
                               .arg(namesOf(v, notCurrent), readable ? QStringLiteral("read") : QStringLiteral("entered"));
                if (!unseen.empty())
                    why << (unseen.size() == 1 ? QStringLiteral("the item %1 is not shown here")
                                               : QStringLiteral("the items %1 are not shown here"))
                               .arg(namesOf(v, unseen));
                log << writeError(v, 0)
                           + QStringLiteral(": %1 and %2, and the variable is written whole; nothing was sent%3")
                                 .arg(why.join(QStringLiteral(" and ")),
                                      readable ? QStringLiteral("could not be read") : QStringLiteral("cannot be read"),
                                      unseen.empty() ? QString() : QStringLiteral(" (All Objects shows every item)"));
                return log;
            }
            IOLINKVARIABLE held = v;
            decodeVariable(held, buffer.left(static_cast<qsizetype>(master.lastReplyLength())));
            // What the device holds now is what the items go over.
            v.readBytes = held.readBytes;
            for (const std::vector<size_t>* taken : {&unseen, &notCurrent})
                for (const size_t i : *taken)
                    v.items[i] = held.items[i];
        }
        QStringList problems;
        for (const IOLINKDATAITEM& item : v.items) {
            if (const QString why = unencodable(item); !why.isEmpty())
                problems << why;
        }
        if (!problems.isEmpty()) {
            log << writeError(v, 0) + QStringLiteral(": ") + problems.join(QStringLiteral("; ")) + QStringLiteral("; nothing was sent");
            return log;
        }
        const QByteArray bytes = encodeVariable(v);
        const uint32_t rc = master.WriteDeviceData(address, kGroupParameter, base, static_cast<uint32_t>(bytes.size()),
                                                   reinterpret_cast<const uint8_t*>(bytes.constData()));
        if (rc != 0)
            log << writeError(v, 0) + master.lastFailureSuffix();
        return log;
    }
    for (const ListRow& row : rows) {
        if (!row.access.contains(QLatin1Char('w')) && !row.access.contains(QLatin1Char('W')))
            continue;
        if (row.itemPos < 0 || row.itemPos >= static_cast<int>(v.items.size()))
            continue;
        IOLINKDATAITEM& item = v.items[static_cast<size_t>(row.itemPos)];
        if (!fitsIsdu(item)) {
            log << writeError(v, item.subindex) + beyondIsdu(octetsOf(item));
            continue;
        }
        if (!item.current) {
            // A value nobody saw is not sent: the item is read first and then holds what the
            // device holds (nothing to send), or nothing is sent for it.
            const bool readable = row.access.contains(QLatin1Char('r')) || row.access.contains(QLatin1Char('R'));
            QString failure = readable ? QString() : QStringLiteral("cannot be read");
            if (readable) {
                QByteArray buffer(250, '\0');
                const uint32_t rc = master.ReadDeviceData(address, kGroupParameter, base | (item.subindex & 0xFF), 250,
                                                          reinterpret_cast<uint8_t*>(buffer.data()));
                const QString why = rc != 0 ? master.lastFailureSuffix()
                                            : shortReply(master, (static_cast<int64_t>(qMax(item.bitLength, 0)) + 7) / 8,
                                                         isText(item));
                if (why.isEmpty()) {
                    decodeItem(item, buffer.left(static_cast<qsizetype>(master.lastReplyLength())));
                    continue;
                }
                log << QStringLiteral("Error while reading from index 0x%1:%2")
                               .arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
                           + why;
                failure = QStringLiteral("could not be read");
            }
            log << writeError(v, item.subindex)
                       + QStringLiteral(": the item \"%1\" was not %2 and %3; nothing was sent")
                             .arg(item.name, readable ? QStringLiteral("read") : QStringLiteral("entered"), failure);
            continue;
        }
        if (const QString why = unencodable(item); !why.isEmpty()) {
            log << writeError(v, item.subindex) + QStringLiteral(": ") + why + QStringLiteral("; nothing was sent");
            continue;
        }
        const QByteArray bytes = encodeItem(item);
        const uint32_t rc = master.WriteDeviceData(address, kGroupParameter, base | (item.subindex & 0xFF),
                                                   static_cast<uint32_t>(bytes.size()),
                                                   reinterpret_cast<const uint8_t*>(bytes.constData()));
        if (rc != 0)
            log << writeError(v, item.subindex) + master.lastFailureSuffix();
    }
    return log;
}

QString sendButtonValue(CGxExtPP& master, int port, const IOLINKVARIABLE& v, const IOLINKDATAITEM& item,
                        const QString& value)
{
    if (!fitsIsdu(item))
        return writeError(v, item.subindex) + beyondIsdu(octetsOf(item));
    // The button's number as the item's bytes: one that is no number of the item is not sent.
    const bool integer = item.typeName.contains(QLatin1String("INT")) || item.typeName.contains(QLatin1String("BOOL"));
    const NumberEntry entry = ReadNumberEntry(value);
    const std::optional<uint64_t> n = integer         ? integerBits(item, value)
                                      : entry.asSigned() ? std::optional<uint64_t>(static_cast<uint64_t>(*entry.asSigned()))
                                                         : entry.asUnsigned();
    if (!n) {
        QString why = QStringLiteral("the button's value \"%1\" is no number").arg(value);
        if (integer) {
            const auto [low, high] = integerRange(item);
            why += QStringLiteral(" from %1 to %2 of \"%3\"").arg(low, high, item.name);
        }
        return writeError(v, item.subindex) + QStringLiteral(": ") + why + QStringLiteral("; nothing was sent");
    }
    const int count = (item.bitLength + 7) / 8;
    // An integer sends its bits alone, as a Write does (no sign extended beyond them).
    const uint64_t bits = integer && item.bitLength > 0 && item.bitLength < 64 ? *n & ((uint64_t{1} << item.bitLength) - 1) : *n;
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        const int shift = 8 * (count - 1 - i);
        bytes[i] = static_cast<char>(shift < 64 ? bits >> shift : 0);
    }
    const uint32_t rc = master.WriteDeviceData(master.portAddress(port), kGroupParameter,
                                               (static_cast<uint32_t>(v.index & 0xFFFF) << 16) | (item.subindex & 0xFF),
                                               static_cast<uint32_t>(count),
                                               reinterpret_cast<const uint8_t*>(bytes.constData()));
    if (rc == 0)
        return QString();
    return writeError(v, item.subindex) + master.lastFailureSuffix();
}

} // namespace tvk::iolink
