/*
 * Turns typed text into register values and back for one edit field. A typed text passes through
 * enter, which checks it, scales it with entryValue and hands the rounded result to setSpin; that
 * sets spin and cell together. A device value comes in through load, which fills the cell first
 * and derives the spin from it. When enter refuses a text it leaves details behind that reason
 * puts into the message, so reason belongs directly after the enter it explains.
 */
#include "views/termhw/pagebase/EditPattern.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/forms/DecimalSeparator.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"

namespace tvk::termhw {

int64_t roundHalfEven(double value)
{
    return static_cast<int64_t>(std::nearbyint(value));   // the default rounding mode: to even
}

std::optional<double> plainNumber(const QString& text, const QLocale& locale, int32_t languageId)
{
    if (languageId != 0)
        return forms::interfaceNumber(text, languageId);
    const QString t = text.trimmed();
    // QLocale would read "1e3" as 1000, so exponents are turned away before the conversion.
    if (t.isEmpty() || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    QLocale l = locale;
    // Otherwise a German locale would take "1.234" as 1234.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

EditField::EditField(const FieldSpec& spec)
    : m_spec(spec), m_spin(spec.initial), m_cell(spinToCell(spec.scale, spec.initial))
{
}

// Spin and cell are not adjusted: a value already held may lie outside the new limits until the
// next setSpin or load.
void EditField::setLimits(int min, int max)
{
    m_spec.min = min;
    m_spec.max = max;
}

void EditField::load(int32_t registerValue)
{
    m_cell = fromRegister(static_cast<uint16_t>(registerValue & 0xFFFF), m_spec.isSigned);
    // With storage 10 a register value of 1234 gives spin 123, but the cell stays 1234 and word()
    // sends that. If the spin would fall outside the limits it keeps its earlier value, so spin
    // and cell can then disagree.
    const int64_t s = spinOfCell(m_spec.scale, m_cell);
    if (s >= m_spec.min && s <= m_spec.max)
        m_spin = static_cast<int>(s);
}

bool EditField::setSpin(int value)
{
    if (value < m_spec.min || value > m_spec.max)
        return false;
    m_spin = value;
    // The exact value from load is given up here: with storage 10, setSpin(123) replaces a cell of
    // 1234 by 1230.
    m_cell = spinToCell(m_spec.scale, value);
    return true;
}

namespace {

// The decimals of the limits as typed, when the field shows the unit the user types in: those it
// shows, or more where the field takes a typed number at a finer step (thousandths of a volt in a
// field that shows hundredths take 65.535, not 65.54). -1, the limits exactly, when it shows another
// unit.
int typedDecimals(const FieldScale& scale)
{
    // A typed number runs through entry, storage and display in turn; a product of 1 means it is
    // shown again in the unit it was typed in.
    if (std::fabs(scale.display * scale.storage * scale.entry - 1.0) > 1e-9)
        return -1;
    const int shown = std::max(0, scale.decimals);
    // Looks for the first count of decimals at which each spin step can be written exactly. With
    // entry 1000 and two decimals shown, k = 2 gives 0.1 and fails, k = 3 gives 1, so 3 is
    // returned. A scale such as entry 3 never fits and falls back to the decimals shown.
    for (int k = shown; k <= 6; ++k) {
        const double steps = std::pow(10.0, k) / scale.entry;   // typed steps per unit at k decimals
        if (std::fabs(steps - std::round(steps)) < 1e-9)
            return k;
    }
    return shown;
}

} // namespace

double atDecimals(double value, int decimals);

namespace {

// A spin limit in the unit the user types, at the decimals: the nearest such number where typing it
// gives that limit or one inside, else the next one towards the inside, so that the limit a message
// names is itself taken.
double typedLimit(const FieldScale& scale, int limit, int decimals, bool isMax)
{
    const double exact = limit / scale.entry;
    if (decimals < 0 || !std::isfinite(exact))
        return exact;
    const double step = std::pow(10.0, -decimals);
    double v = atDecimals(exact, decimals);
    // With entry 3, no decimals and a maximum of 5, the exact 1.67 rounds to 2, which is spin 6
    // and too high, so the limit becomes 1. As a minimum the 2 stands, since spin 6 lies inside.
    const int64_t spin = roundHalfEven(v * scale.entry);
    if (isMax ? spin > limit : spin < limit)
        v = atDecimals(isMax ? v - step : v + step, decimals);
    return v;
}

} // namespace

double atDecimals(double value, int decimals)
{
    if (decimals < 0 || !std::isfinite(value))
        return value;
    const double factor = std::pow(10.0, decimals);
    return static_cast<double>(roundHalfEven(value * factor)) / factor;
}

double EditField::typedMin() const
{
    return typedLimit(m_spec.scale, m_spec.min, typedDecimals(m_spec.scale), false);
}

double EditField::typedMax() const
{
    return typedLimit(m_spec.scale, m_spec.max, typedDecimals(m_spec.scale), true);
}

QString EditField::limitText(double typedLimit, const QLocale& locale) const
{
    QLocale l = locale;
    // plainNumber refuses group separators when it reads by locale, so a limit shown with them
    // could not be typed back.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const int decimals = typedDecimals(m_spec.scale);
    return l.toString(typedLimit, 'f', decimals < 0 ? QLocale::FloatingPointShortest : decimals);
}

QString EditField::reason(Entry result, const QString& field, const QString& text, int32_t languageId,
                          const QLocale& locale) const
{
    const QString min = limitText(typedMin(), locale);
    const QString max = limitText(typedMax(), locale);
    switch (result) {
    case Entry::NotANumber:
        return notANumberReason(field, text, min, max, languageId);
    case Entry::OutOfLimits:
        return outOfRangeReason(field, text, min, max, languageId);
    case Entry::NotWhole:
        return notWholeReason(field, text, min, max, m_beyond, languageId);
    case Entry::BetweenSteps: {
        const QString low = limitText(m_lowStep, locale) + m_spec.scale.unit;
        const QString high = limitText(m_highStep, locale) + m_spec.scale.unit;
        return captionedText(field, lang::pick(languageId,
                                               QStringLiteral("\"%1\" liegt zwischen zwei Schritten des Feldes: %2 oder %3"),
                                               QStringLiteral("\"%1\" lies between two steps of the field: %2 or %3"))
                                        .arg(text.trimmed(), low, high));
    }
    case Entry::Taken:
    case Entry::Unchanged:
        break;
    }
    return {};
}

bool EditField::wholeUnits() const
{
    const FieldScale& s = m_spec.scale;
    return s.storage == 1 && s.display == 1 && s.entry == 1 && s.entryQuantum == 0 && !s.zeroBecomesOne;
}

EditField::Entry EditField::enter(const QString& text, const QLocale& locale, int32_t languageId)
{
    // Must come before the parsing: the shown text may carry a unit that plainNumber refuses, or
    // be a rounded form of the cell, which has to stay exact when nothing was edited.
    if (text == this->text(locale))
        return Entry::Unchanged;
    std::optional<double> typed = plainNumber(text, locale, languageId);
    if (!typed)
        return Entry::NotANumber;
    // Done before the limit check, so that 0 passes a minimum of 1. Typed numbers from 0 to below
    // 1 are affected; entryValue repeats the rule because it parses the text again.
    if (m_spec.scale.zeroBecomesOne && std::floor(*typed) == 0)
        typed = 1;
    const bool outside = *typed < typedMin() || *typed > typedMax();
    if (wholeUnits() && *typed != std::floor(*typed)) {
        m_beyond = outside;
        return Entry::NotWhole;
    }
    if (outside)
        return Entry::OutOfLimits;
    const auto v = entryValue(m_spec.scale, text, locale, languageId);
    if (!v)
        return Entry::NotANumber;
    const int64_t s = roundHalfEven(*v);
    // Still needed after the first limit check, because the lowering to a multiple can leave the
    // range: with minimum 3 and quantum 5, a typed 4 becomes 0.
    if (s < m_spec.min || s > m_spec.max)
        return Entry::OutOfLimits;
    // More digits than the field keeps (8,55 in a field of tenths): refused naming the two numbers
    // beside it, not rounded without a word. A field's own rules (the lowering to a multiple, the 0
    // taken as 1) stand.
    const FieldScale& scale = m_spec.scale;
    const int decimals = typedDecimals(scale);
    if (decimals >= 0 && scale.entryQuantum == 0 && !scale.zeroBecomesOne) {
        const double factor = std::pow(10.0, decimals);
        const double steps = *typed * factor;
        // The tolerance absorbs binary rounding: 0.07 * 100 comes out slightly above 7 and must
        // still count as a step.
        if (std::fabs(steps - std::round(steps)) > 1e-6) {
            m_lowStep = std::floor(steps) / factor;
            m_highStep = std::ceil(steps) / factor;
            return Entry::BetweenSteps;
        }
    }
    setSpin(static_cast<int>(s));
    return Entry::Taken;
}

QString EditField::text(const QLocale& locale) const
{
    return displayText(m_spec.scale, m_cell, locale);
}

QString EditField::displayText(const FieldScale& scale, int32_t cell, const QLocale& locale)
{
    QString number;
    if (scale.decimals < 0 && scale.display == 1)
        number = QString::number(cell);
    else
    {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        number = l.toString(cell * scale.display, 'f', std::max(0, scale.decimals));
    }
    return number + scale.unit;
}

// Does not look at the spin's limits, so the caller has to check the result.
std::optional<int64_t> EditField::entryToSpin(const FieldScale& scale, const QString& text, const QLocale& locale)
{
    const auto v = entryValue(scale, text, locale);
    if (!v)
        return std::nullopt;
    return roundHalfEven(*v);
}

std::optional<double> EditField::entryValue(const FieldScale& scale, const QString& text, const QLocale& locale,
                                            int32_t languageId)
{
    auto n = plainNumber(text, locale, languageId);
    if (!n)
        return std::nullopt;
    double v = *n;
    if (scale.zeroBecomesOne && std::floor(v) == 0)
        v = 1;
    if (scale.entryQuantum > 0) {
        // Keeps the conversion to int64_t in roundHalfEven within range; the 32-bit test below
        // would come too late for that.
        if (std::fabs(v) > 1e15)
            return std::nullopt;
        // The remainder is taken from the rounded number, so a fraction survives: 12.4 becomes
        // 10.4. It has the sign of the number, so -12 becomes -10.
        v -= static_cast<double>(roundHalfEven(v) % scale.entryQuantum);
    }
    const double scaled = v * scale.entry;
    // Written as a negation so that NaN is refused too.
    if (!(std::fabs(scaled) < 2147483647.0))
        return std::nullopt;
    return scaled;
}

int32_t EditField::spinToCell(const FieldScale& scale, int spin)
{
    return static_cast<int32_t>(roundHalfEven(spin * scale.storage));
}

// Not a strict inverse of spinToCell: with storage 0.5, spin 3 gives cell 2, and cell 2 gives spin
// 4. The storage factor must not be 0.
int64_t EditField::spinOfCell(const FieldScale& scale, int32_t cell)
{
    return roundHalfEven(cell / scale.storage);
}

} // namespace tvk::termhw
