#pragma once
// The SNVT list "SnvtTypes.xml": the standard network variable types offered in the editor, their
// numbers and sizes (written to the terminal) and their field lines (written to the XIF file).
#include <optional>
#include <vector>
#include <QString>

namespace tvk::lon {

struct SnvtEntry {
    uint8_t number = 0;   // 0: a type identified by its name
    QString name;
    uint8_t length = 0;
};

class SnvtList {
public:
    static constexpr int kMaxEntries = 256;

    // Reads the list; a file that is missing or not well-formed gives an empty list (false).
    bool load(const QString& path);

    const QString& path() const { return m_path; }
    int count() const { return static_cast<int>(m_entries.size()); }
    const std::vector<SnvtEntry>& entries() const { return m_entries; }
    // The entry at a list position, or null for a position the list does not hold.
    const SnvtEntry* at(uint32_t position) const;
    // The list position of the first entry with this SNVT number (never for number 0).
    std::optional<uint32_t> positionOfNumber(int number) const;

    // The XIF type lines of one type, read from the list file anew: "<number> * <count>" (or
    // "0 * <count>" by name) and one line of five numbers per field; empty when the type is
    // missing, has no fields or the file cannot be read.
    QString xifTextByNumber(int number) const;
    QString xifTextByName(const QString& name) const;
    // By number when the entry's number is not 0, else by name.
    QString xifText(const SnvtEntry& entry) const;

    // For tests and offline use.
    void setEntries(std::vector<SnvtEntry> entries, const QString& path = {})
    {
        m_entries = std::move(entries);
        m_path = path;
    }

private:
    QString xifText(bool byNumber, int number, const QString& name) const;

    QString m_path;
    std::vector<SnvtEntry> m_entries;
};

} // namespace tvk::lon
