// Metafiles written by other programs, drawn as the station graphics draw a picture: a folder of them
// named by TARVIK_EMF_COLLECTION is drawn file by file, and every file the converter itself makes a
// well-formed picture of must be drawn by the program too, or refused for a reason that keeps it safe
// (a record the program cannot check, a picture past the size or work bound). Without the setting
// the test is skipped: the collections are not the project's to ship.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <gtest/gtest.h>

#include <emf2svg.h>

#include "native/gfx/scene/EmfPicture.h"

using namespace tvk::native::gfx;

namespace {

// Whether the converter alone makes a well-formed SVG of the metafile. It runs in a child process:
// for some texts it looks fonts up and then tears the font configuration down, which a process that
// draws with it (this one) does not survive.
bool converterDraws(const QByteArray& data)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        QByteArray copy = data;
        generatorOptions options{};
        options.svgDelimiter = true;
        char* out = nullptr;
        size_t length = 0;
        const int converted = emf2svg(copy.data(), size_t(copy.size()), &out, &length, &options);
        if (converted != 1 || !out || length == 0)
            _exit(1);
        QXmlStreamReader xml(QByteArray::fromRawData(out, qsizetype(length)));
        while (!xml.atEnd())
            xml.readNext();
        _exit(xml.hasError() ? 1 : 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(EmfCollection, MetafilesOfOtherProgramsAreDrawnWhereTheConverterDrawsThem)
{
    const QByteArray folder = qgetenv("TARVIK_EMF_COLLECTION");
    if (folder.isEmpty())
        GTEST_SKIP() << "TARVIK_EMF_COLLECTION names no folder of metafiles";
    QDirIterator it(QString::fromLocal8Bit(folder), {QStringLiteral("*.emf"), QStringLiteral("*.EMF")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    int convertible = 0;
    int drawn = 0;
    QMap<QString, int> reasons;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        ++files;
        QImage picture;
        QString why;
        const bool ok = EmfPicture::render(data, EmfPicture::kDefaultMaxBytes, picture, why);
        const bool converter = data.size() <= qsizetype(EmfPicture::kDefaultMaxBytes) && converterDraws(data);
        convertible += converter ? 1 : 0;
        drawn += ok && converter ? 1 : 0;
        if (!ok) {
            QString reason = why;
            reason.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("N"));
            ++reasons[reason];
            std::printf("%s: %s%s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(why),
                        converter ? " (the converter draws it)" : "");
        }
    }
    std::printf("%d files, %d the converter draws, %d of those drawn\n", files, convertible, drawn);
    for (auto r = reasons.cbegin(); r != reasons.cend(); ++r)
        std::printf("  %4d  %s\n", r.value(), qPrintable(r.key()));
    ASSERT_GT(convertible, 0);
    EXPECT_GE(drawn * 100, convertible * 95) << drawn << " of " << convertible;
}
