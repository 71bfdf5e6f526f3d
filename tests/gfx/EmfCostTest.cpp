// What the metafiles of a scene cost: a filled shape counts by the length of its edges, a line or
// shape is drawn whole or refused, and the pictures of one scene share one budget of drawing work
// and memory. Each shape at n and 4n is refused with its reason within about a second of processor
// time, or drawn whole.
#include <algorithm>
#include <functional>
#include <vector>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "EmfBuild.h"
#include "native/gfx/scene/EmfPicture.h"
#include "native/gfx/scene/PictureBudget.h"
#include "native/gfx/scene/SceneDefs.h"
#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;
using tvk::test::emfRecord;
using tvk::test::metafileOf;

namespace emfcost {

constexpr int kSide = 28000;   // 4000 pixels

// n 16-bit points zig-zagging across a band 4000 pixels wide and 10 high.
std::vector<uint32_t> zigzagPoints(int n)
{
    std::vector<uint32_t> w;
    for (int i = 0; i < n; ++i)
        w.push_back((i % 2 ? uint32_t(kSide - 1) : 0u) | uint32_t((i * 7) % 70) << 16);
    return w;
}

// A record of 16-bit points (polygon 86, polyline 87) after its bounds and count.
QByteArray pointsRecord(uint32_t type, const std::vector<uint32_t>& points)
{
    std::vector<uint32_t> w = {0, 0, uint32_t(kSide), uint32_t(kSide), uint32_t(points.size())};
    w.insert(w.end(), points.begin(), points.end());
    return emfRecord(type, w);
}

// n points as polygons of `each` points in one record.
QByteArray polyPolygon(int n, int each)
{
    const std::vector<uint32_t> points = zigzagPoints(n);
    const uint32_t polygons = uint32_t(n / each);
    std::vector<uint32_t> w = {0, 0, uint32_t(kSide), uint32_t(kSide), polygons, polygons * uint32_t(each)};
    for (uint32_t i = 0; i < polygons; ++i)
        w.push_back(uint32_t(each));
    w.insert(w.end(), points.begin(), points.begin() + qsizetype(polygons) * each);
    return emfRecord(91, w);
}

QByteArray pathOf(const QByteArray& records, uint32_t use = 62)
{
    return emfRecord(59, {}) + records + emfRecord(60, {}) + emfRecord(use, {0, 0, uint32_t(kSide), uint32_t(kSide)});
}

QByteArray emptyPen()
{
    return emfRecord(37, {0x80000008u});
}

struct SceneLoad {
    bool loaded = false;
    QString log;
    QStringList boxes;
};

// A scene of one surface a metafile, all named by one composite, loaded as at the login.
SceneLoad loadScene(const std::vector<QByteArray>& metafiles)
{
    SceneLoad r;
    QTemporaryDir graph;
    QDir(graph.path()).mkpath(QStringLiteral("emf"));
    QString surfaces;
    QString sprites;
    QString fragments;
    for (size_t i = 0; i < metafiles.size(); ++i) {
        QFile f(graph.filePath(QStringLiteral("emf/m%1.emf").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            return r;
        f.write(metafiles[i]);
        f.close();
        surfaces += QStringLiteral("<surface id=\"s%1\" entry=\"m%1\" modeRef=\"e\"/>").arg(i);
        sprites += QStringLiteral("<sprite id=\"p%1\" surfaceRef=\"s%1\"/>").arg(i);
        fragments += QStringLiteral("<fragment ref=\"p%1\"/>").arg(i);
    }
    const QString text = QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"e\" type=\"EMF\" dir=\"emf\\\"/></modeDef>"
                                        "<surfaceDef>%1</surfaceDef><spriteDef>%2</spriteDef>"
                                        "<kompositumDef><kompositum id=\"QT2004\">%3</kompositum></kompositumDef></gfx>")
                             .arg(surfaces, sprites, fragments);
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    r.loaded = SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph.path() + QLatin1Char('/'), scene);
    r.log = QString::fromUtf8(module.log().text());
    r.boxes = answers.texts();
    return r;
}


// A filled polygon of the empty pen zig-zagging across a band of 4000 x 10 pixels was counted by its
// points and its box: 64 KB of it counted a two-hundredth of the bound and held the login 4.4 s,
// 2.5 MB 152 s. The filler walks every edge, and the converter strokes them all the same: each
// shape at n and 4n is refused as the scene loads.
TEST(EmfCost, AFillCountsByTheLengthOfItsEdges)
{
    struct Shape {
        const char* what;
        int n;
        std::function<QByteArray(int)> records;
    };
    const Shape shapes[] = {
        {"a polygon of n zig-zag points", 4000, [](int n) { return emptyPen() + pointsRecord(86, zigzagPoints(n)); }},
        {"a path of n zig-zag points filled", 4000,
         [](int n) { return emptyPen() + pathOf(pointsRecord(87, zigzagPoints(n))); }},
        {"a path of n zig-zag points stroked and filled", 4000,
         [](int n) { return emptyPen() + pathOf(pointsRecord(87, zigzagPoints(n)), 63); }},
        {"n zig-zag points as polygons of 100", 4000, [](int n) { return emptyPen() + polyPolygon(n, 100); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        SceneLoad load;
        const test::GrowthBound bound(1000 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(
            shape.n, [&](int n) { return metafileOf(shape.records(n), kSide); },
            [&](const QByteArray& metafile) { load = loadScene({metafile}); });
        EXPECT_FALSE(load.loaded);
        EXPECT_TRUE(load.log.contains(QStringLiteral("m0.emf: drawing it takes more than 40000000 steps")))
            << load.log.toStdString();
        EXPECT_LT(g.msAt4N, 1000 * test::kTimeAllowance) << "the login waits for it";
        EXPECT_LT(g.peakMiBAt4N, 16) << "refused before its picture is made";
    }
}

// A fill just within the bound is drawn in under a second.
TEST(EmfCost, AFillWithinTheBoundDrawsInUnderASecond)
{
    const QByteArray metafile = metafileOf(emptyPen() + pointsRecord(86, zigzagPoints(1600)), kSide);
    EmfHeader header;
    QString why;
    ASSERT_TRUE(EmfPicture::readHeader(metafile, header, why)) << why.toStdString();
    EXPECT_GT(header.work, 0.6 * EmfPicture::kMaxDrawWork) << "near the bound";
    QImage picture;
    // The best of three draws: a machine busy with other work takes from one now and then.
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        double ms = 0;
        double peakMiB = 0;
        test::timeAndPeak([](int) { return 0; },
                          [&](int) { EXPECT_TRUE(EmfPicture::render(metafile, 64u << 20, picture, why)) << why.toStdString(); },
                          0, ms, peakMiB);
        best = std::min(best, ms);
    }
    EXPECT_EQ(picture.size(), QSize(4000, 4000));
    EXPECT_EQ(qAlpha(picture.pixel(2000, 5)), 255) << "the band is filled";
    EXPECT_LT(best, 1000 * test::kTimeAllowance);
}


// A comb of n points along the top of a picture 100 pixels wide, then down to its bottom corners:
// only when the last points are drawn is the lower left filled (polygon) or crossed (polyline).
QByteArray comb(uint32_t type, int n)
{
    std::vector<uint32_t> w;
    for (int i = 0; i < n - 2; ++i)
        w.push_back(i % 2 ? 7u : 0u);
    w.push_back(699u | 699u << 16);
    w.push_back(0u | 699u << 16);
    std::vector<uint32_t> r = {0, 0, 700, 700, uint32_t(w.size())};
    r.insert(r.end(), w.begin(), w.end());
    return emfRecord(type, r);
}

// A solid geometric pen 10 pixels wide.
QByteArray widePen()
{
    return emfRecord(95, {1, 0, 0, 0, 0, 0x00010000u, 70, 0, 0xFF, 0, 0}) + emfRecord(37, {1});
}

bool opaqueNear(const QImage& picture, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qAlpha(picture.pixel(x + dx, y + dy)) == 255)
                return true;
    return false;
}


// A path of more than 32767 elements was drawn cut short and reported as drawn. A line or shape is
// drawn whole up to that length, and refused with its reason past it.
TEST(EmfCost, ALineOrShapeIsDrawnWholeOrRefused)
{
    struct Case {
        const char* what;
        QByteArray records;
        QString refused;   // empty: drawn whole
        QPoint drawnAt;    // a pixel only the last points draw
    } cases[] = {
        {"a polygon of 32766 points", comb(86, 32766), {}, QPoint(10, 90)},
        {"a polygon of 32767 points", comb(86, 32767), QStringLiteral("a line or shape of 32768 points"), {}},
        {"a polyline of 32767 points", widePen() + comb(87, 32767), {}, QPoint(50, 97)},
        {"a polyline of 32768 points", widePen() + comb(87, 32768), QStringLiteral("a line or shape of 32768 points"), {}},
        {"a path of two polylines of 20000 points", pathOf(comb(87, 20000) + comb(87, 20000), 64),
         QStringLiteral("a line or shape of 40000 points"), {}},
        {"a region of 7000 rectangles",
         [] {
             std::vector<uint32_t> w = {0, 0, 700, 700, 32 + 7000 * 16, 0, 32, 1, 7000, 7000 * 16, 0, 0, 700, 700};
             for (int i = 0; i < 7000; ++i)
                 w.insert(w.end(), {0, uint32_t(i % 700), 700, uint32_t(i % 700 + 1)});
             return emfRecord(71, w);
         }(),
         QStringLiteral("a line or shape of 35000 points"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        QString why;
        const bool drawn = EmfPicture::render(metafileOf(c.records, 700), 64u << 20, picture, why);
        if (c.refused.isEmpty()) {
            ASSERT_TRUE(drawn) << why.toStdString();
            EXPECT_TRUE(opaqueNear(picture, c.drawnAt.x(), c.drawnAt.y())) << "drawn to its last point";
        } else {
            EXPECT_FALSE(drawn);
            EXPECT_TRUE(why.startsWith(c.refused)) << why.toStdString();
        }
    }
    // At n and 4n a long polygon is refused at once.
    SceneLoad load;
    const test::GrowthBound bound(1000 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(
        40000, [](int n) { return metafileOf(comb(86, n), 700); },
        [&](const QByteArray& metafile) { load = loadScene({metafile}); });
    EXPECT_FALSE(load.loaded);
    EXPECT_TRUE(load.log.contains(QStringLiteral("m0.emf: a line or shape of"))) << load.log.toStdString();
    EXPECT_LT(g.msAt4N, 1000 * test::kTimeAllowance);
}

// Twenty metafiles each within its own bound, named by one composite, held the login 6.6 s and
// 1.32 GB. The pictures of a scene share one budget: at n and 4n pictures the load is refused with
// the reason in its box, within about a second and without holding the pictures past the budget.
TEST(EmfCost, TheScenesPicturesShareOneBudget)
{
    struct Shape {
        const char* what;
        int n;
        QByteArray picture;
        QString reason;
    };
    const QByteArray triangle = pointsRecord(86, {0, 27999, 27999u << 16});
    const Shape shapes[] = {
        {"n pictures of 4000 x 4000 pixels", 3, metafileOf(emfRecord(43, {0, 0, 70, 70}), kSide),
         QStringLiteral("the scene's pictures would hold 48000000 pixels, more than the 33554432 of its budget")},
        {"n pictures each near the drawing bound", 2,
         metafileOf(QByteArray(triangle).repeated(18), kSide), QStringLiteral("making the scene's pictures would take")},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        SceneLoad load;
        const test::GrowthBound bound(1500 * test::kTimeAllowance);
        const test::Growth g = test::measureGrowth(
            shape.n, [&](int n) { return std::vector<QByteArray>(size_t(n), shape.picture); },
            [&](const std::vector<QByteArray>& metafiles) { load = loadScene(metafiles); });
        EXPECT_FALSE(load.loaded);
        ASSERT_EQ(load.boxes.size(), 1);
        EXPECT_TRUE(load.boxes.front().contains(QStringLiteral("take more than the scene may"))) << load.boxes.front().toStdString();
        EXPECT_TRUE(load.boxes.front().contains(shape.reason)) << load.boxes.front().toStdString();
        EXPECT_TRUE(load.log.contains(shape.reason)) << load.log.toStdString();
        EXPECT_LT(g.msAt4N, 1500 * test::kTimeAllowance) << "the login waits for it";
        EXPECT_LT(g.peakMiB, 200) << "no more pictures held than the budget allows";
    }
    // Within the budget the pictures load.
    const SceneLoad two = loadScene({shapes[0].picture, shapes[0].picture});
    EXPECT_TRUE(two.loaded) << two.log.toStdString();
    EXPECT_TRUE(two.boxes.isEmpty());
}

} // namespace emfcost
