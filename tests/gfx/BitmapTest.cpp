// Bitmap files of the station graphics: decoded whole or refused with the reason, never shown with
// pixels that were not read from the file, and in the scene: a cut bitmap fails the surface with
// its reason in the load's box.
#include <functional>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "native/gfx/scene/BmpFile.h"
#include "native/gfx/scene/SceneDefs.h"
#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;

namespace bitmaptest {

constexpr qint64 kMaxPixels = qint64(16) << 20;

// A bitmap file: the file header, a 40-byte header (height negative: rows top down), the colour
// table and the pixel data.
QByteArray bitmapFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const QByteArray& colours,
                      const QByteArray& pixels)
{
    QByteArray h(54, '\0');
    const auto put32 = [&h](int at, uint32_t v) { qToLittleEndian<quint32>(v, h.data() + at); };
    const auto put16 = [&h](int at, uint16_t v) { qToLittleEndian<quint16>(v, h.data() + at); };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, uint32_t(54 + colours.size() + pixels.size()));
    put32(10, uint32_t(54 + colours.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, bits);
    put32(30, compression);
    put32(34, uint32_t(pixels.size()));
    put32(46, uint32_t(colours.size() / 4));
    return h + colours + pixels;
}

// Rows of 24-bit pixels of one colour, each padded to whole words.
QByteArray rows24(int width, int height, QRgb colour)
{
    QByteArray row;
    for (int x = 0; x < width; ++x)
        {
            row += char(qBlue(colour));
            row += char(qGreen(colour));
            row += char(qRed(colour));
        }
    row += QByteArray((4 - row.size() % 4) % 4, '\0');
    return row.repeated(height);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b += char(v);
    return b;
}

// Two colours: red, green.
const QByteArray kRedGreen = bytes({0, 0, 255, 0, 0, 255, 0, 0});


TEST(BmpFile, ABitmapIsDecodedWholeOrRefusedWithItsReason)
{
    const QByteArray good = bitmapFile(3, 2, 24, 0, {}, rows24(3, 2, qRgb(10, 20, 30)));
    struct Case {
        const char* what;
        QByteArray file;
        QString refused;   // empty: decoded
    } cases[] = {
        {"whole", good, {}},
        {"its last byte missing", good.left(good.size() - 1), QStringLiteral("pixel data cut short: 23 of 24 bytes")},
        {"no pixel data", good.left(54), QStringLiteral("pixel data cut short: 0 of 24 bytes")},
        {"pixel data said to lie past the end",
         [&] {
             QByteArray f = good;
             qToLittleEndian<quint32>(4096, f.data() + 10);
             return f;
         }(),
         QStringLiteral("pixel data cut short: 0 of 24 bytes")},
        {"20000 x 20000 pixels", bitmapFile(20000, 20000, 24, 0, {}, rows24(3, 2, 0)),
         QStringLiteral("a bitmap of 20000 x 20000 pixels, more than the 16777216 a picture may hold")},
        {"no file header", good.mid(2), QStringLiteral("no bitmap file header")},
        {"a header of 20 bytes",
         [&] {
             QByteArray f = good;
             qToLittleEndian<quint32>(20, f.data() + 14);
             return f;
         }(),
         QStringLiteral("a bitmap header of 20 bytes")},
        {"a colour table cut short", bitmapFile(3, 2, 8, 0, kRedGreen, {}).left(58),
         QStringLiteral("the file ends inside its colour table")},
        {"JPEG pixels", bitmapFile(3, 2, 24, 4, {}, rows24(3, 2, 0)), QStringLiteral("which is not drawn")},
        {"runs cut short", bitmapFile(4, 2, 8, 1, kRedGreen, bytes({4, 1, 0, 0})),
         QStringLiteral("compressed pixel data cut short at row 1 of 2")},
        {"a run past its row", bitmapFile(4, 2, 8, 1, kRedGreen, bytes({5, 1, 0, 1})),
         QStringLiteral("a compressed run past the end of row 0")},
        {"a jump out of the picture", bitmapFile(4, 2, 8, 1, kRedGreen, bytes({0, 2, 1, 2, 0, 1})),
         QStringLiteral("a compressed jump out of the picture at row 0")},
        {"runs top down", bitmapFile(4, -2, 8, 1, kRedGreen, bytes({0, 1})), QStringLiteral("top down, which is not drawn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        QString why;
        const bool decoded = BmpFile::decode(c.file, kMaxPixels, picture, why);
        if (c.refused.isEmpty()) {
            ASSERT_TRUE(decoded) << why.toStdString();
            EXPECT_EQ(picture.size(), QSize(3, 2));
            EXPECT_EQ(picture.pixel(2, 1), qRgb(10, 20, 30));
        } else {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(why.contains(c.refused)) << why.toStdString();
            EXPECT_TRUE(picture.isNull());
        }
    }
}

// A compressed bitmap may skip pixels (to the row's end, by a jump, or by ending early): they are
// transparent, not what the memory held.
TEST(BmpFile, ACompressedBitmapShowsOnlyThePixelsItSets)
{
    struct Case {
        const char* what;
        QByteArray file;
        const char* rows;   // top row first: r red, g green, . transparent
    } cases[] = {
        // Bottom row: two green, then the row ends; top row: a jump of one, three red, the end.
        {"8 bits a pixel", bitmapFile(4, 2, 8, 1, kRedGreen, bytes({2, 1, 0, 0, 0, 2, 1, 0, 3, 0, 0, 1})), ".rrr|gg.."},
        // The same in 4 bits a pixel, the top row's three pixels as they are (red, green, red).
        {"4 bits a pixel", bitmapFile(4, 2, 4, 2, kRedGreen, bytes({2, 0x11, 0, 0, 0, 2, 1, 0, 0, 3, 0x01, 0x00, 0, 1})),
         ".rgr|gg.."},
        {"ended after one pixel", bitmapFile(4, 2, 8, 1, kRedGreen, bytes({1, 0, 0, 1})), "....|r..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        QString why;
        ASSERT_TRUE(BmpFile::decode(c.file, kMaxPixels, picture, why)) << why.toStdString();
        ASSERT_EQ(picture.size(), QSize(4, 2));
        QString shown;
        for (int y = 0; y < 2; ++y) {
            if (y)
                shown += QLatin1Char('|');
            for (int x = 0; x < 4; ++x) {
                const QRgb p = picture.pixel(x, y);
                shown += qAlpha(p) == 0 ? QLatin1Char('.') : p == qRgb(255, 0, 0) ? QLatin1Char('r')
                                                      : p == qRgb(0, 255, 0) ? QLatin1Char('g') : QLatin1Char('?');
            }
        }
        EXPECT_EQ(shown, QLatin1String(c.rows));
    }
}


struct SceneLoad {
    bool loaded = false;
    QStringList boxes;
};

SceneLoad loadBitmapScene(const QByteArray& bitmap)
{
    SceneLoad r;
    QTemporaryDir graph;
    QDir(graph.path()).mkpath(QStringLiteral("bmp"));
    QFile f(graph.filePath(QStringLiteral("bmp/b.bmp")));
    if (!f.open(QIODevice::WriteOnly))
        return r;
    f.write(bitmap);
    f.close();
    const QString text = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"b\" type=\"BMP\" dir=\"bmp\\\"/></modeDef>"
                                        "<surfaceDef><surface id=\"b\" entry=\"b\" modeRef=\"b\"/></surfaceDef></gfx>");
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    r.loaded = SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph.path() + QLatin1Char('/'), scene);
    r.boxes = answers.texts();
    return r;
}


// A bitmap surface whose pixel data was cut short showed what the memory held, without a message;
// one too large was refused without its reason. At n and 4n rows each is refused with the reason
// in the load's box, at once.
TEST(BitmapScene, ACutOrTooLargeBitmapFailsItsSurfaceWithTheReason)
{
    struct Shape {
        const char* what;
        std::function<QByteArray(int)> bitmap;
        QString reason;
    };
    const Shape shapes[] = {
        {"1000 x n pixels with half their data",
         [](int n) {
             const QByteArray f = bitmapFile(1000, n, 24, 0, {}, rows24(1000, n, qRgb(1, 2, 3)));
             return f.left(54 + (f.size() - 54) / 2);
         },
         QStringLiteral("pixel data cut short")},
        {"4000 x 20 n pixels", [](int n) { return bitmapFile(4000, 20 * n, 24, 0, {}, rows24(4000, 1, 0)); },
         QStringLiteral("a picture may hold")},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        SceneLoad load;
        const test::GrowthBound bound(1000 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(250, shape.bitmap, [&](const QByteArray& b) { load = loadBitmapScene(b); });
        EXPECT_FALSE(load.loaded);
        ASSERT_EQ(load.boxes.size(), 1);
        EXPECT_TRUE(load.boxes.front().startsWith(QStringLiteral("LoadImage\n"))) << load.boxes.front().toStdString();
        EXPECT_TRUE(load.boxes.front().contains(shape.reason)) << load.boxes.front().toStdString();
        EXPECT_LT(g.msAt4N, 1000 * test::kTimeAllowance);
    }
    const SceneLoad whole = loadBitmapScene(bitmapFile(1000, 250, 24, 0, {}, rows24(1000, 250, qRgb(1, 2, 3))));
    EXPECT_TRUE(whole.loaded);
    EXPECT_TRUE(whole.boxes.isEmpty()) << whole.boxes.join(QLatin1Char('|')).toStdString();
}

} // namespace bitmaptest
