#include "ext/iolink/master/ParameterModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QRegularExpression>

#include "ext/iolink/master/GxExtPP.h"
#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/master/ValueCodec.h"

namespace tvk::iolink {

namespace {

QString hex4(uint32_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }
QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// The end of a log line for a write that is not sent: its length is none an ISDU carries.
QString beyondIsdu(qint64 octets)
{
    return QStringLiteral(": %1 octets, where an ISDU carries 0 to %2; nothing was sent").arg(octets).arg(kIsduMaxOctets);
}

qint64 octetsOf(const IOLINKDATAITEM& item)
{
    return (static_cast<qint64>(item.bitLength) + 7) / 8;
}

QString variableText(const IOLINKVARIABLE& v)
{
    return QStringLiteral("(0x%1) %2").arg(hex4(static_cast<uint32_t>(v.index) & 0xFFFF), v.name);
}

bool scalable(const QString& typeName)
{
    return typeName.contains(QLatin1String("INT")) || typeName.contains(QLatin1String("Float"))
           || typeName.contains(QLatin1String("Double"));
}

// The bit count after a type prefix ("UINT16" -> 16); 64 when none is given or it is out of range.
int bitsAfter(const QString& typeName, const QString& prefix)
{
    const qsizetype at = typeName.indexOf(prefix);
    const int n = typeName.mid(at + prefix.size()).toInt();
    return n > 0 && n <= 64 ? n : 64;
}


bool wholeVariable(const IOLINKVARIABLE& v, const char* upper, const char* lower)
{
    if (v.items.empty())
        return false;
    const QString& a = v.items.front().accessRights;
    return a.contains(QLatin1Char('s'))
           && (a.contains(QLatin1String(upper)) || a.contains(QLatin1String(lower)));
}

} // namespace

std::vector<IOLINKMENU>& ParameterModel::roleMenus()
{
    switch (mode) {
    case ViewMode::Observer: return m_d.roleMenus.observer;
    case ViewMode::Maintenance: return m_d.roleMenus.maintenance;
    default: return m_d.roleMenus.specialist;
    }
}

const std::vector<IOLINKMENU>& ParameterModel::roleMenus() const
{
    return const_cast<ParameterModel*>(this)->roleMenus();
}

void ParameterModel::addMenu(IOLINKMENU& menu, int parent, const QHash<QString, size_t>& byId, std::vector<TreeEntry>& out)
{
    if (!menu.name.isEmpty()) {
        out.push_back({menu.name, -1, parent});
        parent = static_cast<int>(out.size()) - 1;
    }
    int lastIndex = -1;
    bool any = false;
    for (IOLINKMENUREF& ref : menu.refs) {
        const auto found = byId.constFind(ref.variableId);
        if (found == byId.constEnd())
            continue;
        const size_t i = found.value();
        const IOLINKVARIABLE& v = m_d.variables[i];
        if (!any || v.index != lastIndex) {
            out.push_back({variableText(v), static_cast<int>(i), parent});
            ref.treeItem = out.size();
            lastIndex = v.index;
            any = true;
        }
    }
    for (IOLINKMENU& sub : menu.subMenus)
        addMenu(sub, parent, byId, out);
}

std::vector<TreeEntry> ParameterModel::buildTree()
{
    std::vector<TreeEntry> out;
    if (mode == ViewMode::AllObjects) {
        for (size_t i = 0; i < m_d.variables.size(); ++i)
            out.push_back({variableText(m_d.variables[i]), static_cast<int>(i), -1});
        return out;
    }
    // The variables by identifier, the first of an identifier counting: each reference of the
    // menus is looked up, not searched for.
    QHash<QString, size_t> byId;
    byId.reserve(static_cast<qsizetype>(m_d.variables.size()));
    for (size_t i = 0; i < m_d.variables.size(); ++i)
        if (!byId.contains(m_d.variables[i].id))
            byId.insert(m_d.variables[i].id, i);
    for (IOLINKMENU& menu : roleMenus())
        addMenu(menu, -1, byId, out);
    return out;
}

namespace {

const IOLINKMENU* findIn(const std::vector<IOLINKMENU>& menus, quintptr entry)
{
    for (const IOLINKMENU& m : menus) {
        for (const IOLINKMENUREF& r : m.refs)
            if (r.treeItem == entry)
                return &m;
        if (const IOLINKMENU* sub = findIn(m.subMenus, entry))
            return sub;
    }
    return nullptr;
}

} // namespace

const IOLINKMENU* ParameterModel::findShownMenu(int entryNumber) const
{
    if (mode == ViewMode::AllObjects || entryNumber <= 0)
        return nullptr;
    return findIn(roleMenus(), static_cast<quintptr>(entryNumber));
}

std::vector<ListRow> ParameterModel::fillList(int variable, int entryNumber)
{
    std::vector<ListRow> rows;
    rowsCut = false;
    if (variable < 0 || variable >= static_cast<int>(m_d.variables.size()))
        return rows;
    IOLINKVARIABLE& v = m_d.variables[static_cast<size_t>(variable)];
    int buttons = 0;
    auto add = [&](int pos, const QString& access, const IOLINKMENUREF* ref) {
        IOLINKDATAITEM& item = v.items[static_cast<size_t>(pos)];
        ListRow row;
        row.itemPos = pos;
        row.number = QStringLiteral("%1").arg(rows.size(), 2, 10, QLatin1Char('0'));
        row.subindex = QStringLiteral("%1").arg(item.subindex, 2, 10, QLatin1Char('0'));
        row.name = item.name;
        row.access = access;
        row.type = item.typeName;
        row.ref = ref;
        bool scale = false;
        if (ref && ref->displayFormat.contains(QLatin1String("Button"))) {
            row.value = ref->buttonValue;
            if (buttons < kMaxListButtons) {
                ++buttons;
                row.button = true;
                row.buttonCaption = ref->buttonValue;
                const int64_t wanted = ParseNumberText(ref->buttonValue);
                for (const IOLINKSINGLEVALUE& sv : item.singleValues)
                    if (sv.value == wanted) {
                        row.buttonCaption = sv.text;
                        break;
                    }
            }
        } else if (!item.singleValues.empty()) {
            row.value = item.value;
            const int32_t low = static_cast<int32_t>(ParseNumberText(item.value));
            for (const IOLINKSINGLEVALUE& sv : item.singleValues)
                if (sv.value == low) {
                    row.value = sv.text;
                    break;
                }
        } else if (item.typeName.contains(QLatin1String("INT"))) {
            const int64_t n = ParseNumberText(item.value);
            if (hexView)
                item.value = QStringLiteral("0x") + QString::number(static_cast<quint64>(n), 16).toUpper();
            else if (item.typeName.startsWith(QLatin1Char('U')))
                item.value = QString::number(static_cast<quint64>(n));
            else
                item.value = QString::number(static_cast<qint64>(n));
            row.value = item.value;
            scale = true;
        } else {
            row.value = item.value;
            scale = true;
        }
        if (scale && ref && scaledView)
            row.value = ScaledText(row.value, item.typeName, ref->gradient, ref->offset, ref->unitText);
        rows.push_back(row);
    };
    if (mode == ViewMode::AllObjects) {
        for (size_t i = 0; i < v.items.size(); ++i)
            add(static_cast<int>(i), v.items[i].accessRights, nullptr);
        return rows;
    }
    const IOLINKMENU* menu = findShownMenu(entryNumber);
    if (!menu)
        return rows;
    // The items by subindex, read once: a reference costs the rows it adds.
    QHash<int32_t, std::vector<int>> bySubindex;
    for (size_t i = 0; i < v.items.size(); ++i)
        bySubindex[v.items[i].subindex].push_back(static_cast<int>(i));
    std::vector<int> all(v.items.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    static const std::vector<int> none;
    for (const IOLINKMENUREF& cref : menu->refs) {
        IOLINKMENUREF& ref = const_cast<IOLINKMENUREF&>(cref);
        ref.listRow = 0;
        if (ref.variableId != v.id)
            continue;
        const auto found = bySubindex.constFind(ref.subindex);
        const std::vector<int>& shown = ref.subindex == 0 ? all : found == bySubindex.constEnd() ? none : found.value();
        for (const int i : shown) {
            if (static_cast<int>(rows.size()) >= kMaxListRows) {
                rowsCut = true;
                return rows;
            }
            const IOLINKDATAITEM& item = v.items[static_cast<size_t>(i)];
            add(i, ref.accessRightRestriction.isEmpty() ? item.accessRights : ref.accessRightRestriction, &ref);
            ref.listRow = static_cast<int32_t>(rows.size()) - 1;
        }
    }
    return rows;
}

QString ScaledText(const QString& value, const QString& typeName, double gradient, double offset, const QString& unit)
{
    QString out = value;
    if (gradient != 0 && scalable(typeName))
        out = QString::asprintf("%.4lf", ParseRealText(value) * gradient + offset);
    if (!unit.isEmpty())
        out += QLatin1Char(' ') + unit;
    return out;
}

namespace {

// The bits an integer item holds: the number after its type prefix ("UINT16": 16), or fewer when
// the item has fewer bits in its record, since no more than those are written.
int integerBits(const IOLINKDATAITEM& item, const QString& prefix)
{
    const int n = bitsAfter(item.typeName, prefix);
    return item.bitLength > 0 && item.bitLength < n ? item.bitLength : n;
}

// The message of a refused value, after the item's name.
QString refused(const IOLINKDATAITEM& item, const QString& message)
{
    return item.name.isEmpty() ? message : item.name + QStringLiteral(": ") + message;
}

// The text of a scaled view as the number it stands for unscaled; the unit after it may stay.
struct Unscaled {
    bool number = false;
    double value = 0;
};
Unscaled unscaledEntry(const QString& text, const IOLINKMENUREF& scale)
{
    QString t = text.trimmed();
    if (!scale.unitText.isEmpty() && t.endsWith(scale.unitText))
        t.chop(scale.unitText.size());
    const std::optional<double> v = ReadDecimalEntry(t);
    if (!v)
        return {};
    return {true, (*v - scale.offset) / scale.gradient};
}

// The scaled value of a number of the item, for the range of a message.
QString scaledNumber(double raw, const IOLINKMENUREF* scale)
{
    return QString::number(scale ? raw * scale->gradient + scale->offset : raw, 'g', 15);
}

// Whether a number computed from a scaled text lies within min..max (a rounding error of the
// division does not count).
bool withinRange(double v, double min, double max)
{
    const double slack = 1e-9 * std::max(1.0, std::fabs(v));
    return v >= min - slack && v <= max + slack;
}

} // namespace

CommitResult commitValue(IOLINKDATAITEM& item, const QString& text, const IOLINKMENUREF* scaledBy)
{
    const QString& type = item.typeName;
    if (type == QLatin1String("String")) {
        // The text's bytes are written, at most the item's; a longer text or a character beyond
        // Latin-1 would reach the device other than typed.
        const int most = item.bitLength / 8;
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
        if (!latin1 || (item.bitLength > 0 && text.size() > most))
            return {refused(item, QStringLiteral("string-value have to be at most %1 characters of Latin-1").arg(most)), false};
        item.value = text;
        return {};
    }
    // Every other type has no empty value: an emptied cell keeps what it showed.
    if (text.trimmed().isEmpty())
        return {};
    // A scaled view shows scaled numbers: with a gradient the text is read back unscaled.
    const IOLINKMENUREF* scale = scaledBy && scaledBy->gradient != 0 && scalable(type) ? scaledBy : nullptr;
    QString t = text;
    if (scaledBy && !scale && !scaledBy->unitText.isEmpty() && t.trimmed().endsWith(scaledBy->unitText))
        t = t.trimmed().chopped(scaledBy->unitText.size());
    const Unscaled unscaled = scale ? unscaledEntry(text, *scale) : Unscaled{};

    if (type.contains(QLatin1String("BOOL"))) {
        const QString lower = t.toLower();
        const NumberEntry n = ReadNumberEntry(lower);
        if (lower.contains(QLatin1String("true")) || n.asSigned() == 1)
            item.value = QStringLiteral("1");
        else if (lower.contains(QLatin1String("false")) || n.asSigned() == 0)
            item.value = QStringLiteral("0");
        else
            return {refused(item, QStringLiteral("bool-value have to be 0 or 1")), false};
        return {};
    }
    if (type.contains(QLatin1String("UINT"))) {
        const int n = integerBits(item, QStringLiteral("UINT"));
        const uint64_t max = n >= 64 ? ~0ULL : (1ULL << n) - 1;
        const auto refuse = [&] {
            return CommitResult{refused(item, QStringLiteral("unsigned int-value have to be in range of %1 to %2")
                                                  .arg(scaledNumber(0, scale), scale ? scaledNumber(static_cast<double>(max), scale)
                                                                                     : QString::number(max))),
                                false};
        };
        if (scale) {
            if (!unscaled.number || !withinRange(unscaled.value, 0, static_cast<double>(max)))
                return refuse();
            item.value = QString::asprintf("%.0lf", std::clamp(unscaled.value, 0.0, static_cast<double>(max)));
            return {};
        }
        const auto v = ReadNumberEntry(t).asUnsigned();
        if (!v || *v > max)
            return refuse();
        item.value = QString::number(*v);
        return {};
    }
    if (type.contains(QLatin1String("INT"))) {
        const int n = integerBits(item, QStringLiteral("INT"));
        const int64_t max = n >= 64 ? INT64_MAX : (int64_t{1} << (n - 1)) - 1;
        const int64_t min = n >= 64 ? INT64_MIN : -(int64_t{1} << (n - 1));
        const auto refuse = [&] {
            QString low = scale ? scaledNumber(static_cast<double>(min), scale) : QString::number(min);
            QString high = scale ? scaledNumber(static_cast<double>(max), scale) : QString::number(max);
            if (scale && scale->gradient < 0)
                std::swap(low, high);
            return CommitResult{refused(item, QStringLiteral("int-value have to be in range of %1 to %2").arg(low, high)), false};
        };
        if (scale) {
            if (!unscaled.number || !withinRange(unscaled.value, static_cast<double>(min), static_cast<double>(max)))
                return refuse();
            item.value = QString::asprintf("%.0lf", std::clamp(unscaled.value, static_cast<double>(min), static_cast<double>(max)));
            return {};
        }
        const auto v = ReadNumberEntry(t).asSigned();
        if (!v || *v < min || *v > max)
            return refuse();
        item.value = QString::number(*v);
        return {};
    }
    if (type.contains(QLatin1String("Float"))) {
        // Written as a single-precision number: a text that is no decimal number, or a number
        // beyond single precision, is refused.
        const std::optional<double> v = scale ? (unscaled.number ? std::optional<double>(unscaled.value) : std::nullopt)
                                              : ReadDecimalEntry(t);
        const double most = std::numeric_limits<float>::max();
        if (!v || std::fabs(*v) > most)
            return {refused(item, QStringLiteral("float-value have to be a decimal number in range of %1 to %2")
                                      .arg(QString::asprintf("%g", -most), QString::asprintf("%g", most))),
                    false};
        // Six decimals, unless they lose what single precision keeps of the number.
        const QString fixed = QString::asprintf("%lf", *v);
        item.value = static_cast<float>(fixed.toDouble()) == static_cast<float>(*v) ? fixed : QString::asprintf("%.9g", *v);
        return {};
    }
    // Octet strings and times: pairs of hexadecimal digits, one character between two pairs.
    static const QRegularExpression hexDigit(QStringLiteral("^[0-9a-fA-F]$"));
    const QString& octets = text;
    const QString format = QStringLiteral("Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, "
                                          "f.e.: 89 Ab 5F");
    for (qsizetype k = 0; k + 1 < octets.size(); k += 3)
        for (qsizetype j = k; j < k + 2; ++j)
            if (!hexDigit.match(octets.mid(j, 1)).hasMatch())
                return {refused(item, format), true};
    // A digit left without its partner would be dropped, and pairs beyond the item's bytes cut off.
    QString body = octets;
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (!body.isEmpty() && body.size() % 3 != 2)
        return {refused(item, format), true};
    const qsizetype pairs = (body.size() + 1) / 3;
    if (item.bitLength > 0 && pairs > item.bitLength / 8)
        return {refused(item, QStringLiteral("OctetString have to be at most %1 bytes").arg(item.bitLength / 8)), true};
    item.value = text;
    return {};
}

QStringList readVariable(CGxExtPP& master, int port, IOLINKVARIABLE& v, const std::vector<ListRow>& rows)
{
    QStringList log;
    const PexilAddress address = master.portAddress(port);
    const uint32_t base = static_cast<uint32_t>(v.index & 0xFFFF) << 16;
    if (wholeVariable(v, "R", "r")) {
        QByteArray buffer(250, '\0');
        const uint32_t rc = master.ReadDeviceData(address, kGroupParameter, base, 250,
                                                  reinterpret_cast<uint8_t*>(buffer.data()));
        if (rc != 0)
            log << QStringLiteral("Error while reading from index 0x%1:00").arg(hex4(v.index & 0xFFFF)) + master.lastFailureSuffix();
        else
            decodeVariable(v, buffer);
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
        if (rc != 0)
            log << QStringLiteral("Error while reading from index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
                       + master.lastFailureSuffix();
        else
            decodeItem(item, buffer);
    }
    return log;
}

QStringList writeVariable(CGxExtPP& master, int port, const IOLINKVARIABLE& v, const std::vector<ListRow>& rows)
{
    QStringList log;
    const PexilAddress address = master.portAddress(port);
    const uint32_t base = static_cast<uint32_t>(v.index & 0xFFFF) << 16;
    if (wholeVariable(v, "W", "w")) {
        if (!fitsIsdu(v)) {
            log << QStringLiteral("Error while writing to index 0x%1:00").arg(hex4(v.index & 0xFFFF)) + beyondIsdu(v.byteLength);
            return log;
        }
        const QByteArray bytes = encodeVariable(v);
        const uint32_t rc = master.WriteDeviceData(address, kGroupParameter, base, static_cast<uint32_t>(bytes.size()),
                                                   reinterpret_cast<const uint8_t*>(bytes.constData()));
        if (rc != 0)
            log << QStringLiteral("Error while writing to index 0x%1:00").arg(hex4(v.index & 0xFFFF)) + master.lastFailureSuffix();
        return log;
    }
    for (const ListRow& row : rows) {
        if (!row.access.contains(QLatin1Char('w')) && !row.access.contains(QLatin1Char('W')))
            continue;
        if (row.itemPos < 0 || row.itemPos >= static_cast<int>(v.items.size()))
            continue;
        const IOLINKDATAITEM& item = v.items[static_cast<size_t>(row.itemPos)];
        if (!fitsIsdu(item)) {
            log << QStringLiteral("Error while writing to index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
                       + beyondIsdu(octetsOf(item));
            continue;
        }
        const QByteArray bytes = encodeItem(item);
        const uint32_t rc = master.WriteDeviceData(address, kGroupParameter, base | (item.subindex & 0xFF),
                                                   static_cast<uint32_t>(bytes.size()),
                                                   reinterpret_cast<const uint8_t*>(bytes.constData()));
        if (rc != 0)
            log << QStringLiteral("Error while writing to index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
                       + master.lastFailureSuffix();
    }
    return log;
}

QString sendButtonValue(CGxExtPP& master, int port, const IOLINKVARIABLE& v, const IOLINKDATAITEM& item,
                        const QString& value)
{
    if (!fitsIsdu(item))
        return QStringLiteral("Error while writing to index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
            + beyondIsdu(octetsOf(item));
    const uint64_t n = static_cast<uint64_t>(ParseNumberText(value));
    const int count = (item.bitLength + 7) / 8;
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        const int shift = 8 * (count - 1 - i);
        bytes[i] = static_cast<char>(shift < 64 ? n >> shift : 0);
    }
    const uint32_t rc = master.WriteDeviceData(master.portAddress(port), kGroupParameter,
                                               (static_cast<uint32_t>(v.index & 0xFFFF) << 16) | (item.subindex & 0xFF),
                                               static_cast<uint32_t>(count),
                                               reinterpret_cast<const uint8_t*>(bytes.constData()));
    if (rc == 0)
        return QString();
    return QStringLiteral("Error while writing to index 0x%1:%2").arg(hex4(v.index & 0xFFFF), hex2(item.subindex & 0xFF))
        + master.lastFailureSuffix();
}

void setToDefault(IOLINKDEVICEDESCRIPTION& d)
{
    for (IOLINKVARIABLE& v : d.variables)
        for (IOLINKDATAITEM& item : v.items)
            item.value = item.defaultValue;
}

} // namespace tvk::iolink
