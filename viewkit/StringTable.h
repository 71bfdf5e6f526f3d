#pragma once
// A library's English string table: texts by number. A text is one line and keeps its "&" and
// trailing blanks ("Result: "). Each library keeps its own table, filled in code or loaded from a
// text file (a Qt resource path works as well) with one entry per line:
//   <id><TAB><text>
// Empty lines and lines beginning with "#" are skipped.
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <QString>

namespace tvk {

class StringTable {
public:
    StringTable() = default;
    StringTable(std::initializer_list<std::pair<int, QString>> entries);

    // Adds the entries of a file. False when the file cannot be read or holds lines that are no
    // entry (error names the first); the good lines are kept either way.
    bool loadFile(const QString& path, QString* error = nullptr);
    // The same for a text in the file's format.
    bool loadText(const QString& text, QString* error = nullptr);

    void insert(int id, const QString& text) { m_texts[id] = text; }
    bool contains(int id) const { return m_texts.count(id) != 0; }
    // The text of an id; nothing when the table lacks it.
    std::optional<QString> text(int id) const;
    int size() const { return static_cast<int>(m_texts.size()); }

private:
    std::map<int, QString> m_texts;
};

} // namespace tvk
