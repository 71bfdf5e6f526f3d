#pragma once
// The entries a page refused since its last Apply, by field. A refused entry brings the field's
// previous value back when it is left; the next Apply tells each of them (the field, the text, the
// range) and writes nothing, so that no register is written around an entry the user did not see
// taken. An entry taken later in the same field forgets its refusal.
#include <cstdint>
#include <utility>
#include <vector>
#include <QString>

class QWidget;

namespace tvk::termhw {

class RefusedEntries {
public:
    // Why the field's entry was refused (a field refused again keeps its place in the message).
    void refuse(const QString& field, const QString& why);
    void take(const QString& field);
    void clear() { m_refused.clear(); }
    bool empty() const { return m_refused.empty(); }

    // The message: a first line where the page has one, each reason on its line, then "Es wurde
    // nichts geschrieben." (English: "Nothing was written.").
    QString message(int32_t languageId, const QString& firstLine = {}) const;
    // Shows the message and forgets the refusals; false, and nothing shown, when there are none.
    bool tell(QWidget* page, int32_t languageId, const QString& firstLine = {});

private:
    std::vector<std::pair<QString, QString>> m_refused;
};

} // namespace tvk::termhw
