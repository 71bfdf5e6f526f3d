#pragma once
// How the number boxes of the DALI pages take what the user types. A box takes a whole number
// within its range and nothing else, and it keeps its text as typed: nothing is cut to a length,
// dropped or put back while the user types. An emptied box is no entry (nothing is stored, sent
// or previewed); any other text (a number beyond the range, a fraction, no number at all) is
// refused: the box keeps it, the page keeps the last number the box took, and the user is told
// why (the box's caption, the text and the range) when the entry is taken: on Return, on leaving
// the box, and by the button that sends or stores it, which then sends and stores nothing.
#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>

#include "viewkit/RegisterEntry.h"

class QLineEdit;

namespace tvk::dali {

class NumberBox {
public:
    enum class Entry { Taken, Empty, Refused };

    // Binds a box with its range; the box's text is its first value when it is a number of the range.
    NumberBox(QLineEdit* box, int min, int max);
    ~NumberBox();
    NumberBox(const NumberBox&) = delete;
    NumberBox& operator=(const NumberBox&) = delete;

    // A new range (a page whose box edits values of several ranges).
    void setRange(int min, int max);
    int min() const { return static_cast<int>(m_range.min); }
    int max() const { return static_cast<int>(m_range.max); }
    // The caption that names the box in a refusal (asked when it is needed: it follows the
    // language and, on a page that edits several values, the value shown).
    void setCaption(std::function<QString()> caption) { m_caption = std::move(caption); }

    // Reads the box after its text changed. A number taken is written back as plain decimal text
    // ("007" shows 7, the same number), caret at the end, without running the box's change handling
    // again; any other text stays as typed.
    Entry read();
    // The last number the box took; nothing before the first one.
    std::optional<int> value() const { return m_value; }

    // Shows a value the page sets (a row loaded) as taken, or an empty box for a value that is not
    // known; the box's change handling does not run.
    void show(std::optional<int> value);

    // Whether a button may use the box's value: true when the box holds a number it takes. Else
    // the user is told why (the box's caption, the text and the range; for an empty box that a
    // number is needed), and nothing is to be sent or stored.
    bool readyToUse() const;
    bool readyToUse(const QString& field) const;

    // The entry is taken as the user ends it (Return, or leaving the box): a refused text is told,
    // once for the same text.
    void finish();

private:
    void rewrite(const QString& text) const;
    RegisterEntry entry() const;

    QLineEdit* m_box;
    EntryRange m_range;
    std::optional<int> m_value;
    std::function<QString()> m_caption;
    QString m_told;             // the refused text last told on finish()
    QPointer<QObject> m_watch;  // ends the entry on Return and on leaving the box
};

} // namespace tvk::dali
