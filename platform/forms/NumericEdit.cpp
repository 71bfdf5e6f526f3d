/*
 * Keeps a whole number in step with the text of a line edit, the text being the source. A change
 * of the text reaches textToValue, which reads it through valueOf, stores the clamped number and
 * signals only a different one. setValue and commit just set the text; the number follows from
 * that.
 */
#include "platform/forms/NumericEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <limits>

namespace tvk::forms {

namespace {
// Up to 19 digits: every qint64 fits, and longer input is refused as it is typed.
const QRegularExpression kUnsigned(QStringLiteral("\\d{0,19}"));
const QRegularExpression kSigned(QStringLiteral("-?\\d{0,19}"));
const QRegularExpression kInteger(QStringLiteral("^\\s*(-?)\\d+\\s*$"));
} // namespace

NumericEdit::NumericEdit(QWidget* parent)
    : QLineEdit(parent), m_validator(new QRegularExpressionValidator(kUnsigned, this))
{
    setValidator(m_validator);
    // Set before the connections, so the text matches the initial value 0 without a handler
    // running.
    setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &NumericEdit::textToValue);
    connect(this, &QLineEdit::editingFinished, this, &NumericEdit::commit);
}

void NumericEdit::setMinValue(qint64 min)
{
    setRange(min, std::max(min, m_max));
}

void NumericEdit::setMaxValue(qint64 max)
{
    setRange(std::min(max, m_min), max);
}

void NumericEdit::setRange(qint64 min, qint64 max)
{
    // Both limits must stand before the text is read again, and std::clamp needs them in order.
    m_min = min;
    m_max = std::max(min, max);
    updateValidator();
    textToValue(text());
    if (!m_keepTyped)
        commit();
}

qint64 NumericEdit::emptyValue() const
{
    return (m_min <= 0 && 0 <= m_max) ? 0 : m_min;
}

qint64 NumericEdit::valueOf(const QString& text) const
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (ok)
        return std::clamp(number, m_min, m_max);
    // 99999999999999999999 fails the conversion but matches here and gives the maximum; with a
    // minus, the minimum.
    const QRegularExpressionMatch digits = kInteger.match(text);
    if (digits.hasMatch()) // too many digits for qint64
        return digits.capturedLength(1) > 0 ? m_min : m_max;
    return emptyValue();
}

void NumericEdit::keepTypedText()
{
    m_keepTyped = true;
    // The validator stays a child of the field, so updateValidator can still use it.
    setValidator(nullptr);
    disconnect(this, &QLineEdit::editingFinished, this, &NumericEdit::commit);
}

void NumericEdit::setValue(qint64 value)
{
    setText(QString::number(std::clamp(value, m_min, m_max)));
}

void NumericEdit::commit()
{
    const QString normal = QString::number(m_value);
    // "007" becomes "7", which reads back as the same value, so valueChanged stays silent.
    if (text() != normal)
        setText(normal);
}

void NumericEdit::textToValue(const QString& text)
{
    const qint64 v = valueOf(text);
    if (v != m_value) {
        m_value = v;
        emit valueChanged(m_value);
    }
}

void NumericEdit::updateValidator()
{
    m_validator->setRegularExpression(m_min < 0 ? kSigned : kUnsigned);
}

} // namespace tvk::forms
