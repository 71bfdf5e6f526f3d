#pragma once
// A whole-number entry field: digits only (and a leading minus when the range allows negative
// numbers). The value is always the text read as a number and held within minValue..maxValue; when
// editing finishes (Return or leaving the field) the text is rewritten to that value, so a number
// out of range is clamped and an empty field shows 0 (or minValue when 0 is outside the range).
// A field whose text becomes a register value or a stored setting keeps its text as typed instead
// (keepTypedText): no keystroke is dropped (a comma, a minus below a minimum of 0, a letter) and
// nothing is rewritten, so that its reader refuses what does not fit rather than take a number the
// user did not type ("12,5" would otherwise become 125, "-1" become 1).
#include <QLineEdit>

class QRegularExpressionValidator;

namespace tvk::forms {

class NumericEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(qint64 value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(qint64 minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(qint64 maxValue READ maxValue WRITE setMaxValue)

public:
    explicit NumericEdit(QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    qint64 minValue() const { return m_min; }
    qint64 maxValue() const { return m_max; }

    // A minimum above the maximum raises the maximum, and the other way round. The text is
    // brought into the new range at once.
    void setMinValue(qint64 min);
    void setMaxValue(qint64 max);
    void setRange(qint64 min, qint64 max);

    // The value of a text: empty (or a lone minus) is the empty value, digits beyond the range of
    // qint64 count as the nearest end, anything else that is no number is the empty value.
    qint64 valueOf(const QString& text) const;
    // 0 when it lies in the range, else minValue.
    qint64 emptyValue() const;

    // From now on the text stays as typed: no character typed is dropped, an emptied field stays
    // empty and a number beyond the limits is not brought to the nearest one when editing ends.
    // value() reads a text that is no number as the empty value. setValue still shows its value.
    void keepTypedText();
    bool keepsTypedText() const { return m_keepTyped; }

public slots:
    // Clamped to the range; the text shows the result.
    void setValue(qint64 value);
    // Rewrites the text to the value (what Return and leaving the field do).
    void commit();

signals:
    void valueChanged(qint64 value);

private:
    void textToValue(const QString& text);
    void updateValidator();

    qint64 m_min = 0;
    qint64 m_max = 2147483647;
    qint64 m_value = 0;
    bool m_keepTyped = false;
    QRegularExpressionValidator* m_validator;
};

} // namespace tvk::forms
