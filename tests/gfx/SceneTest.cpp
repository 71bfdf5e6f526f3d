// The scene file loader, the frame choice of the animators, the composite naming rules, the
// layout and hit tests of the device pictures, and the print and snapshot geometry.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "native/gfx/GfxModule.h"
#include "native/gfx/draw/GfxOutput.h"
#include "native/gfx/scene/GfxView.h"
#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;

namespace {

// The path ends in a slash because the loader's expected messages, and the tests below, append
// names such as "bmp/none.bmp" or "xml/gfx.xml" to it directly.
const QString kGraph = QStringLiteral(TVK_RESOURCES_DIR "/Resource/Graph/gfx/");

// A scene of the shipped pictures: a coupler 50 wide, a terminal 20 wide with two lamps.
QString sceneText(const QString& body, const QString& version = QStringLiteral("1.0.0.0"))
{
    // The body goes in behind the complete base sections, so a test adds its own <surfaceDef> or
    // <spriteDef> as a second section that can refer to "b", "lamp" or "coupler" above. Both texts
    // are put in by one arg call, which works in a single pass, so a percent sign in the body is
    // not taken for a place marker. The "out" animator shows "on" for a value with bit 0 set and
    // "off" otherwise.
    return QStringLiteral("<gfx version=\"%1\">"
                          "<modeDef><mode id=\"b\" type=\"BMP\" dir=\"bmp\\\"/></modeDef>"
                          "<surfaceDef><surface id=\"coupler\" entry=\"coupler\" modeRef=\"b\"/>"
                          "<surface id=\"ain\" entry=\"ain\" modeRef=\"b\"/>"
                          "<surface id=\"lamp\" entry=\"lamp\" modeRef=\"b\">"
                          "<frame id=\"off\" rect=\"0, 0, 6, 6\"/><frame id=\"on\" rect=\"12, 0, 18, 6\"/></surface>"
                          "</surfaceDef>"
                          "<animatorDef><animator id=\"out\" surfaceRef=\"lamp\" size=\"1\" type=\"OUTPUT\">"
                          "<switch mask=\"1\" frameRef=\"on\"/><switch frameRef=\"off\"/></animator></animatorDef>"
                          "<spriteDef><sprite id=\"coupler\" surfaceRef=\"coupler\"/>"
                          "<sprite id=\"ain\" surfaceRef=\"ain\"/>"
                          "<sprite id=\"lamp0\" surfaceRef=\"lamp\" animatorRef=\"out\" pos=\"7, 16\"/>"
                          "<sprite id=\"lamp1\" surfaceRef=\"lamp\" animatorRef=\"out\" pos=\"7, 25\"/></spriteDef>"
                          "<kompositumDef>"
                          "<kompositum id=\"HVxxxx\"><fragment ref=\"coupler\"/></kompositum>"
                          "<kompositum id=\"QT3052\"><fragment ref=\"ain\"/><fragment ref=\"lamp0\"/>"
                          "<fragment ref=\"lamp1\"/></kompositum>"
                          "</kompositumDef>%2</gfx>")
        .arg(version, body);
}

// The result and the message boxes are kept apart because they are independent: many broken
// elements are reported although the load as a whole succeeds.
struct Loaded {
    bool ok = false;
    QStringList boxes;
};

// Scene and module belong to the caller, so a test can look into the scene and the module's log
// after the load has returned.
Loaded loadScene(const QString& text, Scene& scene, NativeModule& module)
{
    // This object must exist before the load starts, since the boxes shown meanwhile are collected
    // in it, and its texts have to be copied into the result before it goes out of scope.
    forms::ScopedMsgBoxAnswer answers;
    SceneLoader loader(module, QStringLiteral("Station Graph"));
    Loaded r;
    r.ok = loader.loadText(text, kGraph, scene);
    r.boxes = answers.texts();
    return r;
}

} // namespace

// This test goes through load, which finds the file in the graph folder itself; the other tests of
// this suite hand their text to loadText.
TEST(SceneFile, TheShippedSceneLoadsWithoutAMessageAndDrawsEveryShippedDevice)
{
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    forms::ScopedMsgBoxAnswer answers;
    SceneLoader loader(module, QStringLiteral("Station Graph"));
    ASSERT_TRUE(loader.load(kGraph, scene));
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QLatin1Char('|')).toStdString();
    // Every device name of the shipped stations' process-data copies finds a picture.
    QStringList names;
    // The device names come from the golden files of other tests, so a station added there is
    // checked here too.
    for (const QFileInfo& f : QDir(QStringLiteral(TVK_SOURCE_DIR "/tests/native/golden")).entryInfoList({"*.txt"})) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Everything behind the first "Name=" is the name, blanks included; trimming also takes
        // off the carriage return that is left when a file has two-character line ends.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Device ")) && line.contains(QLatin1String("Name=")))
                names << line.section(QStringLiteral("Name="), 1).trimmed();
    }
    // Stations share many device types, so without this the count below would be of lines and not
    // of different names.
    names.removeDuplicates();
    names.removeAll(QString());
    // Without this lower bound an empty or moved folder would leave the loop below with nothing to
    // check, and the test would pass.
    ASSERT_GT(names.size(), 20);
    // A name for which the naming rules give no candidate belongs to a family without pictures and
    // is passed over; a name with candidates must find one of them in the scene.
    for (const QString& name : names)
        if (!CGfxView::compositeCandidates(name).isEmpty())
            EXPECT_TRUE(CGfxView::FindComposite(name, scene, module.log())) << name.toStdString();
    // The digital output terminal of the demo station has four switchable lamps over its body.
    const auto dout = scene.composite(QStringLiteral("QT2xx4"));
    // The check has to stop the test here, since the next line follows the pointer.
    ASSERT_TRUE(dout);
    // Five parts are the body and its four lamps.
    EXPECT_EQ(dout->parts.size(), 5u);
}

TEST(SceneFile, BrokenFilesAreReportedWithTheirText)
{
    const QString ok = QString();
    // The rows fall into two groups. A bad version, an unknown element, a surface that cannot be
    // built or a composite with bad attributes refuses the whole scene. A bad mode, frame,
    // animator, switch, sprite or fragment is reported and the load still returns true.
    struct Case {
        // Shown by SCOPED_TRACE, so a failure in the loop names its row.
        const char* what;
        QString text;
        // The value loadText has to return; true does not mean that nothing was reported.
        bool loads;
        // One entry for each box, with the messages of a box joined by line breaks. Equal messages
        // are counted: two switches of an animator on an unknown surface give one line ending in
        // "(2 times)". A composite with mixed units gives two different lines in one box, for the
        // element and for its section.
        QStringList boxes;
    } cases[] = {
        {"no version", QStringLiteral("<gfx><modeDef/></gfx>"), false, {"No or invalid <gfx> version attribute"}},
        {"four dots", sceneText(ok, QStringLiteral("1.0.0.0.0")), false, {"No or invalid <gfx> version attribute"}},
        {"letters", sceneText(ok, QStringLiteral("1.0.a.0")), false, {"No or invalid <gfx> version attribute"}},
        {"version 2", sceneText(ok, QStringLiteral("2.0.0.0")), false, {"Incompatible <gfx> version"}},
        {"version 1.1", sceneText(ok, QStringLiteral("1.1.0.0")), false, {"Incompatible <gfx> version"}},
        // A note for the reader of the file is no part of the scene, wherever it stands.
        {"comments and instructions among the elements",
         sceneText(QStringLiteral("<!-- x --><?editor keep?><surfaceDef><!-- s --><surface id=\"s\" entry=\"lamp\" "
                                  "modeRef=\"b\"><!-- f --><?editor f?><frame id=\"on\" rect=\"0, 0, 6, 6\"/></surface>"
                                  "</surfaceDef><animatorDef><!-- a --><animator id=\"a\" surfaceRef=\"s\" size=\"1\" "
                                  "type=\"INPUT\"><!-- w --><switch frameRef=\"on\"/></animator></animatorDef>"
                                  "<spriteDef><?editor x?><sprite id=\"x\" surfaceRef=\"s\" animatorRef=\"a\"/></spriteDef>")),
         true, {}},
        {"unknown element", sceneText(QStringLiteral("<extra/>")), false, {"unknown tag"}},
        {"mode of another type", sceneText(QStringLiteral("<modeDef><mode id=\"m\" type=\"PNG\" dir=\"a\"/></modeDef>")),
         true, {"parse of  <mode>  failed"}},
        {"surface of an unknown mode",
         sceneText(QStringLiteral("<surfaceDef><surface id=\"s\" entry=\"din\" modeRef=\"nope\"/></surfaceDef>")), false,
         {"Parse of <surfaceDef> failed."}},
        {"picture missing",
         sceneText(QStringLiteral("<surfaceDef><surface id=\"s\" entry=\"none\" modeRef=\"b\"/></surfaceDef>")), false,
         {QStringLiteral("LoadImage\n") + kGraph + QStringLiteral("bmp/none.bmp: not found\nParse of <surfaceDef> failed.")}},
        {"picture outside the graph folder",
         sceneText(QStringLiteral("<surfaceDef><surface id=\"s\" entry=\"..\\..\\..\\x\" modeRef=\"b\"/></surfaceDef>")),
         false, {"Parse of <surfaceDef> failed."}},
        {"frame without rect",
         sceneText(QStringLiteral("<surfaceDef><surface id=\"s\" entry=\"lamp\" modeRef=\"b\"><frame id=\"f\"/>"
                                  "</surface></surfaceDef>")),
         true, {"parse of <frame> failed"}},
        {"animator of no known type",
         sceneText(QStringLiteral("<animatorDef><animator id=\"a\" surfaceRef=\"lamp\" size=\"1\" type=\"IN\"/></animatorDef>")),
         true, {"parse of  <animator>  failed"}},
        {"switch with a bad mask",
         sceneText(QStringLiteral("<animatorDef><animator id=\"a\" surfaceRef=\"lamp\" size=\"1\" type=\"INPUT\">"
                                  "<switch mask=\"zz\" frameRef=\"on\"/></animator></animatorDef>")),
         true, {"parse of <switch> failed"}},
        {"animator of an unknown surface",
         sceneText(QStringLiteral("<animatorDef><animator id=\"a\" surfaceRef=\"nope\" size=\"1\" type=\"INPUT\">"
                                  "<switch frameRef=\"on\"/><switch frameRef=\"off\"/></animator></animatorDef>")),
         true, {"parse of <switch> failed (2 times)"}},
        {"sprite of an unknown animator",
         sceneText(QStringLiteral("<spriteDef><sprite id=\"x\" surfaceRef=\"lamp\" animatorRef=\"nope\"/></spriteDef>")),
         true, {"Ausnahme mit dem Code 0x80004005 gefangen."}},
        {"sprite without surface",
         sceneText(QStringLiteral("<spriteDef><sprite id=\"x\"/></spriteDef>")), true, {"Ausnahme mit dem Code 0x1 gefangen."}},
        {"sprite of an unknown surface",
         sceneText(QStringLiteral("<spriteDef><sprite id=\"x\" surfaceRef=\"nope\"/></spriteDef>")), true,
         {"parse of <sprite> failed"}},
        {"other element among sprites",
         sceneText(QStringLiteral("<spriteDef><!-- fine --><image/></spriteDef>")), true,
         {"tag must either be <sprite> or <!-- comment -->"}},
        {"fragment of nothing",
         sceneText(QStringLiteral("<kompositumDef><kompositum id=\"k\"><fragment ref=\"nope\"/></kompositum></kompositumDef>")),
         true, {"parse of <fragment> failed"}},
        {"composite of mixed units",
         sceneText(QStringLiteral("<kompositumDef><kompositum id=\"k\" pos=\"1px, 2um\"/></kompositumDef>")), false,
         {"parse of <kompositum> failed\nparse of  kompositumDef  failed"}},
        {"composite without id",
         sceneText(QStringLiteral("<kompositumDef><kompositum/></kompositumDef>")), false,
         {"parse of <kompositum> failed\nparse of  kompositumDef  failed"}},
        {"composite containing itself",
         sceneText(QStringLiteral("<kompositumDef><kompositum id=\"k\"><fragment ref=\"k\"/></kompositum></kompositumDef>")),
         true, {"parse of <fragment> failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Module and scene are new for each row, so nothing an earlier row loaded or logged can
        // satisfy a reference or change a message of this one.
        NativeModule module(QStringLiteral("HvGfxSvr"), false);
        Scene scene;
        const Loaded r = loadScene(c.text, scene, module);
        EXPECT_EQ(r.ok, c.loads);
        // The whole list is compared, so a box too many fails a row just as a missing one does,
        // and a row with an empty list demands silence.
        EXPECT_EQ(r.boxes, c.boxes);
    }
}

// References are found by an index: a scene of many frames, animators and sprites each naming
// another by id loads in time in proportion to the file (each id was searched for in its list).
TEST(SceneFile, ManyReferencesLoadInLinearTime)
{
    // The references run against the order of the lists: with n = 1500, animator a0 names frame
    // f1499 and sprite s0 names a1499 and f1499. A search from the front would walk nearly the
    // whole list for the early elements, which makes a quadratic load show up clearly.
    const auto make = [](int n) {
        QString frames;
        QString animators;
        QString sprites;
        QString parts;
        for (int i = 0; i < n; ++i) {
            frames += QStringLiteral("<frame id=\"f%1\" rect=\"0, 0, 6, 6\"/>").arg(i);
            animators += QStringLiteral("<animator id=\"a%1\" surfaceRef=\"lamp\" size=\"1\" type=\"INPUT\">"
                                        "<switch frameRef=\"f%2\"/></animator>").arg(i).arg(n - 1 - i);
            // The second marker stands twice in this text and both places get the same number, so
            // a sprite names the animator and the frame of one index.
            sprites += QStringLiteral("<sprite id=\"s%1\" surfaceRef=\"lamp\" animatorRef=\"a%2\" frameRef=\"f%2\"/>")
                           .arg(i)
                           .arg(n - 1 - i);
            parts += QStringLiteral("<fragment ref=\"s%1\"/>").arg(n - 1 - i);
        }
        return QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"b\" type=\"BMP\" dir=\"bmp\\\"/></modeDef>"
                              "<surfaceDef><surface id=\"lamp\" entry=\"lamp\" modeRef=\"b\">%1</surface></surfaceDef>"
                              "<animatorDef>%2</animatorDef><spriteDef>%3</spriteDef>"
                              "<kompositumDef><kompositum id=\"K\">%4</kompositum></kompositumDef></gfx>")
            .arg(frames, animators, sprites, parts);
    };
    // The load is measured at n and at 4n, here 1500 and 6000 elements of each kind. The ASSERT
    // checks inside leave only this lambda, not the test.
    const test::Growth g = test::measureGrowth(1500, make, [](const QString& text) {
        NativeModule module(QStringLiteral("HvGfxSvr"), false);
        Scene scene;
        forms::ScopedMsgBoxAnswer answers;
        ASSERT_TRUE(SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, kGraph, scene))
            << module.log().text().constData();
        // Taking the front of an empty list would be undefined, so this stops the run first.
        ASSERT_FALSE(scene.sprites.empty());
        // All frames have the same rectangle, so this shows that the sprite's frame was resolved,
        // whichever index it named.
        EXPECT_EQ(scene.sprites.front()->frame, (Rect{0, 0, 6, 6}));
        EXPECT_TRUE(scene.composite(QStringLiteral("K")));
    });
    test::expectLinear(g);
}

// Composites that name composites: z0 holds two couplers, each z(i) two z(i-1). Each level doubled
// the work of the load (and of each picture cloned from it); a composite is now built once, and one
// whose items with those of the composites it names pass the bound is refused by name, in one box.
TEST(SceneFile, CompositesThatNameCompositesTwiceAtEachLevelAreBounded)
{
    // Counting the couplers at the bottom, z0 holds 2 items and z(i) holds 2 to the power i + 1,
    // so z11 holds 4096 and z12 would hold 8192.
    QString body = QStringLiteral("<kompositumDef><kompositum id=\"z0\"><fragment ref=\"coupler\"/>"
                                  "<fragment ref=\"coupler\"/></kompositum>");
    // Level 24 would hold 33,554,432 items if it were expanded, far beyond what the time and
    // memory limits below allow.
    for (int i = 1; i <= 24; ++i)
        body += QStringLiteral("<kompositum id=\"z%1\"><fragment ref=\"z%2\"/><fragment ref=\"z%2\"/></kompositum>")
                    .arg(i)
                    .arg(i - 1);
    // A chain of composites, each naming the one before once: deep, not large.
    body += QStringLiteral("<kompositum id=\"c0\"><fragment ref=\"ain\"/></kompositum>");
    // Each link still holds a single item, so the item bound never applies to this chain and only
    // the depth bound can stop it.
    for (int i = 1; i <= 40; ++i)
        body += QStringLiteral("<kompositum id=\"c%1\"><fragment ref=\"c%2\"/></kompositum>").arg(i).arg(i - 1);
    body += QStringLiteral("</kompositumDef>");
    const QString text = sceneText(body);

    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    Loaded r;
    double ms = 0;
    double peakMiB = 0;
    // The measuring helper wants an input for a size, but the text is already made and there is
    // just one size, so the input is a dummy and the real work is in the next lambda.
    auto make = [](int) { return 0; };
    // Captured by reference, because the scene and the boxes of the measured load are examined
    // afterwards.
    auto read = [&](int) { r = loadScene(text, scene, module); };
    test::timeAndPeak(make, read, 0, ms, peakMiB);
    // Refusing a composite does not fail the load; the scene is usable without it.
    EXPECT_TRUE(r.ok);
    EXPECT_LT(ms, 1000 * tvk::test::kTimeAllowance) << "z24 alone took seconds";
    EXPECT_LT(peakMiB, 64);
    const auto z11 = scene.composite(QStringLiteral("z11"));
    ASSERT_TRUE(z11);
    // z11 meets the bound exactly, so this line and the next pin the limit from both sides: 4096
    // items are accepted and the next level is not.
    EXPECT_EQ(z11->expandedItems, SceneLoader::kMaxCompositeItems);
    EXPECT_FALSE(scene.composite(QStringLiteral("z12")));
    ASSERT_TRUE(scene.composite(QStringLiteral("c31")));
    // The same two-sided check for the depth: c31 lies on the limit and c32 is one link past it.
    EXPECT_EQ(scene.composite(QStringLiteral("c31"))->depth, SceneLoader::kMaxCompositeDepth);
    EXPECT_FALSE(scene.composite(QStringLiteral("c32")));
    // z13 to z24 and c33 to c40 name composites that were refused, yet they must not open boxes of
    // their own.
    ASSERT_EQ(r.boxes.size(), 1) << r.boxes.join(QLatin1Char('|')).toStdString();
    // The message names the scene file below the graph folder even when the text was passed in
    // directly, and shows the path with the separators of the platform.
    const QString file = QDir::toNativeSeparators(kGraph + QStringLiteral("xml/gfx.xml"));
    // Only the beginning is compared, since the same box goes on with further messages.
    EXPECT_TRUE(r.boxes[0].startsWith(QStringLiteral("The composite \"z12\" of %1 holds more than 4096 items").arg(file)))
        << r.boxes[0].toStdString();
    EXPECT_TRUE(r.boxes[0].contains(QStringLiteral("The composite \"c32\" of "))) << r.boxes[0].toStdString();

    // A picture of the largest composite holds its items, once each time they are named.
    CloneContext ctx;
    // Clone hands back a base class pointer, so the cast checks that the copy of a composite is
    // itself a composite.
    const auto picture = std::dynamic_pointer_cast<CGfxKompositum>(z11->Clone(ctx));
    ASSERT_TRUE(picture);
    Footprint footprint;
    // The footprint is collected at the origin and goes down into nested composites, so a coupler
    // that is named 4096 times counts 4096 times although it was loaded once.
    picture->AddFootprint(footprint, 0, 0);
    EXPECT_EQ(footprint.items.size(), SceneLoader::kMaxCompositeItems);
}

// A bitmap named by many surfaces is read, decoded and keyed once a load: forty surfaces of one
// 1024 x 1024 picture took forty pictures' time and memory.
TEST(SceneFile, ABitmapNamedByManySurfacesIsReadOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With its slash at the end, as the loader expects of a graph folder.
    const QString graph = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(graph + QStringLiteral("bmp")));
    // This format carries no alpha, so the transparency checked at the end can only come from the
    // loader's treatment of magenta.
    QImage big(1024, 1024, QImage::Format_RGB32);
    big.fill(QColor(0xFF, 0x00, 0xFF));
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter p(&big);
        // The green covers 100 to 599 in both directions; the pixel (200, 200) tested below lies
        // in it and (10, 10) stays magenta.
        p.fillRect(100, 100, 500, 500, Qt::darkGreen);
    }
    ASSERT_TRUE(big.save(graph + QStringLiteral("bmp/big.bmp"), "BMP"));
    const auto sceneOf = [](int surfaces) {
        QString list;
        for (int i = 0; i < surfaces; ++i)
            list += QStringLiteral("<surface id=\"s%1\" entry=\"big\" modeRef=\"b\"/>").arg(i);
        return QStringLiteral("<gfx version=\"1.0.0.0\"><modeDef><mode id=\"b\" type=\"BMP\" dir=\"bmp\\\"/></modeDef>"
                              "<surfaceDef>%1</surfaceDef></gfx>")
            .arg(list);
    };
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    // Each load gets its own scene, and the earlier ones are held to the end of the test; if they
    // were freed, a copy for each surface could escape the memory figures.
    std::vector<std::unique_ptr<Scene>> kept;
    const auto load = [&](const QString& text) {
        kept.push_back(std::make_unique<Scene>());
        forms::ScopedMsgBoxAnswer answers;
        ASSERT_TRUE(SceneLoader(module, QStringLiteral("Station Graph")).loadText(text, graph, *kept.back()));
    };
    // The size 10 serves only as a label here: the run at 10 loads one surface and the other run
    // loads forty, so the two results compare 1 with 40 and not n with 4n.
    const test::Growth g = test::measureGrowth(
        10, [&](int n) { return sceneOf(n == 10 ? 1 : 40); }, load);
    // The scenes are kept, so what a load holds at its end counts: one picture, whatever names it.
    EXPECT_LT(g.msAt4N, 3 * std::max(g.msAtN, 2.0)) << g.msAtN << " ms for one surface, " << g.msAt4N << " for 40";
    // The floor of 1 MiB keeps a tiny first reading from making the limit meaningless. For scale,
    // one decoded picture takes 1024 x 1024 x 4 bytes = 4 MiB, so forty separate copies would need
    // 160 MiB, while the limit is twice the peak for one surface.
    EXPECT_LT(g.peakMiBAt4N, 2 * std::max(g.peakMiBAtN, 1.0)) << g.peakMiBAtN << " MiB, " << g.peakMiBAt4N << " MiB";
    const Scene& forty = *kept.back();
    // This also makes sure that the last scene kept is the one with forty surfaces, on which the
    // following checks depend.
    ASSERT_EQ(forty.surfaces.size(), 40u);
    // Equal addresses mean that the images share one block of pixels. It has to be constBits, as
    // bits would detach a shared image and give it a copy of its own.
    EXPECT_EQ(forty.surfaces.front()->image.constBits(), forty.surfaces.back()->image.constBits());
    EXPECT_EQ(qAlpha(forty.surfaces.back()->image.pixel(10, 10)), 0) << "magenta is transparent";
    EXPECT_EQ(forty.surfaces.back()->image.pixel(200, 200), QColor(Qt::darkGreen).rgba());
}

// Many bad elements make one box that counts them, not one box each before the load ends.
TEST(SceneFile, TheMessagesOfALoadAreShownInOneBox)
{
    // Thirty different missing names give the same message text, because the message does not
    // contain the name; that is what lets them be counted.
    QString fragments;
    for (int i = 0; i < 30; ++i)
        fragments += QStringLiteral("<fragment ref=\"nope%1\"/>").arg(i);
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    const Loaded r = loadScene(
        sceneText(QStringLiteral("<kompositumDef><kompositum id=\"k\">%1</kompositum></kompositumDef>"
                                 "<spriteDef><sprite id=\"x\"/></spriteDef>")
                      .arg(fragments)),
        scene, module);
    EXPECT_TRUE(r.ok);
    // The lines stand in the order of the sections: the thirty fragments come first as one counted
    // line, then the sprite without a surface.
    EXPECT_EQ(r.boxes, QStringList{QStringLiteral("parse of <fragment> failed (30 times)\nAusnahme mit dem Code 0x1 gefangen.")});
}

TEST(SceneFile, AttributeSyntaxes)
{
    int x = 0;
    int y = 0;
    // Plain numbers and px are taken as they are, and um is scaled by 0.0032 pixels: 175000um
    // gives 560 and 87500um gives 280. The fraction is dropped towards zero, so -1000um, which is
    // -3.2, becomes -3 and not -4. Both numbers must carry the same unit, and mm is refused.
    struct Pos {
        const char* text;
        bool ok;
        int x, y;
    } positions[] = {
        {"3, -4", true, 3, -4},       {"10px, 20px", true, 10, 20}, {"175000um, 87500um", true, 560, 280},
        {"-1000um, 1000um", true, -3, 3}, {"1px, 2", false, 0, 0},   {"1mm, 2mm", false, 0, 0},
        {"a, b", false, 0, 0},
    };
    for (const Pos& p : positions) {
        SCOPED_TRACE(p.text);
        // Reset for each row, so that coordinates left by the row before cannot pass for a result.
        x = y = 0;
        EXPECT_EQ(SceneLoader::parseKompositumPos(QString::fromLatin1(p.text), x, y), p.ok);
        // For a refused text only the return value is checked; what the coordinates then hold is
        // left open.
        if (p.ok) {
            EXPECT_EQ(x, p.x);
            EXPECT_EQ(y, p.y);
        }
    }
    Rect r;
    EXPECT_TRUE(SceneLoader::parseRect(QStringLiteral("1, 2, 17, 18"), r));
    // The right edge lies outside the rectangle: 17 - 1 gives a width of 16.
    EXPECT_EQ(r.width(), 16);
    EXPECT_FALSE(SceneLoader::parseRect(QStringLiteral("1, 2, 3"), r));
    EXPECT_EQ(SceneLoader::checkVersion(QStringLiteral("1.0.7.65535")), 1);
    EXPECT_EQ(SceneLoader::checkVersion(QStringLiteral("1.0.7")), -1);
    EXPECT_EQ(SceneLoader::checkVersion(QStringLiteral("1.2.0.0")), 0);
}

TEST(Animation, TheFrameFollowsTheFirstMatchingSwitchAndTheLastIsTheDefault)
{
    CGfxDYNAnimator a;
    // The left edge of each frame is the index of its switch, which lets the table below name the
    // chosen switch by a number. Masks 0x0006 and 0x0002 overlap on purpose: value 2 matches both
    // and must take the earlier one, so the third switch is never chosen here.
    a.switches = {{0x0001, Rect{0, 0, 1, 1}}, {0x0006, Rect{1, 0, 2, 1}}, {0x0002, Rect{2, 0, 3, 1}},
                  {0xFFFF, Rect{3, 0, 4, 1}}};
    struct Case {
        uint32_t value;
        int frame;
    } cases[] = {
        {0, 3},        // no bit: the last switch
        {1, 0},        {2, 1},   // the first of two matching switches
        {3, 0},        {4, 1},
        {8, 3},        // the last mask is never tested
        {0x10002, 1},  // only the low 16 bits count
        {0x10000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const CGfxDYNSwitch* s = chooseSwitch(a, c.value);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frame.left, c.frame);
    }
    // Without switches there is no default either, so callers have to expect a null pointer.
    EXPECT_EQ(chooseSwitch(CGfxDYNAnimator{}, 1), nullptr);
}

TEST(SceneModel, CompositeCandidatesFollowTheNameFamilies)
{
    // The order of the candidates is their priority, from the exact name to the widest family. QT
    // and HV drop what follows the dash and then go straight to the family picture. RG and RJ keep
    // the ending and replace one digit after the other from the right by x. VK has only its full
    // name, and a family without a rule gets an empty list.
    struct Case {
        const char* name;
        QStringList candidates;
    } cases[] = {
        {"QT3052-0000", {"QT3052", "QTxxxx"}},
        {"HV9550-0000", {"HV9550", "HVxxxx"}},
        {"RG2951-B310-0000", {"RG2951-B310-0000", "RG2951-Xxxx-0000", "RG295x-Xxxx-0000", "RG29xx-Xxxx-0000",
                              "RG2xxx-Xxxx-0000", "RGxxxx-Xxxx-0000"}},
        {"RJ3102-0000", {"RJ3102-0000", "RJ3102-0000", "RJ310x-0000", "RJ31xx-0000", "RJ3xxx-0000", "RJxxxx-0000"}},
        {"VK1550-0001", {"VK1550-0001"}},
        {"QV2334-1001", {"QV2334"}},
        {"PQ1234", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGfxView::compositeCandidates(QString::fromLatin1(c.name)), c.candidates) << c.name;

    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    // This scene holds just HVxxxx and QT3052, so one lookup below hits on its first candidate,
    // one on the family and one not at all.
    ASSERT_TRUE(loadScene(sceneText({}), scene, module).ok);
    // The pointers are compared, so the lookup must return the scene's own composite and not a
    // copy of it.
    EXPECT_EQ(CGfxView::FindComposite(QStringLiteral("QT3052-0000"), scene, module.log()), scene.composite("QT3052"));
    EXPECT_EQ(CGfxView::FindComposite(QStringLiteral("HV9550-0000"), scene, module.log()), scene.composite("HVxxxx"));
    EXPECT_FALSE(CGfxView::FindComposite(QStringLiteral("PQ1234"), scene, module.log()));
    const QByteArray log = module.log().text();
    // The missing exact picture is logged even though the family picture was found in its place; a
    // hit on the first candidate, as for QT3052, leaves no such line.
    EXPECT_TRUE(log.contains("id = \"HV9550-0000\" not found")) << log.constData();
    EXPECT_TRUE(log.contains("id = \"PQ1234\" not found"));
    EXPECT_FALSE(log.contains("id = \"QT3052-0000\" not found"));
}

TEST(SceneModel, ACompositeKeepsItsLeftEdgeAtTheFirstPartAndGrowsDownAndRight)
{
    CGfxKompositum k;
    // A bare sprite with just a rectangle is enough, since the composite takes its bounds from the
    // rectangles of its parts.
    auto part = [](Rect r) {
        auto s = std::make_shared<CGfxSprite>();
        s->rect = r;
        return s;
    };
    k.addPart(part({-30, 0, -10, 10}));
    // This part reaches further left, to -50, but the left edge stays at -30 as the first part set
    // it. The right edge stays at -10 because -20 is smaller, and the bottom grows from 10 to 40.
    k.addPart(part({-50, 5, -20, 40}));
    EXPECT_EQ(k.rect, (Rect{-30, 0, -10, 40}));
    k.addPart(part({0, 0, 20, 10}));   // a part at 0 or more moves the left edge only to a smaller value
    EXPECT_EQ(k.rect.left, -30);
    EXPECT_EQ(k.rect.right, 20);
}

namespace {

// Three devices: a coupler HV9550 and two QT3052, with the process data of one output bit per
// lamp; the view binds them to a dispatcher that never goes online.
class ThreeDevices : public testing::Test {
protected:
    void SetUp() override
    {
        // The scene has to be loaded before the devices are added, as each device looks up its
        // picture in it.
        ASSERT_TRUE(loadScene(sceneText({}), scene, module).ok);
        // The stations' fourth device, PQ1234, has no picture and is there to show that it leaves
        // no gap. The second terminal differs from the first on purpose: its channel 0 is an input
        // and its channel 1 an output of a whole byte.
        ASSERT_TRUE(doc.loadXML(QStringLiteral(
            "<Station><Devices><ProcessDataGlobal EndianFormat=\"INTEL\"/>"
            "<Device Name=\"HV9550-0000\" Pos=\"0\"/>"
            "<Device Name=\"QT3052-0000\" Pos=\"1\"><ProcessData>"
            "<Channel Number=\"0\"><Variable Name=\"Output\" Dir=\"OUTPUT\" Type=\"BIT\" Offset=\"0.0\" Table=\"110\"/></Channel>"
            "<Channel Number=\"1\"><Variable Name=\"Output\" Dir=\"OUTPUT\" Type=\"BIT\" Offset=\"0.1\" Table=\"110\"/></Channel>"
            "</ProcessData></Device>"
            "<Device Name=\"QT3052-0000\" Pos=\"2\"><ProcessData>"
            "<Channel Number=\"0\"><Variable Name=\"Input\" Dir=\"INPUT\" Type=\"BIT\" Offset=\"0.0\" Table=\"114\"/></Channel>"
            "<Channel Number=\"1\"><Variable Name=\"Output\" Dir=\"OUTPUT\" Type=\"UINT8\" Offset=\"1.0\" Table=\"110\"/></Channel>"
            "</ProcessData></Device>"
            "<Device Name=\"PQ1234\" Pos=\"3\"/>"
            "</Devices></Station>")));
        // Pictures are laid out in the order in which they are added, so the indices 0 to 2 in the
        // tests follow the order of the devices in the document.
        for (const xml::Node& d : doc.selectNodes(QStringLiteral("/Station/Devices/Device")))
            view.AddDevice(d, &dispatcher, kEndianIntel, scene, module.log());
    }

    // The order of these members matters: measure is built from the module's log and the
    // dispatcher from measure, so each comes after what it is given and is destroyed before it.
    NativeModule module{QStringLiteral("HvGfxSvr"), false};
    Scene scene;
    xml::Document doc;
    DYN_CMeasure measure{module.log()};
    DYN_CDispatcher dispatcher{measure};
    CGfxView view;
};

} // namespace

TEST_F(ThreeDevices, PicturesStandSideBySideAndAnswerHitTestsWhereTheyAre)
{
    // The tests below index up to 2, so a wrong count must end the test here.
    ASSERT_EQ(view.pictures().size(), 3u) << "PQ1234 has no picture";
    // Coupler 50 wide, each terminal 20 wide: the value lines below the terminals take no room
    // while they do not show.
    EXPECT_EQ(view.originOf(1), 50);
    // 50 for the coupler and 20 for the first terminal.
    EXPECT_EQ(view.originOf(2), 70);
    EXPECT_EQ(view.pictures()[0]->rect, (Rect{0, 0, 50, 100}));
    EXPECT_NE(view.pictures()[1], view.pictures()[2]) << "independent clones";

    // Lamp 0 of device 1 lies at (7, 16) of its picture: clickable (a BIT output).
    const int lampX = 50 + 7 + 2;
    // The point is x = 59, two pixels into the lamp, which covers 57 to 63 across and 16 to 22
    // down.
    EXPECT_EQ(view.HoverTest(lampX, 18), kHitClickable);
    CGfxFragment* item = nullptr;
    EXPECT_EQ(view.ClickTest(lampX, 18, &item), kHitClickable);
    // Besides the kind of hit, ClickTest hands out the item that was met, and for a clickable lamp
    // this is the manipulator that switches the output.
    EXPECT_TRUE(dynamic_cast<CGfxDYNManipulator*>(item));
    EXPECT_EQ(view.HoverTest(lampX, 60), kHitNone) << "the body is no clickable item";
    EXPECT_EQ(view.ClickTest(10, 10, &item), kHitInside);

    // Device 2: channel 0 is an input, so the first (output) lamp stays static and still uses the
    // channel; the second lamp's output is a UINT8, which a click does not switch.
    const int second = view.originOf(2) + 9;
    // The point (79, 18) lies on the first lamp of the second terminal, which found no output on
    // channel 0 and therefore answers like the body.
    EXPECT_EQ(view.HoverTest(second, 18), kHitNone);
    // The second lamp, from 25 to 31 down, is bound to its byte output; it is met, but not as
    // something to click.
    EXPECT_EQ(view.HoverTest(second, 27), kHitInside);

    // Dragging 30 pixels right moves every hit 30 pixels right.
    view.Scroll(30, 0);
    EXPECT_EQ(view.HoverTest(lampX + 30, 18), kHitClickable);
    // The coupler now covers 30 to 80, so the old point lies over it; the test asks only that it
    // is no longer clickable.
    EXPECT_NE(view.HoverTest(lampX, 18), kHitClickable);
}

TEST_F(ThreeDevices, ValueLinesListInputsFirstAndStayOutOfTheExtent)
{
    const auto& p2 = view.pictures()[2];
    std::vector<int> flags;
    // A picture's parts hold sprites and value lines mixed, and the cast picks out the lines in
    // the order in which they stand.
    for (const auto& part : p2->parts)
        if (auto* line = dynamic_cast<Gfx_PDT_C*>(part.get()))
            flags.push_back(line->outputFlag());
    // The flag is 0 for an input and 1 for an output, so the terminal's input line stands before
    // its output line.
    EXPECT_EQ(flags, (std::vector<int>{0, 1}));
    // Extent: the pictures only (the right edges include the lines, the extent does not).
    const Rect extent = view.Extent();
    // The pictures are 100 high and the value lines lie below them, so a bottom of 100 shows that
    // the lines are left out.
    EXPECT_EQ(extent.bottom, 100);
    EXPECT_EQ(extent.left, 0);
}

TEST_F(ThreeDevices, WithTheValueLinesShownEachTerminalKeepsRoomForItsWidestValues)
{
    view.setValueLines(true);
    const PictureLayout screen = view.layout(true);
    // Terminal 1's output lines hold one bit each ("out 0x0"), terminal 2's an input bit and a byte.
    int widest = 0;
    // The start of a line plus its reserved width is its right edge within the picture. The
    // reserved width is used because the room must suffice for the widest value and not just the
    // one showing now.
    for (const auto& part : view.pictures()[1]->parts)
        if (auto* line = dynamic_cast<Gfx_PDT_C*>(part.get()))
            widest = std::max(widest, line->x + line->reservedWidth());
    // Terminal 2's own lines start at x = 1 and keep the gap to terminal 1's.
    EXPECT_EQ(view.originOf(2) + 1, 50 + widest + PictureLayout::kTextGap);
    // The parameter decides this and not the switch set above: 50 + 20 gives 70 even while the
    // lines show.
    EXPECT_EQ(view.layout(false).origins[2], 70) << "printing and saving lay out without them";
    // Hit tests follow the pictures where they now stand.
    EXPECT_EQ(view.HoverTest(view.originOf(2) + 9, 27), kHitInside);
    view.setValueLines(false);
    // Turning the lines off must bring the old places back, so no origin of the wider layout may
    // remain in use.
    EXPECT_EQ(view.originOf(2), 70);
}

TEST(PictureLayout, OnlyTextLinesPushAPictureRight)
{
    // Builds a footprint from a list of rectangles, each marked as text or as body, so the layout
    // can be tested without a scene or devices.
    const auto fp = [](std::initializer_list<Footprint::Item> items) {
        Footprint f;
        for (const auto& i : items)
            f.add(i.rect, i.text);
        return f;
    };
    const Footprint::Item terminal{Rect{0, 0, 20, 100}, false};
    constexpr int gap = PictureLayout::kTextGap;
    // Text is kept apart only from things in the same rows. A text ending at 60 and a next text
    // starting at 1 within its picture give the origin 60 + gap - 1. Against a body that starts at
    // 0 the full 50 + gap is needed. Bodies alone follow the right edge: one reaching from -10 to
    // 20 puts the next at 20, and the two overlap by 10.
    struct Case {
        const char* what;
        std::vector<Footprint> pictures;
        std::vector<int> origins;
    } cases[] = {
        {"bodies side by side", {fp({terminal}), fp({terminal}), fp({terminal})}, {0, 20, 40}},
        {"a text under the picture reaches under the next one",
         {fp({terminal, {Rect{1, 101, 90, 114}, true}}), fp({terminal}), fp({terminal})}, {0, 20, 40}},
        {"texts in the same rows stand apart",
         {fp({terminal, {Rect{1, 101, 60, 114}, true}}), fp({terminal, {Rect{1, 101, 60, 114}, true}})},
         {0, 60 + gap - 1}},
        {"a long text pushes the pictures whose texts share its rows",
         {fp({terminal, {Rect{1, 101, 90, 114}, true}}), fp({terminal}), fp({terminal, {Rect{1, 101, 30, 114}, true}})},
         {0, 20, 90 + gap - 1}},
        {"a text that reaches into the next body", {fp({{Rect{0, 0, 20, 10}, false}, {Rect{1, 10, 50, 20}, true}}),
                                                   fp({terminal})},
         {0, 50 + gap}},
        {"bodies may overlap as the scene places them", {fp({{Rect{-10, 0, 20, 100}, false}}), fp({{Rect{-10, 0, 20, 100}, false}})},
         {0, 20}},
    };
    // Each row starts with an empty layout, since place puts a picture relative to those placed
    // before it and appends its origin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureLayout layout;
        for (const Footprint& f : c.pictures)
            layout.place(f);
        EXPECT_EQ(layout.origins, c.origins);
    }
}

// Terminals whose composite has 2,049 items, each with a text line under its picture: every new
// picture was checked against every item of the pictures before it (252 terminals: 75 s at the
// login). The layout now looks only at what reaches where the picture can start.
TEST(PictureLayout, ManyPicturesOfManyItemsAreLaidOutInLinearTime)
{
    QString parts;
    // 2048 lamps and the body make the 2,049 items; the remainder by 2 takes the two lamps of the
    // base scene in turn.
    for (int i = 0; i < 2048; ++i)
        parts += QStringLiteral("<fragment ref=\"lamp%1\"/>").arg(i % 2);
    const QString text = sceneText(QStringLiteral("<kompositumDef><kompositum id=\"QT9999\"><fragment ref=\"ain\"/>%1"
                                                  "</kompositum></kompositumDef>")
                                       .arg(parts));
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    ASSERT_TRUE(loadScene(text, scene, module).ok) << module.log().text().constData();
    const auto make = [](int n) {
        auto doc = std::make_shared<xml::Document>();
        QString devices;
        // The position stands in the text as well, and the text is what gives each terminal a line
        // below its picture; without it no picture would have to be moved for a text.
        for (int i = 0; i < n; ++i)
            devices += QStringLiteral("<Device Name=\"QT9999-0000\" Pos=\"%1\"><CfgTool><TextInfos>"
                                      "<TextInfo>Terminal %1 with a long text</TextInfo></TextInfos></CfgTool></Device>")
                           .arg(i + 1);
        // An EXPECT and not an ASSERT, because this lambda returns a value and ASSERT can only be
        // used where nothing is returned.
        EXPECT_TRUE(doc->loadXML(QStringLiteral("<Station><Devices>%1</Devices></Station>").arg(devices)));
        return doc;
    };
    size_t shown = 0;
    const test::GrowthBound bound(2000 * test::kTimeAllowance);
    const test::Growth g = test::measureGrowth(63, make, [&](const std::shared_ptr<xml::Document>& doc) {
        // A new view for each run, so that pictures of an earlier run do not add to the work of
        // this one.
        CGfxView view;
        for (const xml::Node& d : doc->selectNodes(QStringLiteral("/Station/Devices/Device")))
            view.AddDevice(d, nullptr, kEndianIntel, scene, module.log());
        shown = view.pictures().size();
    });
    // The larger run has 4 x 63 = 252 terminals, and each of them must have got its picture, or
    // the time would be measured on less work than intended.
    EXPECT_EQ(shown, 252u);
    test::expectLinear(g);
    // About 0.8 s here, where every item against every earlier one took 75 s: the bound leaves room
    // for a slower machine and still fails the quadratic layout.
    EXPECT_LT(g.msAt4N, 2000 * test::kTimeAllowance) << "the pictures of 252 terminals";
}

TEST(PrintAndSave, PagesHoldThePicturesThatFitAndEveryJobEnds)
{
    // A printer that accepts every page and keeps what was drawn, so pixels and page counts can be
    // checked without a real device. At 127 dpi one printed dot is one pixel of the picture, which
    // lets the tests compare the numbers directly.
    struct Device : PageDevice {
        int horzRes() const override { return res; }
        int dpiX() const override { return 127; }
        int dpiY() const override { return 127; }
        bool startPage() override { return true; }
        // The page image is copied into the list, so it is still there after the job has ended.
        void drawPage(const QImage& page, const QRect& target) override
        {
            pages.push_back(page);
            targets.push_back(target);
        }
        bool endPage() override { return true; }
        // The printable width in dots, changed below to get a narrow page.
        int res = 1000;
        std::vector<QImage> pages;
        std::vector<QRect> targets;
    };
    // Pictures are composites of one coloured sprite each.
    static QImage red(400, 50, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // The sprite holds a plain pointer to this surface, and so do the copies made from it; being
    // static, the surface outlives the sprites and the view.
    static CGfxSurfaceMode surface;
    surface.image = red;
    surface.whole = Rect{0, 0, 400, 50};
    NativeModule module(QStringLiteral("HvGfxSvr"), false);
    Scene scene;
    auto sprite = std::make_shared<CGfxSprite>();
    sprite->surface = &surface;
    sprite->frame = surface.whole;
    sprite->place(0, 0);
    auto k = std::make_shared<CGfxKompositum>();
    k->id = QStringLiteral("QTxxxx");
    // The sprite is placed before it is added, because the composite takes its own bounds from the
    // rectangle of the part.
    k->addPart(sprite);
    // Put into the scene directly, without a file. The three device names have no picture of their
    // own and fall back to this family picture.
    scene.composites.push_back(k);
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<Station><Devices><Device Name=\"QT1\"/><Device Name=\"QT2\"/>"
                                           "<Device Name=\"QT3\"/></Devices></Station>")));
    CGfxView view;
    for (const xml::Node& d : doc.selectNodes(QStringLiteral("//Device")))
        ASSERT_TRUE(view.AddDevice(d, nullptr, kEndianIntel, scene, module.log()));

    // 1000 printable pixels: 992 after rounding down, two pictures a page.
    Device device;
    QString error;
    // The return value is the number of pages. The pictures stand at 0, 400 and 800; two of them
    // need 800 of the 992 pixels, and the third would end at 1200.
    EXPECT_EQ(printView(view, device, error), 2);
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(device.pages[0].width(), 992);
    EXPECT_EQ(device.pages[0].pixel(799, 10), qRgb(255, 0, 0));
    // The third picture is moved to the next page as a whole and not cut, so the rest of page 1
    // stays white.
    EXPECT_EQ(device.pages[0].pixel(801, 10), qRgb(255, 255, 255));
    EXPECT_EQ(device.pages[1].pixel(10, 10), qRgb(255, 0, 0)) << "the third picture at the left edge of page 2";
    EXPECT_EQ(device.pages[1].pixel(401, 10), qRgb(255, 255, 255));

    // A page narrower than one picture: each picture on a page of its own, clipped, and the job ends.
    Device narrow;
    // The 300 dots are less than the 400 of a picture, so no picture fits. Each page must still
    // move on by one picture, or the job would never come to its end.
    narrow.res = 300;
    EXPECT_EQ(printView(view, narrow, error), 3);

    // Geometry: the extent 201 wide prints 208 wide; 100 x 50 pixels at 600 dpi are 472 x 236 dots.
    EXPECT_EQ(printPageWidth(201, 5000, 600), 208);
    EXPECT_EQ(printPageWidth(1200, 1000, 127), 992);
    // 100 x 600 / 127 is 472.4 and 50 x 600 / 127 is 236.2.
    EXPECT_EQ(mulDiv(100, 600, 127), 472);
    EXPECT_EQ(mulDiv(50, 600, 127), 236);

    // The snapshot: an 8-bit bottom-up bitmap of the whole picture.
    const QImage snap = snapshotImage(view);
    // Three pictures of 400 x 50 side by side, not divided into pages.
    EXPECT_EQ(snap.size(), QSize(1200, 50));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Snap.bmp"));
    // Receives the name of the step that failed, which the last check of this test reads.
    QString step;
    ASSERT_TRUE(writeBmp8(snap, path, step)) << step.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // The fields are read byte by byte as little endian, so the checks do not depend on the byte
    // order of the machine.
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    // The header takes 14 + 40 bytes and the palette 256 x 4, together 1078; without this length
    // the reads below could run past the end.
    ASSERT_GE(b.size(), 1078);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    const quint32 imageSize = 1200 * 50;   // rows of 1200 bytes need no padding
    EXPECT_EQ(u32(2), imageSize + 1078);
    EXPECT_EQ(u32(6), 0u);
    // The pixels begin directly behind the palette.
    EXPECT_EQ(u32(10), 1078u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 1200u);
    // The sign of the height gives the order of the rows, and a positive one means that the last
    // row comes first.
    EXPECT_EQ(u32(22), 50u) << "bottom-up";
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 8);
    EXPECT_EQ(u32(30), 0u);
    // The size written in the header must agree with the length of the file itself.
    EXPECT_EQ(static_cast<quint32>(b.size()), imageSize + 1078);
    QImage back;
    ASSERT_TRUE(back.load(path, "BMP"));
    // Read back by Qt's own reader, the red is still exact, so the palette holds it as a colour of
    // its own and not as a near one.
    EXPECT_EQ(back.pixel(10, 10), qRgb(255, 0, 0));

    // A file that cannot be created stops at once.
    EXPECT_FALSE(writeBmp8(snap, dir.filePath(QStringLiteral("no/such/folder/Snap.bmp")), step));
    EXPECT_EQ(step, QStringLiteral("CreateFile"));
}

TEST(Drawing, BackgroundColoursByScreenDepth)
{
    // The masks say where each colour sits in a pixel. The focused background is all three masks
    // together, which is white. The unfocused one takes three quarters of each colour, rounded
    // down: 255 becomes 191, or 0xBF, and in 16 bits 31 becomes 23 and 63 becomes 47, giving
    // 0xB800, 0x05E0 and 0x0017. At 8 bits the masks are 0 and the results are the fixed values
    // 255 and 7.
    struct Case {
        int bits;
        uint32_t r, g, b;
        uint32_t focused, unfocused;
    } cases[] = {
        {8, 0, 0, 0, 255, 7},
        {16, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0xB800 | 0x05E0 | 0x0017},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF, 0xBFBFBF},
    };
    for (const Case& c : cases) {
        const Backgrounds bg = backgroundColours(c.bits, c.r, c.g, c.b);
        EXPECT_EQ(bg.focused, c.focused) << c.bits;
        EXPECT_EQ(bg.unfocused, c.unfocused) << c.bits;
    }
}
