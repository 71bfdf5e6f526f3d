#pragma once
// The version record of a deliverable. Every deliverable (the program and each component library)
// carries one record, compiled in from the build's version: its name, its file version of four
// unsigned 16-bit parts and a short description. The record lies in the file as plain bytes, so
// that its version can be read from the file without loading it, the way a version resource is read.
//
// Layout of a record in the file: the start mark (kRecordStartMark), then the fields separated by
// the unit separator 0x1F: name, file version "major.minor.build.revision", description; then the
// end mark 0x03. The build writes the record through TVK_VERSION_RECORD (cmake: tvk_version_record).
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

namespace tvk::version {

struct ComponentVersion {
    QString name;             // the deliverable's name ("Tarvik", "HvGfxSvr", ...)
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    QString description;

    // "major.minor.build.revision", each part in decimal without leading zeros.
    QString fileVersion() const;
    bool operator==(const ComponentVersion&) const = default;
};

// The record as it lies in a file (start mark, fields, end mark).
QByteArray encodeRecord(const ComponentVersion& version);
// The first well-formed record in the bytes; nullopt when there is none.
std::optional<ComponentVersion> findRecord(const QByteArray& bytes);
// The first well-formed record of that name (any name when empty).
std::optional<ComponentVersion> findRecord(const QByteArray& bytes, const QString& name);
// The record of a file: nullopt when the file cannot be read or carries no record.
std::optional<ComponentVersion> readFileVersion(const QString& path);
// The file's record of that name: a file may carry the records of several deliverables built
// into it.
std::optional<ComponentVersion> readFileVersion(const QString& path, const QString& name);

// The file of the platform library that is loaded in this process, which carries the records of
// the channel libraries built into it; empty when it cannot be told.
QString platformLibraryPath();
// The file of the loaded library (or the program) that holds address; empty when it cannot be told.
QString fileHolding(const void* address);

} // namespace tvk::version

// The start mark, written as the macro spells it. Code that searches for records builds the mark
// at run time, so that no reader carries it as a literal and is taken for a record itself.
#define TVK_VERSION_RECORD_MARK "\x01" "TVK-VERSION-RECORD" "\x02"

// Compiles a deliverable's version record into it. Use once per deliverable, at namespace scope:
//   TVK_VERSION_RECORD("HvGfxSvr", "4.0.0.0", "Station graphics");
#define TVK_VERSION_RECORD(name, fileVersion, description)                                        \
    namespace {                                                                                    \
    [[gnu::used]] const char tvk_version_record[] =                                                \
        TVK_VERSION_RECORD_MARK name "\x1f" fileVersion "\x1f" description "\x03";                 \
    }
