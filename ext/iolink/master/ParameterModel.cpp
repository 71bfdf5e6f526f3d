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
#include "viewkit/Captions.h"

namespace tvk::iolink {

namespace {

QString variableText(const IOLINKVARIABLE& v)
{
    return QStringLiteral("(0x%1) %2").arg(hex4(static_cast<uint32_t>(v.index) & 0xFFFF), v.name);
}

bool scalable(const QString& typeName)
{
    return typeName.contains(QLatin1String("INT")) || typeName.contains(QLatin1String("Float"))
           || typeName.contains(QLatin1String("Double"));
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
            out.push_back({QString(), static_cast<int>(i), parent});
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
        out.reserve(m_d.variables.size());
        for (size_t i = 0; i < m_d.variables.size(); ++i)
            out.push_back({QString(), static_cast<int>(i), -1});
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

QString ParameterModel::entryText(const TreeEntry& entry) const
{
    if (entry.data >= 0 && static_cast<size_t>(entry.data) < m_d.variables.size())
        return variableText(m_d.variables[static_cast<size_t>(entry.data)]);
    return entry.text;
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
        QString number;   // an integer's value as a decimal number, for its scaled text
        if (ref && ref->displayFormat.contains(QLatin1String("Button"))) {
            row.value = ref->buttonValue;
            if (buttons < kMaxListButtons) {
                ++buttons;
                row.button = true;
                const int named = singleValueIndex(item, ref->buttonValue);
                row.buttonCaption = named >= 0 ? item.singleValues[static_cast<size_t>(named)].text : ref->buttonValue;
            }
        } else if (!item.singleValues.empty()) {
            const int named = singleValueIndex(item, item.value);
            row.value = named >= 0 ? item.singleValues[static_cast<size_t>(named)].text : item.value;
        } else if (item.typeName.contains(QLatin1String("INT"))) {
            // The number in the notation of the view, all of its 64 bits; a text that is no number
            // of the item stays as it is (a write then refuses it).
            const NumberEntry n = ReadNumberEntry(item.value);
            const bool isUnsigned = item.typeName.startsWith(QLatin1Char('U'));
            if (hexView && n.asSigned())
                item.value = QStringLiteral("0x") + QString::number(static_cast<quint64>(*n.asSigned()), 16).toUpper();
            else if (hexView && n.asUnsigned())
                item.value = QStringLiteral("0x") + QString::number(*n.asUnsigned(), 16).toUpper();
            else if (isUnsigned && n.asUnsigned())
                item.value = QString::number(*n.asUnsigned());
            else if (!isUnsigned && n.asSigned())
                item.value = QString::number(*n.asSigned());
            row.value = item.value;
            // A scaled value is the item's number scaled, whatever notation the list shows it in
            // (0xFFFFFFFFFFFFFFF5 of an INT8 is -11).
            const NumberEntry typed = ReadNumberEntry(item.value);
            const std::optional<uint64_t> bits = integerBits(item, item.value);
            if (bits)
                number = isUnsigned ? QString::number(*bits)
                                    : QString::number(typed.asSigned() ? *typed.asSigned() : static_cast<int64_t>(*bits));
            scale = true;
        } else {
            row.value = item.value;
            scale = true;
        }
        const bool scaled = scale && ref && scaledView && ref->gradient != 0 && scalable(item.typeName);
        if (scale && ref && scaledView)
            row.value = ScaledText(number.isEmpty() ? row.value : number, item.typeName, ref->gradient, ref->offset,
                                   ref->unitText);
        // A fraction is shown with the interface's decimal separator, as it is typed.
        if ((scaled || item.typeName.contains(QLatin1String("Float"))) && !row.button)
            row.value.replace(QLatin1Char('.'), forms::interfaceDecimalPoint(languageId));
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

namespace {

// The number a named value of an unsigned item stands for: a negative one (a file that writes the
// item's bits as a signed number) as its bits at the item's width, any other as it is.
uint64_t unsignedNamed(const IOLINKDATAITEM& item, int64_t named)
{
    if (named >= 0)
        return static_cast<uint64_t>(named);
    const qsizetype at = item.typeName.indexOf(QLatin1String("UINT"));
    const int bits = at >= 0 ? item.typeName.mid(at + 4).toInt() : 0;
    return bits > 0 && bits < 64 ? static_cast<uint64_t>(named) & ((uint64_t{1} << bits) - 1) : static_cast<uint64_t>(named);
}

} // namespace

int singleValueIndex(const IOLINKDATAITEM& item, const QString& value)
{
    const NumberEntry n = ReadNumberEntry(value);
    const bool isSigned = item.typeName.startsWith(QLatin1Char('I'));
    for (size_t i = 0; i < item.singleValues.size(); ++i) {
        const int64_t named = item.singleValues[i].value;
        const bool equal = isSigned ? n.asSigned() == named : n.asUnsigned() == unsignedNamed(item, named);
        if (equal)
            return static_cast<int>(i);
    }
    return -1;
}

QString singleValueText(const IOLINKDATAITEM& item, size_t position)
{
    if (position >= item.singleValues.size())
        return item.value;
    const int64_t named = item.singleValues[position].value;
    if (item.typeName.startsWith(QLatin1Char('I')))
        return QString::number(named);
    return QString::number(unsignedNamed(item, named));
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
Unscaled unscaledEntry(const QString& text, const IOLINKMENUREF& scale, const QLocale& locale, int32_t languageId)
{
    QString t = text.trimmed();
    if (!scale.unitText.isEmpty() && t.endsWith(scale.unitText))
        t.chop(scale.unitText.size());
    const std::optional<double> v = ReadDecimalEntry(t, locale, languageId);
    if (!v)
        return {};
    return {true, (*v - scale.offset) / scale.gradient};
}

// A number of a message in the interface language's notation (a decimal comma in German), as
// it is typed.
QString messageNumber(const QString& number, int32_t languageId)
{
    QString out = number;
    return out.replace(QLatin1Char('.'), forms::interfaceDecimalPoint(languageId));
}

// The scaled value of a number of the item, for the range of a message.
QString scaledNumber(double raw, const IOLINKMENUREF* scale, int32_t languageId)
{
    return messageNumber(QString::number(scale ? raw * scale->gradient + scale->offset : raw, 'g', 15), languageId);
}

// The start of an integer's refusal for a text that is no number at all (not one beyond the
// range): "\"abc\" is no number; ". Empty for an empty text and for a number.
QString noNumber(const QString& text, bool scaled, bool scaledIsNumber, int32_t languageId)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const bool number = scaled ? scaledIsNumber : ReadNumberEntry(t).outcome != NumberEntry::Outcome::NotANumber;
    if (number)
        return {};
    return lang::pick(languageId, QStringLiteral("\"%1\" ist keine Zahl; "), QStringLiteral("\"%1\" is no number; ")).arg(t);
}

// Whether a number computed from a scaled text lies within min..max (a rounding error of the
// division does not count).
bool withinRange(double v, double min, double max)
{
    const double slack = 1e-9 * std::max(1.0, std::fabs(v));
    return v >= min - slack && v <= max + slack;
}

// Why a scaled text is refused that lies between two steps of the scale (its number unscaled is no
// whole number): the two scaled values beside it are named; empty for a text on a step.
QString betweenSteps(const IOLINKDATAITEM& item, const QString& text, double raw, const IOLINKMENUREF& scale,
                     int32_t languageId)
{
    const double nearest = std::round(raw);
    if (std::fabs(raw - nearest) <= 1e-9 * std::max(1.0, std::fabs(raw)))
        return {};
    QString low = scaledNumber(std::floor(raw), &scale, languageId);
    QString high = scaledNumber(std::ceil(raw), &scale, languageId);
    if (scale.gradient < 0)
        std::swap(low, high);
    return refused(item, lang::pick(languageId, QStringLiteral("\"%1\" liegt zwischen zwei Stufen der Skala: %2 oder %3"),
                                    QStringLiteral("\"%1\" lies between two steps of the scale: %2 or %3"))
                             .arg(text.trimmed(), low, high));
}

} // namespace

namespace {

CommitResult storeValue(IOLINKDATAITEM& item, const QString& text, const IOLINKMENUREF* scaledBy, int32_t languageId,
                        const QLocale& locale)
{
    const QString& type = item.typeName;
    if (type == QLatin1String("String")) {
        // Bytes that are no text are shown as such: the text shown, taken as it stands, is no
        // edit, and the bytes stay what is written.
        if (!item.heldBytes.isEmpty() && text == item.value)
            return {QString(), true};
        const int most = item.bitLength / 8;
        // A text in the form shown for such bytes is an edit of the bytes: they are written as
        // typed, or refused; the note is never sent as the string.
        const HeldBytesEntry held = readHeldBytesText(item, text);
        if (held.note) {
            if (!held.bytes || (item.bitLength > 0 && held.bytes->size() > most))
                return {refused(item, lang::pick(languageId,
                                                 QStringLiteral("String-Wert nach \"%1\" muss 1 bis %2 Bytes als Paare "
                                                                "hexadezimaler Ziffern haben, durch Leerzeichen getrennt"),
                                                 QStringLiteral("string-value after \"%1\" have to be 1 to %2 bytes as pairs of "
                                                                "hexadecimal digits separated by blanks"))
                                          .arg(heldBytesText(item, {}))
                                          .arg(most)),
                        false};
            item.heldBytes = *held.bytes;
            item.value = heldBytesText(item, item.heldBytes);
            return {};
        }
        // The text's bytes in the string's encoding are written, at most the item's; a longer
        // text or a character the encoding lacks would reach the device other than typed.
        const bool utf8 = item.encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        const bool ascii = item.encoding.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0;
        const int limit = ascii ? 128 : 256;
        const bool encodable = utf8 ? QString::fromUtf8(text.toUtf8()) == text
                                    : std::all_of(text.begin(), text.end(), [limit](QChar c) { return c.unicode() < limit; });
        const qsizetype length = utf8 ? text.toUtf8().size() : text.size();
        if (!encodable || (item.bitLength > 0 && length > most))
            return {refused(item, utf8 ? lang::pick(languageId, QStringLiteral("String-Wert darf höchstens %1 Bytes UTF-8 haben"),
                                                    QStringLiteral("string-value have to be at most %1 bytes of UTF-8"))
                                             .arg(most)
                                       : lang::pick(languageId, QStringLiteral("String-Wert darf höchstens %1 Zeichen aus %2 haben"),
                                                    QStringLiteral("string-value have to be at most %1 characters of %2"))
                                             .arg(most)
                                             .arg(ascii ? QStringLiteral("US-ASCII") : QStringLiteral("Latin-1"))),
                    false};
        item.value = text;
        item.heldBytes.clear();
        return {};
    }
    // A scaled view shows scaled numbers: with a gradient the text is read back unscaled.
    const IOLINKMENUREF* scale = scaledBy && scaledBy->gradient != 0 && scalable(type) ? scaledBy : nullptr;
    QString t = text;
    if (scaledBy && !scale && !scaledBy->unitText.isEmpty() && t.trimmed().endsWith(scaledBy->unitText))
        t = t.trimmed().chopped(scaledBy->unitText.size());
    const Unscaled unscaled = scale ? unscaledEntry(text, *scale, locale, languageId) : Unscaled{};
    // Every other type has no empty value: an emptied cell is refused with the type's message, as
    // any text that is no value of the item (the value stays).
    const bool empty = t.trimmed().isEmpty();

    if (type.contains(QLatin1String("BOOL"))) {
        const QString lower = t.toLower();
        const NumberEntry n = ReadNumberEntry(lower);
        if (!empty && (lower.contains(QLatin1String("true")) || n.asSigned() == 1))
            item.value = QStringLiteral("1");
        else if (!empty && (lower.contains(QLatin1String("false")) || n.asSigned() == 0))
            item.value = QStringLiteral("0");
        else
            return {refused(item, lang::pick(languageId, QStringLiteral("Bool-Wert muss 0 oder 1 sein"),
                                             QStringLiteral("bool-value have to be 0 or 1"))),
                    false};
        return {};
    }
    if (type.contains(QLatin1String("UINT"))) {
        // Named, not bound: a lambda below takes them.
        const auto range = integerRange(item);
        const QString low = range.first;
        const QString high = range.second;
        const double max = high.toDouble();
        const auto refuse = [&] {
            return CommitResult{refused(item, noNumber(t, scale != nullptr, unscaled.number, languageId)
                                                  + lang::pick(languageId,
                                                               QStringLiteral("Wert ohne Vorzeichen muss zwischen %1 und %2 liegen"),
                                                               QStringLiteral("unsigned int-value have to be in range of %1 to %2"))
                                                        .arg(scale ? scaledNumber(0, scale, languageId) : low,
                                                             scale ? scaledNumber(max, scale, languageId) : high)),
                                false};
        };
        if (empty)
            return refuse();
        if (scale) {
            if (!unscaled.number || !withinRange(unscaled.value, 0, max))
                return refuse();
            if (const QString between = betweenSteps(item, text, unscaled.value, *scale, languageId); !between.isEmpty())
                return {between, false};
            item.value = QString::asprintf("%.0lf", std::clamp(std::round(unscaled.value), 0.0, max));
            return {};
        }
        const std::optional<uint64_t> v = integerBits(item, t);
        if (!v)
            return refuse();
        item.value = QString::number(*v);
        return {};
    }
    if (type.contains(QLatin1String("INT"))) {
        // Named, not bound: a lambda below takes them.
        const auto range = integerRange(item);
        const QString low = range.first;
        const QString high = range.second;
        const double min = low.toDouble();
        const double max = high.toDouble();
        const auto refuse = [&] {
            QString from = scale ? scaledNumber(min, scale, languageId) : low;
            QString to = scale ? scaledNumber(max, scale, languageId) : high;
            if (scale && scale->gradient < 0)
                std::swap(from, to);
            return CommitResult{refused(item, noNumber(t, scale != nullptr, unscaled.number, languageId)
                                                  + lang::pick(languageId, QStringLiteral("Ganzzahl-Wert muss zwischen %1 und %2 liegen"),
                                                               QStringLiteral("int-value have to be in range of %1 to %2"))
                                                        .arg(from, to)),
                                false};
        };
        if (empty)
            return refuse();
        if (scale) {
            if (!unscaled.number || !withinRange(unscaled.value, min, max))
                return refuse();
            if (const QString between = betweenSteps(item, text, unscaled.value, *scale, languageId); !between.isEmpty())
                return {between, false};
            item.value = QString::asprintf("%.0lf", std::clamp(std::round(unscaled.value), min, max));
            return {};
        }
        const std::optional<uint64_t> v = integerBits(item, t);
        if (!v)
            return refuse();
        item.value = QString::number(static_cast<int64_t>(*v));
        return {};
    }
    if (type.contains(QLatin1String("Float"))) {
        // Written as a single-precision number: a decimal number (in the interface's language, an
        // exponent may follow) or a text the cell shows for a float ("inf", "nan(0x7F800001)");
        // an empty text, any other text, or a number beyond single precision is refused.
        std::optional<uint32_t> bits;
        if (scale) {
            const double most = std::numeric_limits<float>::max();
            if (unscaled.number && std::fabs(unscaled.value) <= most) {
                const float f = static_cast<float>(unscaled.value);
                uint32_t b;
                std::memcpy(&b, &f, sizeof b);
                bits = b;
            }
        } else if (!empty) {
            bits = typedFloatBits(t, locale, languageId);
        }
        if (!bits) {
            // The range as the interface writes numbers, and the other forms a float value takes.
            const double most = std::numeric_limits<float>::max();
            return {refused(item, lang::pick(languageId,
                                             QStringLiteral("Float-Wert muss eine Dezimalzahl zwischen %1 und %2 sein oder "
                                                            "einer von inf, -inf, nan und nan(0x7FC00001)"),
                                             QStringLiteral("float-value have to be a decimal number in range of %1 to %2, or "
                                                            "one of inf, -inf, nan and nan(0x7FC00001)"))
                                      .arg(messageNumber(QString::asprintf("%g", -most), languageId),
                                           messageNumber(QString::asprintf("%g", most), languageId))),
                    false};
        }
        item.value = floatText(*bits);
        return {};
    }
    // Octet strings and times: pairs of hexadecimal digits, one character between two pairs.
    static const QRegularExpression hexDigit(QStringLiteral("^[0-9a-fA-F]$"));
    const QString& octets = text;
    const QString format = lang::pick(languageId,
                                      QStringLiteral("Falsches Format für OctetString!\n Nur die Zeichen 0..9, a..f und A..F "
                                                     "sind erlaubt, z. B.: 89 Ab 5F"),
                                      QStringLiteral("Wrong Format for OctetString!\n Only chars 0..9, a..f and A..F are allowed, "
                                                     "f.e.: 89 Ab 5F"));
    for (qsizetype k = 0; k + 1 < octets.size(); k += 3)
        for (qsizetype j = k; j < k + 2; ++j)
            if (!hexDigit.match(octets.mid(j, 1)).hasMatch())
                return {refused(item, format), true};
    // A digit left without its partner would be dropped, and pairs beyond the item's bytes cut off;
    // an empty text is no bytes at all.
    QString body = octets;
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (body.isEmpty() || body.size() % 3 != 2)
        return {refused(item, format), true};
    // The item's bytes are given whole: fewer would reach the device padded with bytes not typed.
    const qsizetype pairs = (body.size() + 1) / 3;
    if (item.bitLength > 0 && pairs != item.bitLength / 8)
        return {refused(item, lang::pick(languageId, QStringLiteral("OctetString muss %1 Bytes haben (%2 eingegeben)"),
                                         QStringLiteral("OctetString have to be %1 bytes (%2 typed)"))
                                  .arg(item.bitLength / 8)
                                  .arg(pairs)),
                true};
    item.value = text;
    return {};
}

} // namespace

CommitResult commitValue(IOLINKDATAITEM& item, const QString& text, const IOLINKMENUREF* scaledBy, int32_t languageId,
                         const QLocale& locale)
{
    const CommitResult result = storeValue(item, text, scaledBy, languageId, locale);
    // A value taken is the user's: it is written as it stands.
    if (result.error.isEmpty() && !result.ended)
        item.current = true;
    return result;
}

void setToDefault(IOLINKDEVICEDESCRIPTION& d)
{
    for (IOLINKVARIABLE& v : d.variables)
        for (IOLINKDATAITEM& item : v.items) {
            item.value = item.defaultValue;
            item.heldBytes.clear();
            item.current = true;   // chosen by the user
        }
}

} // namespace tvk::iolink
