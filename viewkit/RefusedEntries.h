#pragma once
// The entries of a page or view that were refused and still stand in their fields, by field (one
// piece of code for every view that names all its refused entries at once). A refused
// entry stays in its field as typed: its reason (the field, the text, the range) is said at once in
// the page's state line, and every Apply while it stands reads the field again, names it and writes
// nothing, so that no register is written around an entry the user did not see taken. The refusal
// ends when an entry of the field is taken, when the field is emptied (it shows its value again) or
// spun, and when the page shows its registers anew.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include <QString>
#include <QStringList>

class QWidget;

namespace tvk {

class RefusedEntries {
public:
    // Why the field's entry was refused (a field refused again keeps its place in the message).
    void refuse(const QString& field, const QString& why);
    void take(const QString& field);
    void clear() { m_refused.clear(); }
    bool empty() const { return m_refused.empty(); }
    bool has(const QString& field) const;
    // The fields whose refusal stands, in the order they were refused.
    QStringList fields() const;
    // The reasons that stand, in the same order.
    QStringList reasons() const;

    // The state line: each reason, "; " between them, and "Es wurde nichts geschrieben." (English:
    // "Nothing was written."); empty when no refusal stands.
    QString line(int32_t languageId) const;
    // The message: a first line where the page has one, each reason on its line, then "Es wurde
    // nichts geschrieben." (English: "Nothing was written.").
    QString message(int32_t languageId, const QString& firstLine = {}) const;
    // For a view that tells a single refusal as one sentence: the reason and "Es wurde nichts
    // geschrieben." (refusalText) for one, message() for several; empty when none stands.
    QString text(int32_t languageId) const;
    // Shows the message in a box titled with what it is about (the page's own caption: its terminal,
    // position and channel, in the interface's language); false, and nothing shown, when no refusal
    // stands. The refusals stand on.
    bool tell(QWidget* page, int32_t languageId, const QString& title, const QString& firstLine = {}) const;

private:
    std::vector<std::pair<QString, QString>> m_refused;
};

// The fields refused during one Apply of a view that names them all at once: while the view's
// ViewToData runs (between begin and end) a refused field is kept, and end tells them all in one
// message; a field refused outside an Apply is told at once. The first refused field gets the focus.
class ApplyRefusals {
public:
    using Tell = std::function<void(const QString& text)>;
    void refuse(QWidget* field, const QString& name, const QString& reason, int32_t languageId, const Tell& tell);
    void begin();
    // Whether ViewToData's entries were all taken (taken, and no field refused); otherwise every
    // refused field is told and the refusals end.
    bool end(bool taken, int32_t languageId, const Tell& tell);
    bool any() const { return !m_entries.empty(); }

private:
    RefusedEntries m_entries;
    bool m_collecting = false;
};

} // namespace tvk
