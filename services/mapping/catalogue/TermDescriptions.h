#pragma once
// The terminal description catalogue: every terminal type of the family with its name, group,
// channel count and, per fieldbus, one channel's widths and variables. Read from an XML file whose
// format the offline editor shares; written back by the catalogue editor.
#include <memory>
#include <unordered_map>
#include <vector>
#include <QString>

#include "services/mapping/catalogue/TermDesc.h"

namespace tvk::mapping {

class TermDescriptions {
public:
    TermDescriptions() = default;
    TermDescriptions(const TermDescriptions&) = delete;
    TermDescriptions& operator=(const TermDescriptions&) = delete;

    // Reads an XML catalogue file and appends its descriptions. A file that cannot be read, is not
    // well-formed or holds a value that is not a number adds nothing: the result is false and
    // lastError() says what and where. A terminal without group or names is skipped.
    bool loadXml(const QString& path);
    // The same from a text (sourceName names it in errors).
    bool loadXmlText(const QString& text, const QString& sourceName = QStringLiteral("catalogue"));
    // Writes the catalogue as an XML file; false with lastError() when it cannot be written.
    bool saveXml(const QString& path) const;
    QString toXmlText() const;
    QString lastError() const { return m_lastError; }

    const std::vector<std::unique_ptr<TermDesc>>& terminals() const { return m_terminals; }
    size_t size() const { return m_terminals.size(); }
    // The description of a type word (exact match, sub-type included); the later one of two with
    // the same type word.
    TermDesc* findByTypeWord(uint32_t typeWord) const;
    // Appends a description and enters it under its type word.
    TermDesc* add(std::unique_ptr<TermDesc> desc);
    // Takes a description out and destroys it; the type word then finds an earlier description of
    // the same word, if any. False when it is not in the catalogue.
    bool remove(const TermDesc* desc);
    void clear();
    // Inserts at a list position (clamped) and enters the type word.
    TermDesc* insert(size_t index, std::unique_ptr<TermDesc> desc);
    // Takes a description out of the list, leaving the type-word map as it is; none when absent.
    std::unique_ptr<TermDesc> take(const TermDesc* desc);
    // Moves a description's map entry from an old type word to its current one.
    void rekey(uint32_t oldTypeWord, TermDesc* desc);

private:
    bool loadDocument(class LoadContext& context);

    std::vector<std::unique_ptr<TermDesc>> m_terminals;
    std::unordered_map<uint32_t, TermDesc*> m_byTypeWord;
    mutable QString m_lastError;
};

} // namespace tvk::mapping
