#pragma once
// A serial line (a tty device or a pseudo-terminal) in raw mode, 8 data bits, even parity, one stop
// bit, opened exclusively. All waits are bounded by the caller's time-out; nothing blocks without one.
#include <cstdint>
#include <QByteArray>
#include <QString>
#include "interfaces/Discard.h"

namespace tvk::devcom {

class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // False when the path does not open, is no terminal, is held by another user or refuses the
    // line settings; error then says why.
    TVK_NODISCARD bool open(const QString& path, int baud, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // Whether the last open failed because another opener holds the line (another copy of the
    // program, or a program that opened it exclusively).
    bool heldElsewhere() const { return m_heldElsewhere; }

    // Writes every byte; false when the line is gone or does not take the bytes within the time-out.
    TVK_NODISCARD bool writeAll(const uint8_t* data, size_t size, int timeoutMs);

    enum class ReadStatus { Data, Timeout, Closed };
    // Waits up to timeoutMs for bytes and appends those that arrived, at most maxBytes.
    TVK_NODISCARD ReadStatus readSome(QByteArray& out, int timeoutMs, int maxBytes = 1024);
    // Drops the bytes that are waiting to be read.
    void discardInput();

private:
    bool heldByAnother(QString* error);

    int m_fd = -1;
    bool m_heldElsewhere = false;
};

} // namespace tvk::devcom
