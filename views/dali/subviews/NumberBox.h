#pragma once
// How the number boxes of the DALI pages take what the user types. A box takes a whole number
// within its range and nothing else: an emptied box is no entry (nothing is stored, sent or
// previewed), and any other text (a number beyond the range, a fraction, no number at all) is
// refused and the box shows the last number it took again. Nothing is ever cut to the range or
// turned into 0.
#include <optional>
#include <QString>

#include "viewkit/RegisterEntry.h"

class QLineEdit;

namespace tvk::dali {

class NumberBox {
public:
    enum class Entry { Taken, Empty, Refused };

    // Binds a box with its range; the box's text is its first value when it is a number of the range.
    NumberBox(QLineEdit* box, int min, int max);

    // A new range (a page whose box edits values of several ranges).
    void setRange(int min, int max);
    int min() const { return static_cast<int>(m_range.min); }
    int max() const { return static_cast<int>(m_range.max); }

    // Reads the box after its text changed. A number taken is written back as plain decimal text
    // ("007" shows 7); a refused text is replaced by the last number taken (empty before the first
    // one). Either rewrite puts the caret at the end and does not run the box's change handling again.
    Entry read();
    // The last number the box took; nothing before the first one.
    std::optional<int> value() const { return m_value; }

    // Shows a value the page sets (a row loaded) as taken, or an empty box for a value that is not
    // known; the box's change handling does not run.
    void show(std::optional<int> value);

    // Whether a button may use the box's value: true when the box holds a number it took. Else
    // the user is told which box needs a number and its range (field: the box's caption), and
    // nothing is to be sent or stored.
    bool readyToUse(const QString& field) const;

private:
    void rewrite(const QString& text) const;

    QLineEdit* m_box;
    EntryRange m_range;
    std::optional<int> m_value;
};

} // namespace tvk::dali
