#pragma once
// The diagnostic log of a native server module: a fixed buffer of text lines kept in memory and
// written whole to "<user data>/Report/<module>.log". When the buffer is full, whole lines are
// dropped from the front and one note line at the top counts them.
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

class QWidget;

namespace tvk::native {

class LOG_CReport {
public:
    static constexpr int kBufferSize = 16000;
    static constexpr int kPrintfBuffer = 8192;
    static constexpr int kFormatBuffer = 1024;
    static constexpr int kMinFree = 256;

    LOG_CReport();
    ~LOG_CReport();
    LOG_CReport(const LOG_CReport&) = delete;
    LOG_CReport& operator=(const LOG_CReport&) = delete;

    // One character; LF is stored as CR LF.
    void PutChar(char c);
    // A text, character by character (UTF-8).
    void Put(const QString& text);
    void Put(const char* text);
    // printf-style; a result of 8192 characters or more is cut and marked.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The log file lies in the folder "Report" of the user's data folder (created when missing).
    void SetFileName(const QString& logName);
    // An explicit path (tests).
    void SetPath(const QString& path) { m_path = path; }
    QString path() const { return m_path; }
    // Every folder of the path must exist; on success the file is written. message: what failed.
    bool CheckDirectory(QString& message);
    void Flush();
    bool valid() const { return m_valid; }

    // The text held (without the terminating NUL).
    QByteArray text() const;
    uint32_t discarded() const { return m_discarded; }

    // The modal viewer of the text held (LogDialog), owned by owner; its result.
    int ShowDialog(QWidget* owner) const;

    // The bounded formatter behind Printf and LOG_Format: the text, cut at capacity - 30 with the
    // truncation mark when it does not fit in capacity bytes.
    static QByteArray boundedFormat(int capacity, const char* format, va_list args);

private:
    void Discard();

    std::array<char, kBufferSize> m_buffer{};
    int m_cursor = 0;
    uint32_t m_discarded = 0;
    QString m_path;
    bool m_valid = false;
};

// printf into a module-wide 1024-byte buffer (cut and marked when longer).
QByteArray LOG_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tvk::native
