#include "views/dali/subviews/NumberBox.h"

#include <cmath>
#include <QLineEdit>
#include <QLocale>

namespace tvk::dali {

std::optional<double> numericValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> wholeNumberIn(double value, int lo, int hi)
{
    const double rounded = std::nearbyint(value);   // the default rounding: a half to the even neighbour
    if (rounded < lo || rounded > hi)
        return std::nullopt;
    return static_cast<int>(rounded);
}

bool writeBack(QLineEdit* box, const QString& text, int caret)
{
    const bool changed = box->text() != text;
    if (changed)
        box->setText(text);
    box->deselect();
    box->setCursorPosition(std::min<int>(caret, static_cast<int>(box->text().size())));
    return changed;
}

} // namespace tvk::dali
