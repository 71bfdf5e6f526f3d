#pragma once
// How the number boxes of the DALI pages take what the user types. A box takes a whole number
// within its range and nothing else, and it keeps its text as typed: nothing is cut to a length,
// dropped or put back while the user types. An emptied box is no entry (nothing is stored, sent
// or previewed); any other text (a number beyond the range, a fraction, no number at all) is
// refused: the box keeps it, the page keeps the last number the box took, and the user is told
// why (the box's caption, the text and the range) when the entry is taken: on Return, on leaving
// the box for another control of its page, and by the button that sends or stores it, which then
// sends and stores nothing. Leaving the page (the tree, another window, the view closing by any way)
// takes nothing: the text stays in the box, goes to no device and is told by no box.
//
// What the user types goes to a device only when the entry is taken (Return, leaving the box):
// a page that sends the box's value gives it to setOnTaken, never to the text's change. The
// companions of a box (its slider, the labels that show its number another way) follow each number
// the box takes as the text changes; while the text is no number the box takes, the labels are
// blank and the slider is disabled, so that nothing shows a number the box did not take.
#include <functional>
#include <optional>
#include <vector>
#include <QLabel>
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

    // The entry is taken as the user ends it (Return, or leaving the box for another control of its
    // page): a refused text is told,
    // once for the same text; a number typed since the last entry goes to the taken handler.
    void finish();
    // What a number typed and taken is for (sent to the device); not called for values the page
    // shows itself.
    void setOnTaken(std::function<void(int)> taken) { m_onTaken = std::move(taken); }

    // What the page shows once a refused text has been told (Return, leaving the box, a button): its
    // companions show what the device holds, or that it is not known, never the last number typed.
    void setOnRefused(std::function<void()> refused) { m_onRefused = std::move(refused); }

    // The slider and labels that show the box's number another way (either may be null).
    void setCompanions(QWidget* slider, std::vector<QLabel*> labels);

    // Why the box's text is not taken (the caption, the text and the range; for an empty box that a
    // number is needed), without the closing sentence; empty when it holds a number it takes.
    QString notTakenReason() const;
    // Whether a button may use the values of these boxes: true when each holds a number it takes.
    // Else one message names every box that does not (several a line each) and says that nothing
    // was written, and nothing is to be sent.
    static bool readyToUse(QWidget* parent, const std::vector<const NumberBox*>& boxes);

private:
    void rewrite(const QString& text) const;
    RegisterEntry entry() const;
    // The companions show a number the box takes, or nothing.
    void companionsShow(bool number) const;

    QLineEdit* m_box;
    EntryRange m_range;
    std::optional<int> m_value;
    std::function<QString()> m_caption;
    QString m_told;             // the refused text last told on finish()
    QPointer<QObject> m_watch;  // ends the entry on Return and on leaving the box
    std::function<void(int)> m_onTaken;
    std::function<void()> m_onRefused;
    bool m_edited = false;      // typed since the last entry taken
    QPointer<QWidget> m_slider;
    std::vector<QPointer<QLabel>> m_labels;
};

} // namespace tvk::dali
