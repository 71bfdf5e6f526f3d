// Metafiles of the shapes common programs write (scripts/gen-emf-shapes.py): clip records of every
// kind, EMF+ dual metafiles, bitmaps of every pixel format and compression, texts in fonts, world
// transforms and mapping modes, paths, gradients, and headers as writers lay them out. Each is drawn
// and shows what its probes say; the same files seed the metafile fuzz target.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <cstdlib>
#include <gtest/gtest.h>

#include "native/gfx/scene/EmfPicture.h"

using namespace tvk::native::gfx;

namespace {

const QString kShapes = QStringLiteral(TVK_GFX_EMF_SHAPES_DIR);

struct Probe {
    bool some = false;   // some pixel of the box, else the pixel at (x0, y0)
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool transparent = false;
    QRgb colour = 0;
    QString line;
};

QMap<QString, QList<Probe>> readProbes()
{
    QMap<QString, QList<Probe>> probes;
    QFile file(kShapes + QStringLiteral("/probes.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Probe p;
        p.line = line;
        p.some = f.value(1) == QLatin1String("some");
        const int n = p.some ? 4 : 2;
        EXPECT_EQ(f.size(), 3 + n) << line.toStdString();
        if (f.size() != 3 + n)
            continue;
        p.x0 = f[2].toInt();
        p.y0 = f[3].toInt();
        p.x1 = p.some ? f[4].toInt() : p.x0;
        p.y1 = p.some ? f[5].toInt() : p.y0;
        const QString colour = f.last();
        p.transparent = colour == QLatin1String("none");
        p.colour = p.transparent ? 0 : (0xFF000000u | colour.toUInt(nullptr, 16));
        probes[f[0]].append(p);
    }
    return probes;
}

// Within a few steps of the colour (edges and scaled bitmaps blend a little; the key keeps every
// pixel either opaque or transparent).
bool near(QRgb pixel, const Probe& p)
{
    if (p.transparent)
        return qAlpha(pixel) == 0;
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - qRed(p.colour)) <= 24
           && std::abs(qGreen(pixel) - qGreen(p.colour)) <= 24 && std::abs(qBlue(pixel) - qBlue(p.colour)) <= 24;
}

} // namespace

TEST(EmfShapes, EveryShapeCommonProgramsWriteIsDrawnAsItsProbesSay)
{
    const QMap<QString, QList<Probe>> probes = readProbes();
    const QStringList files = QDir(kShapes).entryList({QStringLiteral("*.emf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    const QByteArray pictures = qgetenv("TARVIK_SHOTS_DIR");
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(kShapes + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QImage picture;
        QString why;
        ASSERT_TRUE(EmfPicture::render(file.readAll(), EmfPicture::kDefaultMaxBytes, picture, why)) << why.toStdString();
        EXPECT_EQ(picture.size(), QSize(100, 100));
        if (!pictures.isEmpty())
            picture.save(QString::fromLocal8Bit(pictures) + QStringLiteral("/emf-") + QString(name).replace(QStringLiteral(".emf"), QStringLiteral(".png")));
        const QString shape = QString(name).chopped(4);
        EXPECT_TRUE(probes.contains(shape)) << "every shape says what it shows";
        for (const Probe& p : probes.value(shape)) {
            bool found = false;
            for (int y = p.y0; y <= p.y1 && !found; ++y)
                for (int x = p.x0; x <= p.x1 && !found; ++x)
                    found = near(picture.pixel(x, y), p);
            EXPECT_TRUE(found) << p.line.toStdString() << ": " << std::hex << picture.pixel(p.x0, p.y0);
        }
    }
}
