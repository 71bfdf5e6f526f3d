// Every reader of a file that a setting, the user or another file names: a device that never ends
// (/dev/zero), a pipe without a writer and a file past the reader's bound are refused at once,
// before anything is read, and where the reader gives a reason it names the file.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/shell/ResourceReport.h"
#include "app/shell/frmHelp.h"
#include "ext/lon/model/ProjectFile.h"
#include "native/gfx/scene/EmfPicture.h"
#include "native/gfx/scene/SceneDefs.h"
#include "native/gfx/scene/SceneLoader.h"
#include "native/support/NativeModule.h"
#include "platform/files/BoundedRead.h"
#include "platform/forms/MsgBox.h"
#include "platform/version/ComponentVersion.h"
#include "platform/xml/Xml.h"
#include "services/firmware/image/SerialNumberFile.h"
#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/model/VarGrpDef.h"
#include "services/offline/tablesync/RegisterDataFile.h"
#include "views/dali/main/Archive.h"
#include "support/Watchdog.h"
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

// A pipe put in a file's place between a check and the open blocked the open (a pipe without a
// writer opens only when one comes): the readers that checked a name and then opened it read it now
// through the one bounded reader, which opens without waiting and checks what it opened. A helper
// thread swaps a good file and a pipe under the name while the reader reads it again and again;
// every read ends, the good file read or the pipe refused.
TEST(FileReaders, APipeSwappedInBetweenTheCheckAndTheOpenIsNeverWaitedOn)
{
    QTemporaryDir dir;
    const QByteArray emf = [] {
        QFile f(QStringLiteral(TVK_SOURCE_DIR "/tests/gfx/emf-scene/Resource/Graph/gfx/emf/lamp/off.emf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(emf.isEmpty());
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(bitmap.save(&buffer, "BMP"));
    }
    const QString scene = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"b\" type=\"BMP\" dir=\"bmp\\\"/></modeDef>"
                                         "<surfaceDef><surface id=\"s\" entry=\"s\" modeRef=\"b\"/></surfaceDef></gfx>");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bmp")));
    const struct {
        const char* what;
        QString name;
        QByteArray good;
        std::function<void(const QString& path)> read;
    } readers[] = {
        {"LON project", QStringLiteral("project.lon"), QByteArray(lon::kProjectSize, '\0'),
         [](const QString& path) {
             lon::LonProject project;
             (void)lon::openProjectFile(path, project);
         }},
        {"help page", QStringLiteral("help.htm"), QByteArray("<html><body>Help</body></html>"),
         [](const QString& path) {
             app::frmHelp help;
             (void)help.showFile(path);
         }},
        {"EMF picture", QStringLiteral("picture.emf"), emf,
         [](const QString& path) {
             QImage picture;
             QString why;
             (void)native::gfx::EmfPicture::load(path, native::gfx::EmfPicture::kDefaultMaxBytes, picture, why);
         }},
        {"scene bitmap", QStringLiteral("bmp/s.bmp"), bmp,
         [&dir, &scene](const QString&) {
             native::NativeModule module(QStringLiteral("HvGfxSvr"), false);
             native::gfx::Scene s;
             forms::ScopedMsgBoxAnswer answers;
             (void)native::gfx::SceneLoader(module, QStringLiteral("Station Graph")).loadText(scene, dir.path() + QLatin1Char('/'), s);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.what);
        const QString path = dir.filePath(r.name);
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("swap.fifo")));
        const QString file = dir.filePath(QStringLiteral("swap.file"));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop) {
                {
                    QFile f(file);
                    if (f.open(QIODevice::WriteOnly))
                        f.write(r.good);
                }
                ::rename(QFile::encodeName(file).constData(), QFile::encodeName(path).constData());
                ::mkfifo(fifo.constData(), 0600);
                ::rename(fifo.constData(), QFile::encodeName(path).constData());
            }
        });
        {
            tvk::test::Watchdog watchdog(std::chrono::seconds(60), std::string("reading ") + r.what + " while a pipe is swapped in");
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end)
                r.read(path);
        }
        stop = true;
        swapper.join();
        QFile::remove(path);
    }
}
