#pragma once
// What the entry controls of a view's frame show, and what the user changed in them since: the text
// of each line edit, the tick of each check box and option button, the entry of each list.
//
// A register view takes a snapshot after it showed what it read. When its page is read again before
// anything was written (an Apply refused because the page was not read whole, or a write that did
// not go through), what the user typed, ticked or picked since is laid over what was read, so that
// the re-read drops nothing typed; the next Apply writes it.
//
// A frame whose registers were not read shows no value as if read: its fields and lists are blank,
// its boxes and options clear, and the whole frame is grey until a read answers.
#include <vector>
#include <QPointer>
#include <QVariant>

class QWidget;

namespace tvk {

class EntrySnapshot {
public:
    EntrySnapshot() = default;
    // The entries below root as they stand.
    static EntrySnapshot of(QWidget* root);
    // The entries of this snapshot that differ from before (an option button only where it became
    // ticked).
    EntrySnapshot changedSince(const EntrySnapshot& before) const;
    bool empty() const { return m_entries.empty(); }
    // Shows these entries again, over what the controls show now.
    void showAgain() const;

private:
    struct Entry {
        QPointer<QWidget> control;
        QVariant value;
    };
    std::vector<Entry> m_entries;
};

// Blanks the entries below frame (fields and lists empty, boxes and options clear) and greys it.
void showNotRead(QWidget* frame);
// Takes the grey off again (the view then shows what was read).
void showRead(QWidget* frame);

} // namespace tvk
