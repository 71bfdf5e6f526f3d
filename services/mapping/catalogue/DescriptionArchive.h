#pragma once
// The archive records of the terminal description catalogue (description, channel, variable),
// the catalogue's archive file and the single-description file ".gtd". Older records are read
// with their conversions; a record that cannot be read raises ArchiveError.
#include <QByteArray>
#include <QString>

#include "services/mapping/archive/Archive.h"
#include "services/mapping/catalogue/TermDesc.h"

namespace tvk::mapping {

// The number of fieldbus entries a record stores: all, or the first five for older readers.
enum class BusLayout { All, FiveBuses };

void serializeVarDesc(VarDesc& v, Archive& ar);
void serializeChannelDesc(ChannelDesc& c, Archive& ar);
void serializeTermDesc(TermDesc& d, Archive& ar, BusLayout layout = BusLayout::All);

// The catalogue's archive file: version 260, the count, every description record.
QByteArray catalogueArchive(const TermDescriptions& catalogue, BusLayout layout = BusLayout::All);

// ".gtd": version 260 and one description record.
QByteArray descriptionFileBytes(TermDesc& desc, BusLayout layout);
bool writeDescriptionFile(const QString& path, TermDesc& desc, BusLayout layout, QString* error);
// A new description from the file's bytes; none with the reason in error.
std::unique_ptr<TermDesc> readDescriptionFileBytes(const QByteArray& bytes, QString* error);
// The largest ".gtd" file read (one description takes a few kilobytes); a larger file, or one that
// is no regular file, is refused naming it.
inline constexpr qint64 kMaxDescriptionFileBytes = qint64(16) * 1024 * 1024;
std::unique_ptr<TermDesc> readDescriptionFile(const QString& path, QString* error);

} // namespace tvk::mapping
