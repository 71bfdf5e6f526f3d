#pragma once
// Replacing a file whole or not at all. The new content goes into a temporary file beside the
// target; only when every write, the flush and (when durable) the sync to the disk succeeded does it
// take the target's place. On any failure the old file stays byte for byte, the temporary file is
// removed, and errorString() holds the system's text for the failure ("No space left on device").
//
// Every program that writes a file the user chose or a file of its own that it replaces writes it
// through here. Logs that are appended to line by line are not replaced and do not.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tvk::files {

// Durable waits until the new file is on the disk before it replaces the old one; Cache only
// replaces it whole (a file that a later run can build anew: after a power cut it may be lost,
// never half written).
enum class Durability { Durable, Cache };

class WholeFile {
public:
    explicit WholeFile(const QString& path, Durability durability = Durability::Durable);
    ~WholeFile();   // a file not committed is dropped
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file beside the target. False when it cannot be created.
    bool open();
    // Appends bytes; false when they were not all written. After a failure every later call fails
    // too and commit() keeps the old file.
    bool write(QByteArrayView bytes);
    // Puts the new file in the target's place; false (the old file kept) after any failure.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();

    // A writer of many files into one folder clears the folder's stale temporary files once
    // (removeStaleTemporaries) and then turns the clearing of each file off: each would list the
    // whole folder again. With syncFolder off a durable file waits for its own content only, and the
    // writer syncs the folder once after the last (syncFolder below).
    void setClearStale(bool clear) { m_clearStale = clear; }
    void setSyncFolder(bool sync) { m_syncFolder = sync; }

    QString path() const { return m_path; }
    // The system's text of the first failure, empty while there was none.
    QString errorString() const { return m_error; }

private:
    bool fail(int error);
    void removeTemporary();

    QString m_path;
    QString m_target;      // the file that is replaced (a symbolic link's target)
    QByteArray m_temporary;
    Durability m_durability;
    int m_fd = -1;
    bool m_clearStale = true;
    bool m_syncFolder = true;
    bool m_failed = false;
    QString m_error;
};

// Removes the temporary files of earlier writes into folder that never ended (their process is
// gone, or of the older form and left more than an hour ago), whatever file they were to replace:
// one listing of the folder. Others' files and those being written stay. How many were removed.
int removeStaleTemporaries(const QString& folder);
// Syncs the folder's entries to the disk (the names of files replaced in it). False when it cannot.
bool syncFolder(const QString& folder);

// Writes bytes as the whole new content of path (see WholeFile). False with the system's text in
// error when the file was not replaced.
bool writeWholeFile(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                    Durability durability = Durability::Durable);

} // namespace tvk::files
