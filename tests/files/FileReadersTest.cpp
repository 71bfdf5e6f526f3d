// Every reader of a file that a setting, the user or another file names: a device that never ends
// (/dev/zero), a pipe without a writer and a file past the reader's bound are refused at once,
// before anything is read, and where the reader gives a reason it names the file.
#include <functional>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/shell/ResourceReport.h"
#include "ext/lon/model/ProjectFile.h"
#include "platform/files/BoundedRead.h"
#include "platform/version/ComponentVersion.h"
#include "platform/xml/Xml.h"
#include "services/firmware/image/SerialNumberFile.h"
#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/offline/tablesync/RegisterDataFile.h"
#include "views/dali/main/Archive.h"
#include "viewkit/StringTable.h"

namespace {

using namespace tvk;

// A reader: true when it took the file at path; why gets its reason where it gives one.
using Read = std::function<bool(const QString& path, QString* why)>;

struct Reader {
    const char* what;
    QString name;        // the file's name (a reader may look for it by name in a folder)
    qint64 bound;        // the largest file it reads
    Read read;
    bool givesReason;    // its reason names the file
};

} // namespace

TEST(FileReaders, ADeviceAPipeOrAFilePastTheBoundIsRefusedAtOnce)
{
    const Reader readers[] = {
        {"register data file", QStringLiteral("station.xml"), xml::kMaxFileBytes,
         [](const QString& path, QString*) {
             offline::sync::SavedStation station;
             const auto r = offline::sync::RegisterDataFile::read(path, station, {});
             // The message leaves the file's name to the box that shows it.
             return r.outcome != offline::sync::RegisterDataFile::Outcome::Failed
                 || !r.message.startsWith(QStringLiteral("Load of XML file failed.\nIt "));
         },
         false},
        {"DALI archive", QStringLiteral("dali.xml"), xml::kMaxFileBytes,
         [](const QString& path, QString* why) {
             dali::ArchiveGrids grids;
             return dali::loadArchive(path, grids, why) || !why->contains(QStringLiteral("\""));
         },
         true},
        {"terminal description", QStringLiteral("term.gtd"), mapping::kMaxDescriptionFileBytes,
         [](const QString& path, QString* why) {
             return mapping::readDescriptionFile(path, why) != nullptr || !why->contains(QStringLiteral("\""));
         },
         true},
        {"tree icon", QStringLiteral("icon.bmp"), 16 * files::kMiB,
         [](const QString& path, QString*) { return mapping::VarGrpDef().loadIconFile(path); }, false},
        {"string table", QStringLiteral("strings.txt"), 16 * files::kMiB,
         [](const QString& path, QString* why) { return StringTable().loadFile(path, why) || !why->contains(QStringLiteral("\"")); },
         true},
        {"version report", QStringLiteral("ResourceReport.xml"), xml::kMaxFileBytes,
         [](const QString& path, QString*) { return !app::ResourceReport::readReport(path).isEmpty(); }, false},
        {"version record of a library", QStringLiteral("libsome.so"), 1024 * files::kMiB,
         [](const QString& path, QString*) {
             // A file without a version record reads as none either way: what counts is that it ends.
             (void)version::readFileVersion(path);
             return false;
         },
         false},
        {"serial-number file", QStringLiteral("VK1234.ini"), 64 * 1024,
         [](const QString& path, QString*) {
             uint32_t value = 0;
             return firmware::readLastSerialNumber(QFileInfo(path).absolutePath(), 0x1234, value);
         },
         false},
        {"LON project", QStringLiteral("project.lon"), lon::kProjectSize + 1,
         [](const QString& path, QString*) {
             lon::LonProject project;
             return lon::openProjectFile(path, project) == lon::OpenResult::Ok;
         },
         false},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const struct {
            const char* kind;
            std::function<bool(const QString& path)> make;
        } refused[] = {
            {"a link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
            {"a pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
            {"a file past the bound",
             [&r](const QString& path) {
                 QFile f(path);
                 return f.open(QIODevice::WriteOnly) && f.resize(r.bound + 1);   // sparse: no room taken
             }},
        };
        for (const auto& k : refused) {
            SCOPED_TRACE(k.kind);
            QTemporaryDir dir;
            const QString path = dir.filePath(r.name);
            ASSERT_TRUE(k.make(path));
            QString why;
            EXPECT_FALSE(r.read(path, &why));
            if (r.givesReason)
                EXPECT_TRUE(why.contains(r.name)) << why.toStdString();
        }
    }
}
