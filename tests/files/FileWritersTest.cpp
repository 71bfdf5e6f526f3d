// Every writer of a file the user chose or the program replaces, on a disk that runs out of room
// in the middle of the write: the old file stays byte for byte, nothing is left beside it, and the
// writer says that it failed (with the system's text where it gives a reason).
#include <functional>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

#include "app/shell/ResourceReport.h"
#include "ext/lon/model/ProjectFile.h"
#include "native/gfx/draw/GfxOutput.h"
#include "native/support/PrintDialog.h"
#include "native/support/log/ModuleLog.h"
#include "services/firmware/image/SerialNumberFile.h"
#include "services/mapping/archive/ItemExchange.h"
#include "services/mapping/catalogue/DescriptionArchive.h"
#include "services/mapping/catalogue/TermDesc.h"
#include "services/mapping/entry/MappingTrace.h"
#include "services/mapping/model/VarGrpDef.h"
#include "support/FullDisk.h"
#include "views/dali/main/Archive.h"
#include "views/plcvars/rules/DeclarationFile.h"

namespace {

using namespace tvk;

// A writer: writes its file at path; false when it did not, with its reason in why where it gives one.
using Write = std::function<bool(const QString& path, QString* why)>;

struct Writer {
    const char* what;
    QString name;         // the file's name (some writers choose it themselves)
    Write write;
    bool givesReason;     // the system's text comes back
};

const QString kLong = QString(300, QLatin1Char('x'));

std::vector<Writer> writers()
{
    return {
        {"PLC declaration export", QStringLiteral("plant.exp"),
         [](const QString& path, QString* why) { return plcvars::writeDeclarationFile(path, kLong, why); }, true},
        {"DALI archive", QStringLiteral("archive.xml"),
         [](const QString& path, QString* why) {
             dali::ArchiveGrids grids;
             grids.scenes[0][0] = QStringLiteral("100");
             return dali::saveArchive(path, grids, QStringLiteral("1.2.40"), why);
         },
         true},
        {"LON project", QStringLiteral("project.hlc"),
         [](const QString& path, QString*) {
             lon::LonProject project;
             return lon::saveProjectFile(path, project);
         },
         false},
        {"LON text export", QStringLiteral("project.txt"),
         [](const QString& path, QString*) { return lon::writeTextFile(path, kLong); }, false},
        {"mapping trace", QStringLiteral("mapping.txt"),
         [](const QString& path, QString*) {
             mapping::MappingTrace trace;
             trace.line(kLong);
             return trace.writeTo(path);
         },
         false},
        {"terminal description", QStringLiteral("terminal.gtd"),
         [](const QString& path, QString* why) {
             mapping::TermDesc desc;
             desc.abbreviation = QStringLiteral("QT1008");
             return mapping::writeDescriptionFile(path, desc, mapping::BusLayout::All, why);
         },
         true},
        {"exported item", QStringLiteral("item.gce"),
         [](const QString& path, QString* why) {
             mapping::VarGrpDef group;
             return mapping::exportItem(path, group, why);
         },
         true},
        {"serial number file", firmware::serialNumberFileName(0x3880),
         [](const QString& path, QString*) {
             return firmware::writeSerialNumber(QFileInfo(path).absolutePath(), 0x3880, 1234567);
         },
         false},
        {"component version report", QStringLiteral("ResourceReport.xml"),
         [](const QString& path, QString* why) { return app::ResourceReport::saveReport(path, kLong, why); }, true},
        {"station picture", QStringLiteral("Snap.bmp"),
         [](const QString& path, QString* why) {
             QImage image(64, 16, QImage::Format_RGB32);
             image.fill(Qt::red);
             QString step;
             const bool written = native::gfx::writeBmp8(image, path, step, why);
             return written;
         },
         true},
        {"print into a PDF file", QStringLiteral("mapping.pdf"),
         [](const QString& path, QString* why) {
             QPrinter printer;
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return native::printPages(printer, [](QPagedPaintDevice& device) {
                 QPainter painter(&device);
                 painter.drawText(100, 100, kLong);
                 return painter.end();
             }, why);
         },
         true},
    };
}

TEST(FileWriters, AWriterOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        test::KeptFile kept(w.name);
        bool written = true;
        QString why;
        {
            test::ScopedFileSizeLimit full(8);
            ASSERT_TRUE(full.active());
            written = w.write(kept.path(), &why);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(kept.changes(), QString());
        if (w.givesReason)
            EXPECT_TRUE(why.contains(QStringLiteral("File too large"))) << why.toStdString();

        // With room the same writer replaces the file.
        ASSERT_TRUE(w.write(kept.path(), &why)) << why.toStdString();
        QFile f(kept.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NE(f.readAll(), kept.old());
    }
}

// The log of a native module is written whole at every flush: a flush on a full disk keeps the
// last log that was written.
TEST(FileWriters, AModuleLogFlushedOnAFullDiskKeepsTheLastLog)
{
    test::KeptFile kept(QStringLiteral("module.log"));
    {
        native::LOG_CReport log;
        log.SetPath(kept.path());
        QString message;
        log.Put(kLong);
        {
            test::ScopedFileSizeLimit full(8);
            ASSERT_TRUE(full.active());
            ASSERT_TRUE(log.CheckDirectory(message)) << message.toStdString();   // flushes
            log.Flush();
        }
        EXPECT_EQ(kept.changes(), QString());
        log.Flush();
    }
    QFile f(kept.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(kLong.toLatin1()));
}

} // namespace
