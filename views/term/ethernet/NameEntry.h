#pragma once
// The name field of the Ethernet views. The device keeps the name in registers of two one-byte
// characters each, as many characters as the registers hold beside the closing 0. The field keeps
// whatever is typed or pasted, however long: Apply reads it (TypedName) and refuses a name the
// registers cannot hold with its length and that limit, so that what is written is what the field
// shows and nothing is cut. A name read from the device shows whole, also when it is longer than
// that: Apply writes the name registers anew only when the user changed the name, and a longer
// name read stays as the device has it.
#include <QString>

class QLineEdit;

namespace tvk::term::ethernet {

class NameEntry {
public:
    explicit NameEntry(int maxChars) : m_maxChars(maxChars) {}

    int maxChars() const { return m_maxChars; }
    // Binds the field.
    void attach(QLineEdit* field);
    // Shows a name read from the registers, or a text that stands in its place ("Communication
    // failed"), whole.
    void show(const QString& text);
    // True when the field holds something else than what show() put there.
    bool changed() const;
    QString text() const;

private:
    int m_maxChars;
    QLineEdit* m_field = nullptr;
    QString m_shown;
};

} // namespace tvk::term::ethernet
