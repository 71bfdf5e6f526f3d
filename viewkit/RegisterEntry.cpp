/*
 * Turns the text of a register field into a RegisterEntry, which holds the typed text, the range,
 * the format and an outcome, and words the refusal when the entry is not accepted. read strips
 * sign, prefix and blanks as the format allows, accumulate converts the digits, and the range
 * decides between Value and OutOfRange; a decimal with a separator goes to readFraction instead.
 * The free reason functions put the field's caption before their words through captionedText, and
 * refusalText adds that nothing was written.
 */
#include "viewkit/RegisterEntry.h"

#include <algorithm>
#include <limits>
#include <QStringList>

#include "viewkit/Captions.h"

namespace tvk {

namespace {

// Whether the digits, read in the base, stay within 64 bits; the value goes to `out`.
bool accumulate(const QString& digits, int base, int64_t& out)
{
    // Expects digits the caller has checked for the base; no digit gives 0. In base 16 "1F" runs
    // 1, then 1 * 16 + 15 = 31.
    uint64_t v = 0;
    for (const QChar c : digits) {
        const int d = c.isDigit() ? c.digitValue() : (c.toUpper().unicode() - u'A' + 10);
        // The limit is divided instead of v multiplied, so the test itself cannot wrap. In base 10
        // with d = 6 the bound is 1844674407370955160; one more would give 18446744073709551616,
        // just past 64 bits.
        if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // Sixteen digits F fit the unsigned number but not int64_t, and are refused rather than read
    // as -1.
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    out = static_cast<int64_t>(v);
    return true;
}

bool isHexDigit(QChar c)
{
    // Compared by code, so that only ASCII digits pass; the letter arithmetic in accumulate relies
    // on A to F.
    const char16_t u = c.toUpper().unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
}

// The magnitude of a limit, without overflow for the smallest 64-bit number.
uint64_t magnitude(int64_t v)
{
    // For -128 this is -(-127) + 1 = 128; a plain -v has no result for the smallest number.
    return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
}

// The digits of v in base 2^bitsPerDigit, at least one.
int digitCount(uint64_t v, int bitsPerDigit)
{
    int n = 1;
    while (v >>= bitsPerDigit)
        ++n;
    return n;
}

} // namespace

// A decimal number with a fraction: no whole number. Whether it lies outside the range as well is
// told by its whole part and whether the fraction has a digit other than 0: w + f with 0 <= f < 1.
void RegisterEntry::readFraction(RegisterEntry& e, const QString& whole, const QString& fraction, bool negative,
                                 EntryRange range)
{
    e.m_outcome = Outcome::NotWhole;
    int64_t w = 0;
    // A whole part past the signed 64-bit range lies beyond every limit; an empty one, as in ".5",
    // counts as 0.
    if (!accumulate(whole, 10, w)) {
        e.m_beyond = true;
        return;
    }
    // Zeros do not count: with a maximum of 100, "100.0" is not beyond, "100.5" is.
    const bool f = std::any_of(fraction.begin(), fraction.end(), [](QChar c) { return c != u'0'; });
    const uint64_t size = static_cast<uint64_t>(w);
    if (!negative) {
        // Above max: w > max, or w = max with a fraction; below min: w < min.
        const bool above = range.max < 0 || size > static_cast<uint64_t>(range.max) || (size == static_cast<uint64_t>(range.max) && f);
        // No look at the fraction is needed: with a minimum of 5, 4.9 has w = 4 and is below, 5.1
        // is not.
        const bool below = range.min > 0 && size < static_cast<uint64_t>(range.min);
        e.m_beyond = above || below;
    } else {
        // -(w + f) below min: w > |min|, or w = |min| with a fraction; above max: w < -max.
        const bool below = range.min >= 0 ? (size > 0 || f) : (size > magnitude(range.min) || (size == magnitude(range.min) && f));
        // With a maximum of -5, -4.5 has w = 4 and is above, -5.5 has w = 5 and is not.
        const bool above = range.max < 0 && size < magnitude(range.max);
        e.m_beyond = below || above;
    }
}

QString RegisterEntry::formatLimit(int64_t limit, EntryFormat format, EntryRange range)
{
    // The wider limit sets the digit count for both, so that the two ends of a range look alike: 0
    // to 255 gives "0x00" and "0xFF".
    const uint64_t widest = std::max(magnitude(range.min), magnitude(range.max));
    // Negative limits are shown as sign and magnitude, not in two's complement: -128 in the range
    // -128 to 127 is "-0x80".
    const QString sign = limit < 0 ? QStringLiteral("-") : QString();
    switch (format) {
    case EntryFormat::Decimal:
        break;
    case EntryFormat::Hexadecimal: {
        // An odd count goes up to the next even one: 4095 has three digits and becomes "0x0FFF".
        const int digits = (digitCount(widest, 4) + 1) / 2 * 2;   // whole bytes
        return sign + QStringLiteral("0x")
            + QString::number(magnitude(limit), 16).toUpper().rightJustified(digits, u'0');
    }
    case EntryFormat::Binary: {
        // 31 has five bits, (5 + 3) / 4 * 4 makes eight, and the text is "0001 1111".
        const int digits = (digitCount(widest, 1) + 3) / 4 * 4;   // groups of four
        const QString bits = QString::number(magnitude(limit), 2).rightJustified(digits, u'0');
        QStringList groups;
        for (qsizetype i = 0; i < bits.size(); i += 4)
            groups << bits.mid(i, 4);
        return sign + groups.join(u' ');
    }
    }
    return QString::number(limit);
}

RegisterEntry RegisterEntry::read(const QString& text, EntryFormat format, EntryRange range)
{
    RegisterEntry e;
    // Text and range are stored before any check, because reason quotes them for a refused entry
    // as well.
    e.m_text = text;
    e.m_range = range;
    e.m_format = format;
    QString t = text.trimmed();
    // An outcome of its own, for which reason stays empty; a page that needs a value asks
    // emptyRefusal.
    if (t.isEmpty()) {
        e.m_outcome = Outcome::Empty;
        return e;
    }

    bool negative = false;
    QString digits;
    int base = 10;
    switch (format) {
    case EntryFormat::Decimal: {
        // Only decimal takes a sign; in the other formats "-" fails the digit test.
        if (t.front() == u'-' || t.front() == u'+') {
            negative = t.front() == u'-';
            t = t.mid(1);
        }
        qsizetype separator = -1;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c >= u'0' && c <= u'9')
                continue;
            // Point and comma both serve as the decimal separator, but only once: "1.234,5" is no
            // number.
            if ((c == u'.' || c == u',') && separator < 0) {
                separator = i;
                continue;
            }
            e.m_outcome = Outcome::NotANumber;
            return e;
        }
        if (separator >= 0) {
            if (t.size() == 1) {
                e.m_outcome = Outcome::NotANumber;
                return e;
            }
            readFraction(e, t.left(separator), t.mid(separator + 1), negative, range);
            return e;
        }
        digits = t;
        break;
    }
    case EntryFormat::Hexadecimal:
        base = 16;
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            t = t.mid(2);
        for (const QChar c : t) {
            // Blanks inside are skipped, so grouped digits such as "12 34" read as 0x1234.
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
    // Reached with a sign alone or with "0x" and nothing behind it.
    if (digits.isEmpty()) {
        e.m_outcome = Outcome::NotANumber;
        return e;
    }
    int64_t v = 0;
    // The characters were all digits, so a number too large for int64_t counts as OutOfRange, not
    // NotANumber.
    if (!accumulate(digits, base, v)) {
        e.m_outcome = Outcome::OutOfRange;
        return e;
    }
    // v is never negative before this, so the negation cannot overflow.
    v = negative ? -v : v;
    e.m_outcome = range.contains(v) ? Outcome::Value : Outcome::OutOfRange;
    if (e.m_outcome == Outcome::Value)
        e.m_value = v;
    return e;
}

// The number is given, not parsed from the text; the text only serves the wording of a refusal.
RegisterEntry RegisterEntry::ofValue(const QString& text, int64_t value, EntryRange range, EntryFormat format)
{
    RegisterEntry e;
    e.m_text = text;
    e.m_range = range;
    e.m_format = format;
    e.m_outcome = range.contains(value) ? Outcome::Value : Outcome::OutOfRange;
    if (e.m_outcome == Outcome::Value)
        e.m_value = value;
    return e;
}

QString RegisterEntry::reason(const QString& field, int32_t languageId) const
{
    const QString min = limitText(m_range.min);
    const QString max = limitText(m_range.max);
    switch (m_outcome) {
    case Outcome::NotANumber:
        return notANumberReason(field, m_text, min, max, languageId);
    case Outcome::OutOfRange:
        return outOfRangeReason(field, m_text, min, max, languageId);
    case Outcome::NotWhole:
        return notWholeReason(field, m_text, min, max, m_beyond, languageId);
    case Outcome::Value:
    case Outcome::Empty:
        break;
    }
    return {};
}

QString RegisterEntry::refusal(const QString& field, int32_t languageId) const
{
    // An empty reason stays empty instead of gaining the closing sentence, so an empty result
    // means the outcome is Value or Empty.
    const QString r = reason(field, languageId);
    return r.isEmpty() ? r : refusalText(r, languageId);
}

QString RegisterEntry::emptyRefusal(const QString& field, int32_t languageId) const
{
    // The counterpart of refusal for a field that may not be left empty; other outcomes give an
    // empty text.
    if (m_outcome != Outcome::Empty)
        return {};
    return refusalText(emptyReason(field, limitText(m_range.min), limitText(m_range.max), languageId), languageId);
}

QString keptValueText(const QString& field, const QString& value, int32_t languageId)
{
    return lang::pick(languageId, QStringLiteral("%1: kein Wert eingegeben; es bleibt %2"),
                      QStringLiteral("%1: nothing typed; %2 stays"))
        .arg(field, value);
}

QString notANumberReason(const QString& field, const QString& text, int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist keine Zahl"),
                                           QStringLiteral("\"%1\" is not a number"))
                                    .arg(text.trimmed()));
}

QString notANumberReason(const QString& field, const QString& text, const QString& min, const QString& max,
                         int32_t languageId)
{
    // An empty max stands for a range without an upper end, so only the lower limit is named.
    if (max.isEmpty())
        return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist keine Zahl; erwartet wird eine Zahl ab %2"),
                                               QStringLiteral("\"%1\" is not a number; enter a number of at least %2"))
                                        .arg(text.trimmed(), min));
    // All places are filled by one arg call; with chained calls a "%2" typed by the user would be
    // taken for a place.
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist keine Zahl; erwartet wird eine Zahl zwischen %2 und %3"),
                                           QStringLiteral("\"%1\" is not a number; enter a number between %2 and %3"))
                                    .arg(text.trimmed(), min, max));
}

QString emptyReason(const QString& field, const QString& min, const QString& max, int32_t languageId)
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

QString notWholeReason(const QString& field, const QString& text, const QString& min, const QString& max,
                       bool beyondRange, int32_t languageId)
{
    // With the range 0 to 100, "100.5" gets the first wording and "99.5" the second.
    const QString words =
        beyondRange ? lang::pick(languageId, QStringLiteral("\"%1\" ist keine ganze Zahl und liegt nicht zwischen %2 und %3"),
                                 QStringLiteral("\"%1\" is not a whole number and not between %2 and %3"))
                    : lang::pick(languageId,
                                 QStringLiteral("\"%1\" ist keine ganze Zahl; erwartet wird eine ganze Zahl zwischen %2 und %3"),
                                 QStringLiteral("\"%1\" is not a whole number; enter a whole number between %2 and %3"));
    return captionedText(field, words.arg(text.trimmed(), min, max));
}

QString outOfRangeReason(const QString& field, const QString& text, const QString& min, const QString& max,
                         int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" liegt nicht zwischen %2 und %3"),
                                           QStringLiteral("\"%1\" is not between %2 and %3"))
                                    .arg(text.trimmed(), min, max));
}

QString betweenStepsReason(const QString& field, const QString& text, const QString& low, const QString& high,
                           int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" liegt zwischen zwei Schritten des Feldes: %2 oder %3"),
                                           QStringLiteral("\"%1\" lies between two steps of the field: %2 or %3"))
                                    .arg(text.trimmed(), low, high));
}

QString belowMinimumReason(const QString& field, const QString& text, const QString& min, int32_t languageId)
{
    return captionedText(field, lang::pick(languageId, QStringLiteral("\"%1\" ist kleiner als %2"),
                                           QStringLiteral("\"%1\" is less than %2"))
                                    .arg(text.trimmed(), min));
}

QString orderReason(const QString& firstField, const QString& firstText, const QString& secondField,
                    const QString& secondText, int32_t languageId)
{
    // The second caption stands inside the sentence, where its colon would disturb: "Limit:"
    // becomes "Limit".
    QString second = secondField.trimmed();
    if (second.endsWith(u':'))
        second.chop(1);
    return captionedText(firstField, lang::pick(languageId, QStringLiteral("\"%1\" liegt hinter %2 (\"%3\")"),
                                                QStringLiteral("\"%1\" lies beyond %2 (\"%3\")"))
                                         .arg(firstText.trimmed(), second, secondText.trimmed()));
}

QString captionedText(const QString& caption, const QString& text)
{
    // "Limit" and "Limit:" both give "Limit: text"; without a caption the text stands alone.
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
    // A reason of more than one sentence brings its own full stop.
    const QString r = reason.trimmed();
    // Tested on the trimmed reason, so that a blank behind the full stop does not hide it. The
    // reason must not be empty, or the result would begin with a lone full stop.
    const bool closed = r.endsWith(u'.') || r.endsWith(u'!') || r.endsWith(u'?');
    return r + (closed ? QStringLiteral(" ") : QStringLiteral(". ")) + nothingWrittenText(languageId);
}

} // namespace tvk
