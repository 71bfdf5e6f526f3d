// Enhanced metafiles of the station graphics: drawn at one seventh of their recorded size with
// their empty parts transparent, refused with a reason when their records are broken, too long or
// not convertible, and in the scene: metafile surfaces with and without frames, and the messages of
// a scene whose metafile cannot be drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <chrono>
#include <functional>
#include <vector>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "native/gfx/scene/EmfPicture.h"
#include "native/gfx/scene/EmfRecords.h"
#include "native/gfx/scene/SceneItems.h"
#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"
#include "EmfBuild.h"
#include "support/Growth.h"
#include "support/TempDir.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;
using tvk::test::emfRecord;
using tvk::test::metafileOf;

namespace {

// The scene of metafiles only that scripts/gen-gfx-scene.py writes for the tests.
const QString kEmfGraph = QStringLiteral(TVK_GFX_EMF_SCENE_DIR "/Resource/Graph/gfx/");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A terminal 20 x 100 pixels: edge, face, stripe, ribs; its rounded corners stay empty.
QByteArray terminalEmf()
{
    return readFile(kEmfGraph + QStringLiteral("emf/special.emf"));
}

QByteArray with32(QByteArray data, int at, uint32_t value)
{
    qToLittleEndian<quint32>(value, data.data() + at);
    return data;
}

// Offsets in terminalEmf(): the header is 108 bytes; the first record selects the stock pen (12
// bytes), the second creates a brush (24 bytes, object index at 128); the end record is the last
// 20 bytes.
constexpr int kFirstRecord = 108;
constexpr int kFirstBrushIndex = 128;

} // namespace

TEST(EmfPicture, AMetafileIsDrawnAtASeventhOfItsSizeWithItsEmptyPartsTransparent)
{
    QImage picture;
    QString why;
    ASSERT_TRUE(EmfPicture::render(terminalEmf(), EmfPicture::kDefaultMaxBytes, picture, why)) << why.toStdString();
    EXPECT_EQ(picture.size(), QSize(20, 100)) << "bounds 140 x 700";
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the rounded corner is left empty";
    // Edges are smoothed a little where two shapes meet.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12
               && std::abs(qBlue(a) - qBlue(b)) <= 12;
    };
    EXPECT_TRUE(near(picture.pixel(0, 50), qRgb(90, 90, 90))) << "edge";
    EXPECT_EQ(picture.pixel(10, 50), qRgb(200, 200, 196)) << "face";
    EXPECT_EQ(picture.pixel(10, 5), qRgb(150, 150, 150)) << "stripe";
    // No half-transparent fringe: every pixel is either drawn or keyed out.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int a = qAlpha(picture.pixel(x, y));
            ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
        }
}

TEST(EmfPicture, BrokenMetafilesAreRefusedWithTheirReason)
{
    const QByteArray good = terminalEmf();
    ASSERT_GT(good.size(), 300);
    const int end = static_cast<int>(good.size()) - 20;
    struct Case {
        const char* what;
        std::function<QByteArray()> data;
        const char* reason;
    } cases[] = {
        {"empty", [] { return QByteArray(); }, "shorter than a metafile header"},
        {"half a header", [&] { return good.left(60); }, "shorter than a metafile header"},
        {"no signature", [&] { return with32(good, 40, 0); }, "no enhanced metafile header"},
        {"another record first", [&] { return with32(good, 0, 14); }, "no enhanced metafile header"},
        {"header beyond the file", [&] { return with32(good, 4, 4096); }, "a metafile header of 4096 bytes"},
        {"file shorter than its header says", [&] { return good.left(end); }, "the header gives"},
        {"record of no size", [&] { return with32(good, kFirstRecord + 4, 0); }, "has the size 0"},
        {"record size not in whole words", [&] { return with32(good, kFirstRecord + 4, 6); }, "has the size 6"},
        {"record past the end", [&] { return with32(good, kFirstRecord + 4, 0x7FFFFFF0); }, "has the size"},
        {"no end-of-file record", [&] { return with32(good, end, 37); }, "no end-of-file record"},
        {"records after the end-of-file record",
         [&] { return with32(good + good.right(20), 48, static_cast<uint32_t>(good.size()) + 20); },
         "records after the end-of-file record"},
        {"a record of no known type", [&] { return with32(good, kFirstRecord, 200); },
         "record 200 at byte 108: a record of type 200, which is not drawn"},
        // The object selection turned into a monochrome brush, whose bitmap fields would lie past it.
        {"a record shorter than its fields", [&] { return with32(good, kFirstRecord, 93); },
         "record 93 at byte 108: shorter than its 32 bytes"},
        {"bounds without a picture", [&] { return with32(good, 16, 3); }, "the bounds hold no picture"},
        {"description beyond the file", [&] { return with32(with32(good, 60, 0), 64, static_cast<uint32_t>(good.size())); },
         "a description outside the header"},
        {"description longer than the header", [&] { return with32(with32(good, 60, 20), 64, 100); },
         "a description outside the header"},
        {"bounds of a huge picture", [&] { return with32(good, 20, 7 * 5000); }, "larger than 4096 pixels"},
        {"bounds reversed", [&] { return with32(good, 8, 0x7FFFFFFF); }, "the bounds hold no picture"},
        // The records are whole, but a brush is stored beyond the object table the header gives.
        {"refused by the converter", [&] { return with32(good, kFirstBrushIndex, 99); }, "libemf2svg cannot convert it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        QString why;
        EXPECT_FALSE(EmfPicture::render(c.data(), EmfPicture::kDefaultMaxBytes, picture, why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_TRUE(picture.isNull());
    }
    // The size limit comes first: one byte over it and nothing is looked at.
    QImage picture;
    QString why;
    EXPECT_FALSE(EmfPicture::render(good, static_cast<uint32_t>(good.size()) - 1, picture, why));
    EXPECT_EQ(why, QStringLiteral("longer than %1 bytes").arg(good.size() - 1));
    EXPECT_TRUE(EmfPicture::render(good, static_cast<uint32_t>(good.size()), picture, why));
}

namespace {

// A stretched bitmap record of 2 x rows pixels at 24 bits, with room for 2 x 2 pixels.
QByteArray stretchedBitmap(uint32_t offBmi, int32_t rows, uint16_t bitCount)
{
    std::vector<uint32_t> w = {0, 0, 9, 9, 0, 0, 0, 0, 2, 2, offBmi, 40, 120, 16, 0, 0x00CC0020, 2, 2};
    const std::vector<uint32_t> header = {40, 2, static_cast<uint32_t>(rows), 1u | uint32_t(bitCount) << 16, 0, 0, 0, 0, 0, 0};
    w.insert(w.end(), header.begin(), header.end());
    w.insert(w.end(), {0, 0, 0, 0});
    return emfRecord(81, w);
}

// A stretched bitmap record of 2 x 2 pixels at bitCount bits a pixel (1, 4 or 8) with a colour
// table of `colours` entries; its pixel bytes: two rows of two bytes each.
QByteArray paletteBitmap(uint16_t bitCount, uint32_t colours, const std::vector<uint8_t>& pixels)
{
    const uint32_t cbBmi = 40 + 4 * colours;
    std::vector<uint32_t> w = {0, 0, 9, 9, 0, 0, 0, 0, 2, 2, 80, cbBmi, 80 + cbBmi, 8, 0, 0x00CC0020, 2, 2};
    const std::vector<uint32_t> header = {40, 2, 2, 1u | uint32_t(bitCount) << 16, 0, 0, 0, 0, 0, 0};
    w.insert(w.end(), header.begin(), header.end());
    for (uint32_t i = 0; i < colours; ++i)
        w.push_back(0x00102030u * (i + 1));
    w.push_back(uint32_t(pixels[0]) | uint32_t(pixels[1]) << 8);
    w.push_back(uint32_t(pixels[2]) | uint32_t(pixels[3]) << 8);
    return emfRecord(81, w);
}

// A pattern brush of 2 x 2 one-bit pixels whose 64 bytes of pixels come before its bitmap header: from
// the header on, 64 bytes run past the record.
QByteArray patternBrushBitsFirst()
{
    std::vector<uint32_t> w = {1, 0, 96, 48, 32, 64};
    w.insert(w.end(), 16, 0u);
    const std::vector<uint32_t> header = {40, 2, 2, 0x00010001, 0, 0, 0, 0, 0, 0, 0x000000, 0xFFFFFF};
    w.insert(w.end(), header.begin(), header.end());
    return emfRecord(94, w);
}

} // namespace

// What each kind of record carries must lie inside it: the converter reads every count and offset.
TEST(EmfPicture, EveryRecordHoldsWhatItCounts)
{
    struct Case {
        const char* what;
        QByteArray record;
        QString broken;   // empty: whole
    } cases[] = {
        {"polygon of two 16-bit points", emfRecord(86, {0, 0, 9, 9, 2, 0x00010001, 0x00020002}), {}},
        {"polygon counting a point more", emfRecord(86, {0, 0, 9, 9, 3, 0x00010001, 0x00020002}),
         QStringLiteral("more points than it holds")},
        {"polygons whose counts add up to more points",
         emfRecord(91, {0, 0, 9, 9, 2, 3, 2, 2, 0x00010001, 0x00020002, 0x00030003}),
         QStringLiteral("polygons of more points than it holds")},
        {"comment longer than the record", emfRecord(70, {100, 0}), QStringLiteral("a comment longer than the record")},
        {"bitmap of two rows", stretchedBitmap(80, 2, 24), {}},
        {"bitmap of three rows in the pixels of two", stretchedBitmap(80, 3, 24),
         QStringLiteral("fewer pixels than the bitmap's rows")},
        {"bitmap header inside the fixed part", stretchedBitmap(8, 2, 24), QStringLiteral("a bitmap outside the record")},
        {"palette bitmap without its colours", stretchedBitmap(80, 2, 8),
         QStringLiteral("a pixel of colour 0 beyond the 0 colours of its table")},
        // Writers that give fewer colours than the pixels' size allows: drawn when every pixel names
        // a colour that is there (the converter looks colours up without asking how many there are).
        {"palette bitmap of fewer colours, its pixels among them", paletteBitmap(8, 3, {0, 1, 2, 1}), {}},
        {"palette bitmap of fewer colours, a pixel beyond them", paletteBitmap(8, 3, {0, 1, 3, 1}),
         QStringLiteral("a pixel of colour 3 beyond the 3 colours of its table")},
        {"four-bit bitmap of two colours, its second pixel beyond them", paletteBitmap(4, 2, {0x12, 0, 0, 0}),
         QStringLiteral("a pixel of colour 2 beyond the 2 colours of its table")},
        {"one-bit bitmap of one colour, a pixel of the other", paletteBitmap(1, 1, {0x40, 0, 0, 0}),
         QStringLiteral("a pixel of colour 1 beyond the 1 colours of its table")},
        {"text given as glyph numbers",
         emfRecord(84, {0, 0, 9, 9, 1, 0, 0, 0, 0, 2, 76, 0x10, 0, 0, 9, 9, 0, 0x00420041}),
         QStringLiteral("text given as glyph numbers of a font")},
        {"small text of two 8-bit letters", emfRecord(108, {0, 0, 2, 0x300, 1, 0, 0, 0x4241}), {}},
        {"small text counting more letters than it holds", emfRecord(108, {0, 0, 9, 0x300, 1, 0, 0, 0x4241}),
         QStringLiteral("a string outside the record")},
        {"pattern brush whose pixels counted from its header run past it",
         patternBrushBitsFirst(),
         QStringLiteral("a brush bitmap laid out past the record")},
        {"text of more characters than it holds",
         emfRecord(84, {0, 0, 9, 9, 1, 0, 0, 0, 0, 5, 76, 0, 0, 0, 9, 9, 0, 0x00420041, 0x00440043}),
         QStringLiteral("a string outside the record")},
        {"gradient naming a fourth of three points",
         emfRecord(118, {0, 0, 9, 9, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3}),
         QStringLiteral("a gradient point that does not exist")},
        {"region counting two rectangles in room for one",
         emfRecord(71, {0, 0, 9, 9, 48, 1, 32, 1, 2, 32, 0, 0, 9, 9, 0, 0, 9, 9}),
         QStringLiteral("a region of more rectangles than it holds")},
        {"end record with a palette past it", emfRecord(14, {4, 16, 20}), QStringLiteral("a palette outside the record")},
        {"rectangle without its corners", emfRecord(43, {0, 0}), QStringLiteral("shorter than its 24 bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(emfrecord::checkRecord(c.record, 0, emfrecord::u32(c.record, 0), static_cast<uint32_t>(c.record.size())),
                  c.broken);
    }
}

// The bounds on bytes, records and pixels did not bound the drawing: an extended pen of 1-unit dashes
// over full-width lines, or one polyline of a megabyte across the picture, took 10 to 25 s. The
// drawing work is bounded as the records are checked: such a metafile is refused at once, and one
// just within the bound is drawn in well under a second.
TEST(EmfPicture, TheDrawingWorkIsBounded)
{
    const int side = 28000;   // 4000 pixels
    const auto pen = [](bool dashed) {
        std::vector<uint32_t> w = {1, 0, 0, 0, 0, dashed ? 0x00010007u : 0x00010000u, 1, 0, 0, 0, dashed ? 2u : 0u};
        if (dashed)
            w.insert(w.end(), {1, 1});
        return emfRecord(95, w) + emfRecord(37, {1});
    };
    const auto lines = [&](int count, bool dashed) {
        QByteArray records = pen(dashed);
        for (int i = 0; i < count; ++i)
            records += emfRecord(27, {0, uint32_t(i % side)}) + emfRecord(54, {uint32_t(side - 1), uint32_t(i % side)});
        return metafileOf(records, side);
    };
    const auto zigzag = [&](int points) {
        std::vector<uint32_t> w = {0, 0, uint32_t(side), uint32_t(side), uint32_t(points)};
        for (int i = 0; i < points; ++i)
            w.push_back((i % 2 ? uint32_t(side - 1) : 0u) | uint32_t(i % side) << 16);
        return metafileOf(emfRecord(87, w), side);   // a 16-bit polyline
    };
    struct Case {
        const char* what;
        QByteArray data;
        bool drawn;
    };
    const Case cases[] = {
        {"71,000 dashed lines across", lines(71000, true), false},
        {"a polyline of 250,000 points across", zigzag(250000), false},
        {"20,000 solid lines across", lines(20000, false), false},
        {"1,000 solid lines across", lines(1000, false), true},
        {"100 dashed lines across", lines(100, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        QString why;
        double ms = 0;
        double peakMiB = 0;
        auto make = [](int) { return 0; };
        bool drawn = false;
        tvk::test::timeAndPeak(make, [&](int) { drawn = EmfPicture::render(c.data, 64u << 20, picture, why); }, 0, ms,
                               peakMiB);
        EXPECT_EQ(drawn, c.drawn) << why.toStdString();
        if (!c.drawn)
            EXPECT_TRUE(why.startsWith(QStringLiteral("drawing it takes more than 40000000 steps"))) << why.toStdString();
        EXPECT_LT(ms, 1500 * tvk::test::kTimeAllowance) << why.toStdString();
    }
}

namespace {

// Records that draw over a picture of 28000 device units (4000 pixels): an extended pen, a polyline
// of 32-bit points, a font and texts of UTF-16 letters.
QByteArray extendedPen(uint32_t width, bool dashed)
{
    std::vector<uint32_t> w = {1, 0, 0, 0, 0, dashed ? 0x00010007u : 0x00010000u, width, 0, 0xFF, 0, dashed ? 2u : 0u};
    if (dashed)
        w.insert(w.end(), {width, width});
    return emfRecord(95, w) + emfRecord(37, {1});
}

QByteArray polyline(const std::vector<std::pair<int, int>>& points, uint32_t type)
{
    std::vector<uint32_t> w = {0, 0, 28000, 28000, uint32_t(points.size())};
    for (const auto& [x, y] : points)
        w.insert(w.end(), {uint32_t(x), uint32_t(y)});
    return emfRecord(type, w);
}

// Across the picture and back, a pixel lower each time.
QByteArray zigzag(int points)
{
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < points; ++i)
        p.emplace_back(i % 2 ? 27999 : 0, (i * 7) % 28000);
    return polyline(p, 4);
}

QByteArray fontOf(int32_t height)
{
    std::vector<uint32_t> w(24, 0);
    w[0] = 2;
    w[1] = uint32_t(height);
    w[5] = 400;
    QByteArray record = emfRecord(82, w);
    const char16_t face[] = u"Arial";
    for (int i = 0; face[i]; ++i)
        qToLittleEndian<quint16>(face[i], record.data() + 40 + 2 * i);
    return record + emfRecord(37, {2});
}

QByteArray textOf(int letters, int baseline)
{
    std::vector<uint32_t> w = {0, 0, 28000, 28000, 1, 0, 0, 0, uint32_t(baseline), uint32_t(letters), 76, 0, 0, 0, 28000, 28000, 0};
    for (int i = 0; i < (letters + 1) / 2; ++i)
        w.push_back(0x00570057u);   // "WW"
    return emfRecord(84, w);
}

// A world transform multiplied from the left by a scale of the factor.
QByteArray worldTimes(float factor)
{
    std::vector<uint32_t> w(7, 0);
    std::memcpy(&w[0], &factor, 4);
    std::memcpy(&w[3], &factor, 4);
    w[6] = 2;
    return emfRecord(36, w);
}

QByteArray repeated(int count, const QByteArray& record)
{
    return QByteArray(record).repeated(count);
}

// A stretched bitmap of width x height pixels at 24 bits over the whole picture.
QByteArray bitmapOf(int width, int height)
{
    const uint32_t stride = (uint32_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint32_t> w = {0, 0, 28000, 28000, 0, 0, 0, 0, uint32_t(width), uint32_t(height), 80, 40, 120,
                               stride * uint32_t(height), 0, 0x00CC0020, 28000, 28000};
    const std::vector<uint32_t> header = {40, uint32_t(width), uint32_t(height), 0x00180001, 0, 0, 0, 0, 0, 0};
    w.insert(w.end(), header.begin(), header.end());
    w.resize(w.size() + stride * uint32_t(height) / 4);
    for (size_t i = 28; i < w.size(); ++i)
        w[i] = uint32_t(i * 2654435761u);   // pixels that do not pack to nothing
    return emfRecord(81, w);
}

QByteArray triangle()
{
    return polyline({{0, 0}, {27999, 0}, {0, 27999}}, 3);
}

QByteArray rectangle()
{
    return emfRecord(43, {0, 0, 27999, 27999});
}

// The scene of one surface whose picture is the metafile, loaded as at the login; true when loaded.
bool loadSceneOf(const QByteArray& metafile, QString* log = nullptr)
{
    QTemporaryDir graph;
    QDir(graph.path()).mkpath(QStringLiteral("emf"));
    QFile f(graph.filePath(QStringLiteral("emf/big.emf")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(metafile);
    f.close();
    const QString text = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"e\" type=\"EMF\" dir=\"emf\\\"/></modeDef>"
                                        "<surfaceDef><surface id=\"big\" entry=\"big\" modeRef=\"e\"/></surfaceDef></gfx>");
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    const bool loaded = SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph.path() + QLatin1Char('/'), scene);
    if (log)
        *log = QString::fromUtf8(module.log().text());
    return loaded;
}

} // namespace

// A few kilobytes of metafile within the bound on the steps of its points and lines froze the
// window: a dashed pen a twentieth of the picture wide along a polyline (66 s), letters in a font of
// 2000 pixels (57 s), triangles or rectangles over the whole picture (29 s, 7.4 s); as a terminal's
// picture the login froze with it. What a metafile draws counts: the pixels it fills, its pen's
// stroke, its letters by their size. At n and 4n (4n as in the report) each shape is refused, with
// the reason, as the scene loads.
TEST(EmfPicture, WhatAMetafileDrawsCountsAgainstTheBound)
{
    struct Shape {
        const char* what;
        int n;
        std::function<QByteArray(int)> records;
    };
    const Shape shapes[] = {
        {"a dashed pen a twentieth of the picture wide along n points", 2475,
         [](int n) { return extendedPen(1400, true) + zigzag(n); }},
        {"n letters of 2000 pixels, a hundred to a text", 1000,
         [](int n) { return fontOf(-14000) + repeated(n / 100, textOf(100, 14000)); }},
        {"n triangles over the whole picture", 500, [](int n) { return repeated(n, triangle()); }},
        {"n rectangles over the whole picture", 500, [](int n) { return repeated(n, rectangle()); }},
        // Records that draw nothing, each a path or a group of its own in the SVG: 174,733 clip
        // records (4 MB) held the login for 5 s counted as 180,000 steps.
        {"n clip records", 15000, [](int n) { return repeated(n, emfRecord(30, {0, 0, 27000, 27000})); }},
        {"n exclude-clip records", 15000, [](int n) { return repeated(n, emfRecord(29, {0, 0, 27000, 27000})); }},
        {"n saved states each with a transform and a clip", 10000,
         [](int n) { return repeated(n, emfRecord(33, {}) + worldTimes(1.0f) + emfRecord(30, {0, 0, 27000, 27000})); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        QString log;
        bool loaded = true;
        const test::GrowthBound bound(1000 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(
            shape.n, [&](int n) { return metafileOf(shape.records(n), 28000); },
            [&](const QByteArray& metafile) { loaded = loadSceneOf(metafile, &log); });
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(log.contains(QStringLiteral("big.emf: drawing it takes more than 40000000 steps"))) << log.toStdString();
        EXPECT_LT(g.msAt4N, 1000 * test::kTimeAllowance) << "the login waits for it";
        EXPECT_LT(g.msAt4N, std::max(8 * g.msAtN, 50.0)) << g.msAtN << " ms at n";
        EXPECT_LT(g.peakMiBAt4N, 16) << "refused before its picture is made";
    }
}

// Within the bound (three quarters of it) each kind of drawing takes well under a second, at the
// largest size.
TEST(EmfPicture, AMetafileWithinTheBoundDrawsInUnderASecond)
{
    struct Case {
        const char* what;
        QByteArray records;
    } cases[] = {
        {"18 triangles over the whole picture", repeated(18, triangle())},
        {"18 ellipses over the whole picture", repeated(18, emfRecord(42, {0, 0, 27999, 27999}))},
        {"a polyline of 3,400 points across", zigzag(3400)},
        {"a dashed pen a twentieth of the picture wide along 300 points", extendedPen(1400, true) + zigzag(300)},
        {"2,200 letters of 20 pixels", fontOf(-140) + repeated(22, textOf(100, 140))},
        {"100 letters of 600 pixels", fontOf(-4200) + textOf(100, 4200)},
        {"15 letters of 2000 pixels", fontOf(-14000) + textOf(15, 14000)},
        {"10,000 short lines", repeated(10000, emfRecord(27, {1, 1}) + emfRecord(54, {8, 8}))},
        // Each of a bitmap's own pixels is converted, packed as a PNG picture, written as text, read
        // back and unpacked, and each it covers is drawn smoothed: counted at a tenth of a step, 60
        // million of them were let through.
        {"a bitmap of 2.25 million pixels over the picture", bitmapOf(1500, 1500)},
        {"31,000 clip records", repeated(31000, emfRecord(30, {0, 0, 27000, 27000}))},
        {"80,000 world transforms", repeated(80000, worldTimes(1.0f))},
        {"22,000 saved states each with a transform and a clip",
         repeated(22000, emfRecord(33, {}) + worldTimes(1.0f) + emfRecord(30, {0, 0, 27000, 27000}))},
        {"a path of 1,500 lines across stroked", emfRecord(59, {}) + repeated(750, emfRecord(54, {27999, 0}) + emfRecord(54, {0, 27999}))
                                               + emfRecord(60, {}) + emfRecord(64, {0, 0, 28000, 28000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray metafile = metafileOf(c.records, 28000);
        EmfHeader header;
        QString why;
        ASSERT_TRUE(EmfPicture::readHeader(metafile, header, why)) << why.toStdString();
        EXPECT_GT(header.work, 0.6 * EmfPicture::kMaxDrawWork) << "near the bound";
        QImage picture;
        double ms = 0;
        double peakMiB = 0;
        tvk::test::timeAndPeak([](int) { return 0; },
                               [&](int) { ASSERT_TRUE(EmfPicture::render(metafile, 64u << 20, picture, why)) << why.toStdString(); },
                               0, ms, peakMiB);
        EXPECT_EQ(picture.size(), QSize(4000, 4000));
        // About 0.3 s a case on a quiet machine; the bound leaves room for a busy one and still fails
        // a drawing the work count let through (those took 7 to 66 s).
        EXPECT_LT(ms, 2000 * tvk::test::kTimeAllowance);
    }
}

// The mapping of logical units counts: a picture drawn small and enlarged by the window and
// viewport extents or by the world transform covers what it covers when shown.
TEST(EmfPicture, TheDrawingWorkCountsWhatTheMappingEnlarges)
{
    const auto work = [](const QByteArray& records) {
        EmfHeader header;
        QString why;
        EXPECT_TRUE(EmfPicture::readHeader(metafileOf(records, 28000), header, why)) << why.toStdString();
        return header.work;
    };
    const auto worldScale = [](float factor) {
        std::vector<uint32_t> w(6, 0);
        std::memcpy(&w[0], &factor, 4);
        std::memcpy(&w[3], &factor, 4);
        return emfRecord(35, w);
    };
    const QByteArray small = emfRecord(43, {0, 0, 279, 279});
    const double plain = work(small);
    EXPECT_GT(work(emfRecord(17, {8}) + emfRecord(9, {28, 28}) + emfRecord(11, {2800, 2800}) + small), 20 * plain);
    EXPECT_GT(work(worldScale(100) + small), 20 * plain);
    // (Against the same records without the enlargement: each transform record costs steps of its own.)
    EXPECT_NEAR(work(worldScale(100) + emfRecord(36, {0, 0, 0, 0, 0, 0, 1}) + small),
                work(worldScale(1) + emfRecord(36, {0, 0, 0, 0, 0, 0, 1}) + small), 10);
    // A state saved before the enlargement comes back with it.
    EXPECT_NEAR(work(emfRecord(33, {}) + worldScale(100) + emfRecord(34, {uint32_t(-1)}) + small),
                work(emfRecord(33, {}) + worldScale(1) + emfRecord(34, {uint32_t(-1)}) + small), 10);
    // A hollow brush fills nothing, the empty pen strokes nothing.
    EXPECT_LT(work(emfRecord(39, {3, 1, 0, 0}) + emfRecord(37, {3}) + emfRecord(37, {0x80000008u}) + repeated(20, rectangle())),
              1.0e6);
    EXPECT_FALSE(std::isnan(work(worldScale(std::numeric_limits<float>::quiet_NaN()) + small)));
    // Transforms that enlarge and shrink in turn cancel, as when drawn: a program that draws each
    // part in a scale of its own multiplied the bound by 2 a pair (a 27 x 7 pixel chart was refused as
    // more than 40 million steps).
    const auto multiply = [](float factor, uint32_t mode) {
        std::vector<uint32_t> w(7, 0);
        std::memcpy(&w[0], &factor, 4);
        std::memcpy(&w[3], &factor, 4);
        w[6] = mode;
        return emfRecord(36, w);
    };
    for (const uint32_t mode : {2u, 3u}) {
        SCOPED_TRACE(mode == 2 ? "multiplied from the left" : "from the right");
        EXPECT_NEAR(work(repeated(40, multiply(16, mode) + multiply(1.0f / 16, mode)) + small),
                    work(repeated(40, multiply(1, mode) + multiply(1, mode)) + small), 100);
        EXPECT_GT(work(repeated(2, multiply(16, mode)) + small), 20 * plain) << "what stays enlarged counts";
    }
    // A rotation enlarges nothing; a product past any finite size counts until the transform is set.
    const auto rotation = [](float angle) {
        std::vector<uint32_t> w(6, 0);
        const float m[4] = {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle)};
        std::memcpy(w.data(), m, sizeof m);
        return emfRecord(35, w);
    };
    EXPECT_NEAR(work(rotation(0.7f) + small), work(worldScale(1) + small), 10);
    const float huge = std::numeric_limits<float>::max();
    EXPECT_GT(work(repeated(3, multiply(huge, 2)) + repeated(3, multiply(1 / huge, 2)) + small), 20 * plain);
    EXPECT_NEAR(work(repeated(3, multiply(huge, 2)) + worldScale(1) + small),
                work(repeated(3, multiply(1, 2)) + worldScale(1) + small), 10);
}

TEST(EmfPicture, TheSizeLimitIsASettingWithASensibleDefault)
{
    test::ScopedRegistry registry;
    const QString key = QStringLiteral("SOFTWARE\\Halvren\\Gfx");
    EXPECT_EQ(EmfPicture::maxBytes(), EmfPicture::kDefaultMaxBytes) << "nothing set";
    struct Case {
        QString value;
        uint32_t limit;
    } cases[] = {
        {QStringLiteral("65536"), 65536},
        {QStringLiteral("0"), EmfPicture::kDefaultMaxBytes},
        {QString::number(EmfPicture::kLimitMaxBytes + 1), EmfPicture::kDefaultMaxBytes},
        {QStringLiteral("a lot"), EmfPicture::kDefaultMaxBytes},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RegAccess().WriteRegString(HKEY_CURRENT_USER, key, QStringLiteral("MaxMetafileSize"), c.value));
        EXPECT_EQ(EmfPicture::maxBytes(), c.limit) << c.value.toStdString();
    }

    // A file over the limit is refused before it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.emf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(terminalEmf());
    f.write(QByteArray(4096, '\0'));
    f.close();
    QImage picture;
    QString why;
    EXPECT_FALSE(EmfPicture::load(path, 1024, picture, why));
    EXPECT_EQ(why, QStringLiteral("longer than 1024 bytes"));
    EXPECT_FALSE(EmfPicture::load(dir.filePath(QStringLiteral("none.emf")), 1024, picture, why));
    EXPECT_EQ(why, QStringLiteral("not found"));
}

TEST(EmfScene, MetafileSurfacesTakeASeventhOfTheirSizeAndTheirFramesStandSideBySide)
{
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    ASSERT_TRUE(SceneLoader(module, QStringLiteral("Station Graph")).load(kEmfGraph, scene))
        << module.log().text().constData();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QLatin1Char('|')).toStdString();

    const CGfxSurfaceMode* coupler = scene.surface(QStringLiteral("coupler"));
    ASSERT_TRUE(coupler);
    EXPECT_EQ(coupler->whole, (Rect{0, 0, 50, 100}));
    EXPECT_EQ(scene.surface(QStringLiteral("end"))->whole, (Rect{0, 0, 12, 100}));

    // The lamps: one file a frame, each 6 x 6, one pixel apart.
    const CGfxSurfaceMode* lamp = scene.surface(QStringLiteral("lamp"));
    ASSERT_TRUE(lamp);
    ASSERT_EQ(lamp->frames.size(), 3u);
    EXPECT_EQ(lamp->frameRect(QStringLiteral("off")), (Rect{0, 0, 6, 6}));
    EXPECT_EQ(lamp->frameRect(QStringLiteral("inOn")), (Rect{7, 0, 13, 6}));
    EXPECT_EQ(lamp->frameRect(QStringLiteral("outOn")), (Rect{14, 0, 20, 6}));
    EXPECT_EQ(lamp->whole, (Rect{0, 0, 20, 6}));
    EXPECT_EQ(lamp->image.pixel(3, 3), qRgb(70, 70, 70));
    EXPECT_EQ(lamp->image.pixel(10, 3), qRgb(40, 200, 60));
    EXPECT_EQ(lamp->image.pixel(17, 3), qRgb(250, 150, 20));
    EXPECT_EQ(qAlpha(lamp->image.pixel(6, 3)), 0) << "the pixel between two frames";

    // Sprite positions on metafile surfaces are in 1/7 pixel: "49, 112" is 7, 16.
    const auto sprite = scene.sprite(QStringLiteral("lampINPUT0"));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->x, 7);
    EXPECT_EQ(sprite->y, 16);
    EXPECT_EQ(sprite->frame, (Rect{0, 0, 6, 6})) << "the frame of the value 0";
    const auto dout = scene.composite(QStringLiteral("QT2xx4"));
    ASSERT_TRUE(dout);
    EXPECT_TRUE(dout->metafile);
}

TEST(EmfScene, AMetafileThatCannotBeDrawnFailsTheSceneWithItsMessages)
{
    test::ScopedRegistry registry;
    const QByteArray lamp = readFile(kEmfGraph + QStringLiteral("emf/lamp/off.emf"));
    struct Case {
        const char* what;
        QByteArray frameFile;   // written as emf/lamp/off.emf
        QString frameName;      // the emf attribute of the frame
        QString logged;
    } cases[] = {
        {"converted", lamp, QStringLiteral("off"), QString()},
        {"refused by the converter", with32(lamp, kFirstBrushIndex, 99), QStringLiteral("off"),
         QStringLiteral("off.emf: libemf2svg cannot convert it")},
        {"truncated", lamp.left(100), QStringLiteral("off"), QStringLiteral("off.emf: a metafile header of 108 bytes")},
        {"missing", lamp, QStringLiteral("none"), QStringLiteral("none.emf: not found")},
        {"outside the graph folder", lamp, QStringLiteral("..\\..\\..\\off"),
         QStringLiteral("CSI_XML_Create_Alloc:  parse of <surfaceDef> failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir graph;
        ASSERT_TRUE(QDir(graph.path()).mkpath(QStringLiteral("emf/lamp")));
        QFile f(graph.filePath(QStringLiteral("emf/lamp/off.emf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.frameFile);
        f.close();
        const QString text = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"e\" type=\"EMF\" dir=\"emf\\\"/></modeDef>"
                                            "<surfaceDef><surface id=\"lamp\" entry=\"lamp\" modeRef=\"e\">"
                                            "<frame id=\"f\" emf=\"%1\"/></surface></surfaceDef></gfx>")
                                 .arg(c.frameName);
        NativeModule module(QStringLiteral("HvGfxSvr"), false);
        Scene scene;
        forms::ScopedMsgBoxAnswer answers;
        const bool loaded = SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph.path() + QLatin1Char('/'), scene);
        const QByteArray log = module.log().text();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(loaded) << log.constData();
            EXPECT_TRUE(answers.texts().isEmpty());
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Parse of <surfaceDef> failed.")});
        EXPECT_TRUE(log.contains(c.logged.toUtf8())) << log.constData();
        EXPECT_TRUE(scene.surfaces.empty());
    }

    // A limit set below the file's length refuses it the same way.
    ASSERT_TRUE(RegAccess().WriteRegDWord(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Halvren\\Gfx"),
                                          QStringLiteral("MaxMetafileSize"), 100));
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    EXPECT_FALSE(SceneLoader(module, QStringLiteral("Station Graph")).load(kEmfGraph, scene));
    EXPECT_TRUE(module.log().text().contains("coupler.emf: longer than 100 bytes")) << module.log().text().constData();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Parse of <surfaceDef> failed.")});
}

// Frames that name one picture: the picture is drawn once a load, not once for each frame (20 frames
// of one 3.6 MB picture took 11.8 s). A picture made slow to draw by many rectangles, named by 40
// frames, loads about as quickly as when one frame names it.
TEST(EmfScene, APictureNamedByManyFramesIsDrawnOnce)
{
    QByteArray heavy = readFile(kEmfGraph + QStringLiteral("emf/lamp/off.emf"));
    ASSERT_GT(heavy.size(), kFirstRecord + 20);
    QByteArray rectangles;
    const int count = 4000;
    for (int i = 0; i < count; ++i)
        rectangles += emfRecord(43, {static_cast<uint32_t>(i % 30), 0, static_cast<uint32_t>(i % 30 + 2), 30});
    heavy.insert(heavy.size() - 20, rectangles);
    heavy = with32(heavy, 48, static_cast<uint32_t>(heavy.size()));
    heavy = with32(heavy, 52, qFromLittleEndian<quint32>(heavy.constData() + 52) + count);
    QImage picture;
    QString why;
    ASSERT_TRUE(EmfPicture::render(heavy, EmfPicture::kDefaultMaxBytes, picture, why)) << why.toStdString();

    QTemporaryDir graph;
    ASSERT_TRUE(QDir(graph.path()).mkpath(QStringLiteral("emf/lamp")));
    QFile f(graph.filePath(QStringLiteral("emf/lamp/off.emf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(heavy);
    f.close();
    const auto loadWithFrames = [&graph](int frames) {
        QString list;
        for (int i = 0; i < frames; ++i)
            list += QStringLiteral("<frame id=\"f%1\" emf=\"off\"/>").arg(i);
        const QString text = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"e\" type=\"EMF\" dir=\"emf\\\"/></modeDef>"
                                            "<surfaceDef><surface id=\"lamp\" entry=\"lamp\" modeRef=\"e\">%1</surface>"
                                            "<surface id=\"again\" entry=\"lamp\" modeRef=\"e\">%1</surface></surfaceDef></gfx>")
                                 .arg(list);
        NativeModule module(QStringLiteral("HvGfxSvr"), false);
        Scene scene;
        forms::ScopedMsgBoxAnswer answers;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph.path() + QLatin1Char('/'), scene))
            << module.log().text().constData();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(scene.surfaces.size(), 2u);
        if (scene.surfaces.size() == 2u)
            EXPECT_EQ(scene.surfaces[1]->frames.size(), static_cast<size_t>(frames));
        return ms;
    };
    double one = 1e300;
    double many = 1e300;
    for (int run = 0; run < 3; ++run) {
        one = std::min(one, loadWithFrames(1));
        many = std::min(many, loadWithFrames(40));
    }
    EXPECT_LT(many, 5 * one + 20) << "one frame: " << one << " ms, 40 frames: " << many << " ms";
}
