// The station graphics control against the simulated demo station: the static picture compared
// with its reference, polling only with the focus, a click on an output lamp reaching table 110,
// the display modes of the Params text, printing and the snapshot file.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "interfaces/DeviceFamily.h"
#include "interfaces/HResult.h"
#include "native/cfgterm/HvCfgData.h"
#include "native/gfx/ATLGfxObj.h"
#include "native/gfx/GfxModule.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "support/FullDisk.h"
#include "support/ModalWindow.h"

using namespace tvk;
using namespace tvk::native;
using namespace tvk::native::gfx;

namespace {

class StationGraph : public test::GraphicsTest {
protected:
    // The coupler's text lines as the login writes them (firmware version and station number).
    void addCouplerTextInfos()
    {
        xml::Node coupler = m_station.ownerDocument().selectSingleNode(QStringLiteral("/Station/Devices/Device"));
        ASSERT_TRUE(coupler);
        xml::Node cfg = coupler.childElement(QStringLiteral("CfgTool"));
        if (cfg.isNull())
            cfg = coupler.appendElement(QStringLiteral("CfgTool"));
        xml::Node infos = cfg.childElement(QStringLiteral("TextInfos"));
        if (infos.isNull())
            infos = cfg.appendElement(QStringLiteral("TextInfos"));
        infos.appendElement(QStringLiteral("TextInfo"), QStringLiteral("Firmware : Version B5 00"));
        infos.appendElement(QStringLiteral("TextInfo"), QStringLiteral("Station-ID : 3"));
    }

};

// The frame compared with a picture of tests/gfx/reference (TARVIK_UPDATE_GOLDEN=1 writes it).
void expectLikeReference(const QImage& rendered, const QString& name)
{
    const QImage frame = rendered.convertToFormat(QImage::Format_RGB32);
    const QString reference = QStringLiteral(TVK_GFX_REFERENCE_DIR "/") + name;
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        ASSERT_TRUE(frame.save(reference));
    QImage expected;
    ASSERT_TRUE(expected.load(reference)) << reference.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(frame.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb a = frame.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    EXPECT_LE(differing, frame.width() * frame.height() / 200) << "pixels that differ from " << name.toStdString();
}

// What a picture draws, in view coordinates: its sprites and, at their full width, the text lines
// that show (value lines only while monitoring with the focus).
struct Drawn {
    size_t picture;
    Rect rect;
    bool text;
};

void collectDrawn(const CGfxFragment& item, size_t picture, int dx, int dy, bool values, std::vector<Drawn>& out)
{
    if (const auto* k = dynamic_cast<const CGfxKompositum*>(&item)) {
        for (const auto& p : k->parts)
            collectDrawn(*p, picture, dx + k->x, dy + k->y, values, out);
    } else if (const auto* t = dynamic_cast<const Gfx_T_C*>(&item)) {
        if (values || !dynamic_cast<const Gfx_PDT_C*>(t))
            out.push_back({picture, Rect{t->x, t->y, t->x + t->surface().width(), t->y + t->surface().height()}.moved(dx, dy), true});
    } else {
        out.push_back({picture, item.rect.moved(dx, dy), false});
    }
}

std::vector<Drawn> drawnItems(const CGfxView& view, bool values)
{
    std::vector<Drawn> out;
    for (size_t i = 0; i < view.pictures().size(); ++i)
        collectDrawn(*view.pictures()[i], i, view.originOf(i), 0, values, out);
    return out;
}

} // namespace

TEST_F(StationGraph, TheDemoStationIsDrawnAsItsReferencePicture)
{
    QVariant result;
    auto ctl = open(0, &result);
    EXPECT_EQ(result.toInt(), S_OK);
    ASSERT_EQ(gfxModule().graphicsState, kGfxReady) << m_quiet.texts().join('|').toStdString();
    EXPECT_EQ(ctl->view().pictures().size(), 12u) << "every device of the demo station";
    expectLikeReference(ctl->renderFrame(), QStringLiteral("demo-station.png"));
}

// The same station drawn from a scene of metafiles only: every picture converted by libemf2svg,
// the lamps from one metafile a frame.
TEST_F(StationGraph, TheDemoStationIsDrawnFromMetafilesAsItsReferencePicture)
{
    ASSERT_TRUE(RegAccess().CreateRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common"),
                                            QStringLiteral("InstallPath"), QStringLiteral(TVK_GFX_EMF_SCENE_DIR)));
    gfxModule().reset();
    struct LoadedAgain {
        ~LoadedAgain() { gfxModule().reset(); }   // the next test loads the shipped scene again
    } again;
    auto ctl = open(0);
    ASSERT_EQ(gfxModule().graphicsState, kGfxReady) << m_quiet.texts().join('|').toStdString();
    ASSERT_TRUE(gfxModule().graphFolder.startsWith(QStringLiteral(TVK_GFX_EMF_SCENE_DIR)));
    EXPECT_EQ(ctl->view().pictures().size(), 12u);
    expectLikeReference(ctl->renderFrame(), QStringLiteral("demo-station-emf.png"));

    // Monitoring: an input that comes on lights its lamp, drawn from the metafile of that frame.
    auto live = open(2);
    ASSERT_TRUE(live->monitoring());
    ASSERT_TRUE(m_sim->station().poke(0, 114, 4, 0x0100));
    focus(*live, true);
    gfxModule().measure().Tick();
    EXPECT_EQ(live->renderFrame().pixel(lamp(*live, 1, 0)), qRgb(40, 200, 60));
    focus(*live, false);
}

// In display mode 0 the pictures stand side by side as their picture items give them; in mode 2
// every picture keeps room for its value lines, so no text runs into another picture's texts or
// items; the coupler's text lines may reach under the terminals only where these draw nothing.
// (TARVIK_SCREENSHOT_DIR=folder saves the pictures of both modes.)
TEST_F(StationGraph, PicturesStandSideBySideAndTheirTextsNeverRunIntoEachOther)
{
    for (const QString station : {QStringLiteral("demo.xml"), QStringLiteral("dali.xml")}) {
        SCOPED_TRACE(station.toStdString());
        openStation(station);
        CHvCfgData data;
        ASSERT_EQ(data.refresh(m_station, m_dev).status, S_OK);
        m_device = std::make_shared<test::RefusingDevice>(m_dev, [](int, int, int) { return false; });
        addCouplerTextInfos();

        auto still = open(0);
        const CGfxView& view = still->view();
        ASSERT_GE(view.pictures().size(), 3u);
        const PictureLayout screen = view.layout(false);
        for (size_t i = 1; i < view.pictures().size(); ++i)
            EXPECT_EQ(view.originOf(i), view.originOf(i - 1) + screen.footprints[i - 1].bodyRight()) << "picture " << i;

        auto live = open(2);
        ASSERT_TRUE(live->monitoring());
        // The widest values: every input bit and word of the process image set.
        for (int reg = 0; reg < 16; ++reg)
            m_sim->station().poke(0, 114, reg, 0xDDDD);
        focus(*live, true);
        gfxModule().measure().Tick();
        const QString picture = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
        if (!picture.isEmpty()) {
            const QString base = picture + QLatin1Char('/') + QFileInfo(station).baseName();
            still->resize(1400, 200);
            live->resize(1400, 200);
            still->renderFrame().save(base + QStringLiteral("-mode0.png"));
            live->renderFrame().save(base + QStringLiteral("-mode2.png"));
        }
        for (const auto& [ctl, values] : {std::pair{still.get(), false}, std::pair{live.get(), true}}) {
            const std::vector<Drawn> drawn = drawnItems(ctl->view(), values);
            int texts = 0;
            for (const Drawn& a : drawn) {
                texts += a.text;
                for (const Drawn& b : drawn)
                    if (a.text && a.picture != b.picture) {
                        const bool apart = a.rect.right <= b.rect.left || b.rect.right <= a.rect.left
                                           || a.rect.bottom <= b.rect.top || b.rect.bottom <= a.rect.top;
                        EXPECT_TRUE(apart) << "mode " << (values ? 2 : 0) << ": a text of picture " << a.picture
                                           << " runs into picture " << b.picture;
                    }
            }
            EXPECT_GE(texts, values ? 4 : 2);
        }
        focus(*live, false);
    }
}

TEST_F(StationGraph, ClickingAnOutputLampSwitchesItsBitInTable110)
{
    auto ctl = open(2);
    ASSERT_TRUE(ctl->monitoring());
    const uint16_t before = peek(110, 4);
    // Picture 2 is the digital output terminal; its channel 0 is bit 4.8 of table 110.
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    EXPECT_EQ(peek(110, 4), before | 0x0100);
    // The next read cycle (with the focus) shows the new state; a second click switches it back.
    focus(*ctl, true);
    gfxModule().measure().Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(peek(110, 4), before | 0x0300) << "channel 1 is bit 4.9; bit 8 stays";
    gfxModule().measure().Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    EXPECT_EQ(peek(110, 4), before | 0x0200);
    // A click on an input lamp writes nothing.
    const size_t writes = m_device->writes.size();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 1, 0));
    EXPECT_EQ(m_device->writes.size(), writes);
}

TEST_F(StationGraph, PollingRunsOnlyWhileTheControlHasTheFocus)
{
    auto ctl = open(2);
    ASSERT_TRUE(ctl->monitoring());
    DYN_CMeasure& measure = gfxModule().measure();
    const int reads = m_device->reads;
    measure.Tick();
    EXPECT_EQ(m_device->reads, reads) << "no focus, no read";

    // An input that comes on lights its lamp at the next step with the focus.
    ASSERT_TRUE(m_sim->station().poke(0, 114, 4, 0x0100));
    focus(*ctl, true);
    measure.Tick();
    EXPECT_GT(m_device->reads, reads);
    const QPoint p = lamp(*ctl, 1, 0);
    EXPECT_EQ(ctl->renderFrame().pixel(p), qRgb(40, 200, 60)) << "the lit input lamp";
    EXPECT_NE(ctl->renderFrame().pixel(lamp(*ctl, 1, 1)), qRgb(40, 200, 60));
    // The README's picture of the monitored station (TARVIK_GFX_PICTURE=path).
    if (qEnvironmentVariableIsSet("TARVIK_GFX_PICTURE")) {
        QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
        measure.Tick();
        ctl->grab().save(qEnvironmentVariable("TARVIK_GFX_PICTURE"));
    }

    focus(*ctl, false);
    const int after = m_device->reads;
    measure.Tick();
    EXPECT_EQ(m_device->reads, after);
}

TEST_F(StationGraph, TheParamsTextChoosesTheDisplayMode)
{
    struct Case {
        const char* text;
        bool read;
        int mode;
    } cases[] = {
        {"<Params><DisplayMode>0</DisplayMode></Params>", true, 0},
        {"<Params><DisplayMode>1</DisplayMode></Params>", true, 0},
        {"<Params><DisplayMode>2</DisplayMode></Params>", true, 2},
        {"<Params><DisplayMode>0x2</DisplayMode></Params>", true, 2},
        {"<Params><DisplayMode>7</DisplayMode></Params>", false, -2},
        {"<Params><DisplayMode>two</DisplayMode></Params>", false, -2},
        {"<Params><LanguageId>9</LanguageId><DisplayMode>2</DisplayMode></Params>", false, -1},
        {"<Other><DisplayMode>2</DisplayMode></Other>", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        xml::Document doc;
        ASSERT_TRUE(doc.loadXML(QString::fromLatin1(c.text)));
        LOG_CReport log;
        int mode = -1;
        EXPECT_EQ(CATLGfxObj::readDisplayMode(doc, mode, log), c.read);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(log.text().contains("CDisplayMode: scan failed"), c.mode == -2);
    }
    // The host's display mode 1 is static: "&Online" disabled. With 2 it is checked; switching it
    // off stops the timer and leaves the item enabled, switching it on starts it again.
    auto statics = open(1);
    auto* online = statics->findChild<QAction*>(QStringLiteral("mnuOnline"));
    ASSERT_TRUE(online);
    EXPECT_FALSE(online->isEnabled());
    EXPECT_FALSE(statics->monitoring());
    statics.reset();

    auto live = open(2);
    online = live->findChild<QAction*>(QStringLiteral("mnuOnline"));
    EXPECT_TRUE(online->isChecked());
    online->trigger();
    EXPECT_EQ(live->displayMode(), 1);
    EXPECT_FALSE(live->monitoring());
    EXPECT_TRUE(online->isEnabled());
    EXPECT_FALSE(online->isChecked());
    online->trigger();
    EXPECT_TRUE(live->monitoring());
}

TEST_F(StationGraph, PrintAndExportWriteThePicture)
{
    auto ctl = open(0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    CATLGfxObj::setPrintHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ctl->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
    CATLGfxObj::setPrintHook({});
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    const QString bmp = dir.filePath(QStringLiteral("Snap.bmp"));
    CATLGfxObj::setSaveHook([&] { return bmp; });
    ctl->findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();
    QImage saved;
    ASSERT_TRUE(saved.load(bmp, "BMP"));
    const Rect extent = ctl->view().Extent();
    EXPECT_EQ(saved.size(), QSize(extent.right, extent.bottom));
    EXPECT_EQ(saved.depth(), 8);

    // Cancelled: nothing written, nothing shown.
    QFile::remove(bmp);
    const auto shown = m_quiet.texts().size();
    CATLGfxObj::setSaveHook([] { return QString(); });
    ctl->OnSaveView();
    CATLGfxObj::setSaveHook({});
    EXPECT_FALSE(QFile::exists(bmp));
    EXPECT_EQ(m_quiet.texts().size(), shown);

    // The program's own save dialog is named by what it saves, in the interface's language.
    const int32_t before = LanguageHelper::current();
    const struct {
        int32_t language;
        const char* title;
    } titles[] = {{7, "Stationsbild speichern"}, {9, "Save Station Picture"}};
    for (const auto& c : titles) {
        SCOPED_TRACE(c.title);
        LanguageHelper().SetThreadLanguage(c.language, 1);
        QString title;
        EXPECT_TRUE(test::whenModal<QFileDialog>([&] { ctl->findChild<QAction*>(QStringLiteral("mnuExport"))->trigger(); },
                                                 [&](QFileDialog* dialog) {
                                                     title = dialog->windowTitle();
                                                     dialog->reject();
                                                 }));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
    }
    LanguageHelper().SetThreadLanguage(before, 1);
    EXPECT_FALSE(QFile::exists(bmp));
}

// The printout and the picture written into files on a full disk: the old files stay byte for byte
// and a box names each file with the system's reason.
TEST_F(StationGraph, PrintAndExportOntoAFullDiskKeepTheOldFilesAndSaySo)
{
    auto ctl = open(0);
    test::KeptFile pdf(QStringLiteral("graph.pdf"));
    test::KeptFile bmp(QStringLiteral("Snap.bmp"));
    CATLGfxObj::setPrintHook([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf.path());
        return true;
    });
    CATLGfxObj::setSaveHook([&] { return bmp.path(); });
    const auto before = m_quiet.texts().size();
    {
        test::ScopedFileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        ctl->findChild<QAction*>(QStringLiteral("mnuPrint"))->trigger();
        ctl->findChild<QAction*>(QStringLiteral("mnuExport"))->trigger();
    }
    CATLGfxObj::setPrintHook({});
    CATLGfxObj::setSaveHook({});
    EXPECT_EQ(pdf.changes(), QString());
    EXPECT_EQ(bmp.changes(), QString());
    EXPECT_EQ(m_quiet.texts().mid(before),
              (QStringList{QStringLiteral("File too large\n") + pdf.path(),
                           QStringLiteral("WriteFile\nFile too large\n") + bmp.path()}));
}

TEST_F(StationGraph, LosingTheFocusZeroesTheLeasedOutputsButKeepsTheTimer)
{
    // The demo coupler answers the online-monitoring feature word: polling keeps the lease.
    auto ctl = open(2);
    DYN_CMeasure& measure = gfxModule().measure();
    ASSERT_TRUE(ctl->monitoring());
    ASSERT_EQ(measure.mode(), 0) << "lease mode";
    focus(*ctl, true);
    measure.Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    ASSERT_EQ(peek(110, 4) & 0x0100, 0x0100);

    m_device->writes.clear();
    focus(*ctl, false);
    EXPECT_EQ(peek(110, 4), 0) << "the outputs fall back to 0";
    const bool leaseReleased = std::any_of(m_device->writes.begin(), m_device->writes.end(), [](const auto& w) {
        return w.table == 99;
    });
    EXPECT_TRUE(leaseReleased);
    EXPECT_TRUE(measure.running()) << "the timer keeps running";
    const int reads = m_device->reads;
    measure.Tick();
    EXPECT_EQ(m_device->reads, reads) << "nothing is read in the background";
}

// While the reads fail, the lamps and value lines are the values last read: they fade and the
// reason is told under them; the next read that comes through shows them as current again.
TEST_F(StationGraph, ValuesNotReadFadeWithTheirReasonUntilTheStationAnswersAgain)
{
    bool silent = false;
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [&silent](int, int table, int) {
        return silent && table == 114;
    });
    auto ctl = open(2);
    ASSERT_TRUE(ctl->monitoring());
    DYN_CMeasure& measure = gfxModule().measure();
    ASSERT_TRUE(m_sim->station().poke(0, 114, 4, 0x0100));
    focus(*ctl, true);
    measure.Tick();
    const QRgb lit = qRgb(40, 200, 60);
    const QPoint p = lamp(*ctl, 1, 0);
    ASSERT_EQ(ctl->renderFrame().pixel(p), lit);
    EXPECT_FALSE(ctl->valuesNotRead());
    EXPECT_TRUE(ctl->notReadText().isEmpty());

    silent = true;
    measure.Tick();
    EXPECT_TRUE(ctl->valuesNotRead());
    EXPECT_NE(ctl->renderFrame().pixel(p), lit) << "the lamp last read fades";
    EXPECT_EQ(ctl->notReadText(),
              QStringLiteral("Process data could not be read (ComErrTimeout1); faded: the values last read."));

    silent = false;
    for (int i = 0; i < 4 && ctl->valuesNotRead(); ++i)
        measure.Tick();   // the first steps after a failure wait as the back-off says
    EXPECT_FALSE(ctl->valuesNotRead());
    EXPECT_EQ(ctl->renderFrame().pixel(p), lit);
    EXPECT_TRUE(ctl->notReadText().isEmpty());
}

// A coupler that fails the check monitoring starts with stops it, and the foot of the window says
// why.
TEST_F(StationGraph, AFailedFirstCheckStopsMonitoringWithItsReasonAtTheFoot)
{
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [](int, int table, int first) {
        return table == 0 && first == family::kCouplerRegFeature;
    });
    auto ctl = open(2);
    EXPECT_FALSE(ctl->monitoring());
    EXPECT_EQ(ctl->stoppedText(),
              QStringLiteral("Monitoring stopped: the coupler did not pass its first check (table 0 R244: ComErrTimeout1)."));
    EXPECT_FALSE(ctl->footBand().isEmpty());

    // Answered, monitoring runs and the foot is empty.
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [](int, int, int) { return false; });
    ctl.reset();
    ctl = open(2);
    EXPECT_TRUE(ctl->monitoring());
    EXPECT_TRUE(ctl->stoppedText().isEmpty());
    EXPECT_TRUE(ctl->footBand().isEmpty());
}

// A click writes over what the station holds: the zeros of a focus loss go dark on the lamps and
// are what the next click starts from; a write whose answer was lost leaves the values unsure
// until a read, and a click while they are not current is refused with a word.
TEST_F(StationGraph, AClickStartsFromWhatTheStationHolds)
{
    bool silent = false;
    m_device = std::make_shared<test::RefusingDevice>(m_dev, [&silent](int, int, int) { return silent; });
    auto ctl = open(2);
    DYN_CMeasure& measure = gfxModule().measure();
    ASSERT_EQ(measure.mode(), 0) << "lease mode";
    focus(*ctl, true);
    measure.Tick();
    const QRgb dark = ctl->renderFrame().pixel(lamp(*ctl, 2, 0));
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    ASSERT_EQ(peek(110, 4), 0x0100);
    const QRgb lit = ctl->renderFrame().pixel(lamp(*ctl, 2, 0));
    EXPECT_NE(lit, dark) << "the program's own write shows at once";

    focus(*ctl, false);
    ASSERT_EQ(peek(110, 4), 0);
    focus(*ctl, true);
    // Not read since, the lamp is faded; it shows the zeros, not the output lit.
    EXPECT_NE(ctl->renderFrame().pixel(lamp(*ctl, 2, 0)), lit) << "the zeros written on the focus loss show";
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(peek(110, 4), 0x0200) << "output 1 stays off";
    EXPECT_TRUE(ctl->switchText().isEmpty());

    // The answer of a write is lost (the station took it): the next click is refused until a read.
    m_sim->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    EXPECT_EQ(peek(110, 4), 0x0300);
    EXPECT_EQ(ctl->switchText(), QStringLiteral("Output switch: no usable answer (ComErrTimeout1); the station may "
                                                "have taken the write."));
    const size_t writes = m_device->writes.size();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(m_device->writes.size(), writes) << "nothing written from values that are not current";
    EXPECT_EQ(ctl->switchText(),
              QStringLiteral("Output not switched: the values shown are not current; nothing was written."));
    measure.Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(peek(110, 4), 0x0100) << "after a read: output 2 off, output 1 as the station holds it";

    // During a stall a click writes nothing and says so; after it the click starts from the station.
    silent = true;
    measure.Tick();
    ASSERT_TRUE(ctl->valuesNotRead());
    const size_t stalled = m_device->writes.size();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    EXPECT_EQ(m_device->writes.size(), stalled);
    EXPECT_FALSE(ctl->switchText().isEmpty());
    silent = false;
    for (int i = 0; i < 4 && ctl->valuesNotRead(); ++i)
        measure.Tick();
    ASSERT_FALSE(ctl->valuesNotRead());
    EXPECT_TRUE(ctl->switchText().isEmpty()) << "the refusal stays after the values are current again";
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 1));
    EXPECT_EQ(peek(110, 4), 0x0300);
}

// In a short window the lines at its foot (what became of a click) keep a band of their own: the
// pictures and their value lines end above it, nothing of them is drawn under the lines.
TEST_F(StationGraph, TheFootLinesKeepABandNoPictureIsDrawnInto)
{
    auto ctl = open(2);
    focus(*ctl, true);
    gfxModule().measure().Tick();
    // As high as the pictures with their value lines: the lowest value lines reach the foot.
    int bottom = 0;
    for (const Drawn& d : drawnItems(ctl->view(), true))
        bottom = std::max(bottom, d.rect.bottom);
    ctl->resize(800, bottom + 2);
    m_sim->loseAnswerOfNext(QStringLiteral("RegSyncWriteReq"));
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    ASSERT_FALSE(ctl->switchText().isEmpty());
    const QImage frame = ctl->renderFrame();
    const QRect band = ctl->footBand();
    ASSERT_FALSE(band.isEmpty());
    bool reaches = false;
    for (const Drawn& d : drawnItems(ctl->view(), true))
        reaches = reaches || (d.text && d.rect.bottom > band.top());
    ASSERT_TRUE(reaches) << "value lines lie where the foot lines stand";
    // The band as it is with no picture anywhere near.
    ctl->view().Scroll(-100000, 0);
    const QImage alone = ctl->renderFrame();
    ctl->view().Scroll(100000, 0);
    EXPECT_EQ(frame.copy(band), alone.copy(band)) << "the band holds the foot lines alone";
    focus(*ctl, false);
}

// A menu or popup of the program is no loss of focus: the outputs and the lease stay while it is
// open, and the values keep coming.
TEST_F(StationGraph, AMenuOverTheGraphicsKeepsTheOutputsAndTheLease)
{
    auto ctl = open(2);
    DYN_CMeasure& measure = gfxModule().measure();
    ASSERT_EQ(measure.mode(), 0) << "lease mode";
    focus(*ctl, true);
    measure.Tick();
    QTest::mouseClick(ctl.get(), Qt::LeftButton, {}, lamp(*ctl, 2, 0));
    ASSERT_EQ(peek(110, 4), 0x0100);
    m_device->writes.clear();
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(ctl.get(), &out);
        EXPECT_EQ(peek(110, 4), 0x0100) << "the output stays on";
        EXPECT_TRUE(m_device->writes.empty()) << "no zeros, no lease given back";
        const int reads = m_device->reads;
        measure.Tick();
        EXPECT_GT(m_device->reads, reads) << "the values keep coming";
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(ctl.get(), &in);
    }
}
