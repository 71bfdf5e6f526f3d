#include "viewkit/RegisterEntry.h"

#include <limits>

#include "viewkit/Captions.h"

namespace tvk {

namespace {

// Whether the digits, read in the base, stay within 64 bits; the value goes to `out`.
bool accumulate(const QString& digits, int base, int64_t& out)
{
    uint64_t v = 0;
    for (const QChar c : digits) {
        const int d = c.isDigit() ? c.digitValue() : (c.toUpper().unicode() - u'A' + 10);
        if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
}

} // namespace

RegisterEntry RegisterEntry::read(const QString& text, EntryFormat format, EntryRange range)
{
    RegisterEntry e;
    e.m_text = text;
    e.m_range = range;
    QString t = text.trimmed();
    if (t.isEmpty()) {
        e.m_outcome = Outcome::Empty;
        return e;
    }

    bool negative = false;
    QString digits;
    int base = 10;
    switch (format) {
    case EntryFormat::Decimal:
        if (t.front() == u'-' || t.front() == u'+') {
            negative = t.front() == u'-';
            t = t.mid(1);
        }
        for (const QChar c : t) {
            if (c < u'0' || c > u'9') {
                e.m_outcome = Outcome::NotANumber;
                return e;
            }
        }
        digits = t;
        break;
    case EntryFormat::Hexadecimal:
        base = 16;
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            t = t.mid(2);
        for (const QChar c : t) {
            if (c == u' ')
                continue;
            if (!isHexDigit(c)) {
                e.m_outcome = Outcome::NotANumber;
                return e;
            }
            digits += c;
        }
        break;
    case EntryFormat::Binary:
        base = 2;
        for (const QChar c : t) {
            if (c == u' ')
                continue;
            if (c != u'0' && c != u'1') {
                e.m_outcome = Outcome::NotANumber;
                return e;
            }
            digits += c;
        }
        break;
    }
    if (digits.isEmpty()) {
        e.m_outcome = Outcome::NotANumber;
        return e;
    }
    int64_t v = 0;
    if (!accumulate(digits, base, v)) {
        e.m_outcome = Outcome::OutOfRange;
        return e;
    }
    v = negative ? -v : v;
    e.m_outcome = range.contains(v) ? Outcome::Value : Outcome::OutOfRange;
    if (e.m_outcome == Outcome::Value)
        e.m_value = v;
    return e;
}

RegisterEntry RegisterEntry::ofValue(const QString& text, int64_t value, EntryRange range)
{
    RegisterEntry e;
    e.m_text = text;
    e.m_range = range;
    e.m_outcome = range.contains(value) ? Outcome::Value : Outcome::OutOfRange;
    if (e.m_outcome == Outcome::Value)
        e.m_value = value;
    return e;
}

QString RegisterEntry::reason(const QString& field, int32_t languageId) const
{
    switch (m_outcome) {
    case Outcome::NotANumber:
        return notANumberReason(field, m_text, languageId);
    case Outcome::OutOfRange:
        return outOfRangeReason(field, m_text, QString::number(m_range.min), QString::number(m_range.max), languageId);
    case Outcome::Value:
    case Outcome::Empty:
        break;
    }
    return {};
}

QString RegisterEntry::refusal(const QString& field, int32_t languageId) const
{
    const QString r = reason(field, languageId);
    return r.isEmpty() ? r : refusalText(r, languageId);
}

QString RegisterEntry::emptyRefusal(const QString& field, int32_t languageId) const
{
    if (m_outcome != Outcome::Empty)
        return {};
    const QString expected = lang::pick(languageId, QStringLiteral("kein Wert eingegeben; erwartet wird eine Zahl zwischen %1 und %2"),
                                        QStringLiteral("no value entered; enter a number between %1 and %2"));
    return refusalText(captionedText(field, expected.arg(m_range.min).arg(m_range.max)), languageId);
}

QString notANumberReason(const QString& field, const QString& text, int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist keine Zahl"),
                                           QStringLiteral("\"%1\" is not a number"))
                                    .arg(text.trimmed()));
}

QString outOfRangeReason(const QString& field, const QString& text, const QString& min, const QString& max,
                         int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" liegt nicht zwischen %2 und %3"),
                                           QStringLiteral("\"%1\" is not between %2 and %3"))
                                    .arg(text.trimmed(), min, max));
}

QString emptyEntryReason(const QString& field, const QString& min, const QString& max, int32_t languageId)
{
    const QString expected = max.isEmpty()
        ? lang::pick(languageId, QStringLiteral("kein Wert eingegeben; erwartet wird eine Zahl ab %1"),
                     QStringLiteral("no value entered; enter a number of at least %1"))
              .arg(min)
        : lang::pick(languageId, QStringLiteral("kein Wert eingegeben; erwartet wird eine Zahl zwischen %1 und %2"),
                     QStringLiteral("no value entered; enter a number between %1 and %2"))
              .arg(min, max);
    return captionedText(field, expected);
}

QString belowMinimumReason(const QString& field, const QString& text, const QString& min, int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist kleiner als %2"),
                                           QStringLiteral("\"%1\" is less than %2"))
                                    .arg(text.trimmed(), min));
}

QString captionedText(const QString& caption, const QString& text)
{
    const QString c = caption.trimmed();
    if (c.isEmpty())
        return text;
    return c + (c.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(": ")) + text;
}

QString nothingWrittenText(int32_t languageId)
{
    return lang::pick(languageId, QStringLiteral("Es wurde nichts geschrieben."), QStringLiteral("Nothing was written."));
}

QString refusalText(const QString& reason, int32_t languageId)
{
    return reason + QStringLiteral(". ") + nothingWrittenText(languageId);
}

} // namespace tvk
