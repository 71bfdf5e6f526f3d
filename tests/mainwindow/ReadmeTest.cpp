// The README's first steps hold: every menu path it names ("Online > Coupler > Firmware Update...")
// is a path of the main window's menus with their English captions, and the firmware image it names
// downloads into the simulated station's demo coupler.
#include <map>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "MainWindowSupport.h"
#include "app/shell/frmMain.h"
#include "app/tools/scripts/modScript.h"
#include "interfaces/ComError.h"
#include "platform/devcom/HvService.h"
#include "platform/devcom/SerialDeviceObj.h"
#include "services/firmware/service/FirmwareService.h"
#include "sim/lib/SimDeviceObj.h"
#include "sim/lib/SimFirmware.h"
#include "sim/lib/Station.h"
#include "support/GeneratorCheck.h"
#include "support/SimProcess.h"

using tvk::app::frmMain;

namespace {

QString readmeText()
{
    QFile file(QStringLiteral(TVK_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The README's prose as one line: code blocks and code spans left out (a shell redirect is no menu
// path), line breaks and runs of blanks as one blank, "…" as "...".
QString prose(const QString& readme)
{
    QStringList lines;
    bool fenced = false;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (fenced || line.startsWith(QLatin1String("    ")) || line.startsWith(QLatin1Char('\t')))
            continue;
        lines << line;
    }
    QString text = lines.join(QLatin1Char(' '));
    text.remove(QRegularExpression(QStringLiteral("`[^`]*`")));
    text.replace(QChar(0x2026), QStringLiteral("..."));
    return text.simplified();
}

QString caption(const QAction* action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// The action among these whose caption text begins with at from (in quotes or not), the longest one;
// after: where the text after the caption (and its closing quote) goes on.
const QAction* captionAt(const QList<QAction*>& actions, const QString& text, qsizetype from, qsizetype& after)
{
    const bool quoted = from < text.size() && text[from] == QLatin1Char('"');
    const qsizetype start = quoted ? from + 1 : from;
    const QAction* best = nullptr;
    for (const QAction* a : actions) {
        const QString c = caption(a);
        if (c.isEmpty() || a->isSeparator() || !text.mid(start).startsWith(c))
            continue;
        qsizetype end = start + c.size();
        if (quoted) {
            if (end >= text.size() || text[end] != QLatin1Char('"'))
                continue;
            ++end;
        }
        if (end < text.size() && isWordCharacter(text[end]) && isWordCharacter(c.back()))
            continue;   // a longer word
        if (!best || caption(best).size() < c.size()) {
            best = a;
            after = end;
        }
    }
    return best;
}

// Every caption of the menus below these actions, with the actions that carry it.
void collectCaptions(const QList<QAction*>& actions, std::multimap<QString, const QAction*>& out)
{
    for (const QAction* a : actions) {
        if (a->isSeparator() || caption(a).isEmpty())
            continue;
        out.emplace(caption(a), a);
        if (a->menu())
            collectCaptions(a->menu()->actions(), out);
    }
}

struct Finding {
    QString path;      // as the README names it
    QString problem;   // empty when the menus have it
    qsizetype at = 0;  // where its first separator stands in the text
};

// Follows every " > " path whose first step names a menu of the main window.
std::vector<Finding> menuPaths(const QString& text, const QMenuBar* bar)
{
    std::multimap<QString, const QAction*> all;
    collectCaptions(bar->actions(), all);
    const QString separator = QStringLiteral(" > ");
    std::vector<Finding> found;
    qsizetype consumed = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + 1)) {
        if (at < consumed)
            continue;
        // The first step: the longest caption the text ends with before the separator.
        QString first;
        for (const auto& entry : all) {
            const QString& c = entry.first;
            const qsizetype begin = at - c.size();
            if (begin < 0 || !text.left(at).endsWith(c) || (begin > 0 && isWordCharacter(text[begin - 1])))
                continue;
            if (c.size() > first.size())
                first = c;
        }
        if (first.isEmpty())
            continue;   // not a menu of the main window (a context menu, a tree entry)
        Finding f;
        f.path = first;
        f.at = at;
        const QAction* current = nullptr;
        for (const QAction* top : bar->actions())
            if (caption(top) == first)
                current = top;
        if (!current)
            f.problem = QStringLiteral("\"%1\" is no menu of the menu bar").arg(first);
        qsizetype pos = at;
        while (f.problem.isEmpty() && text.mid(pos, separator.size()) == separator) {
            consumed = pos + separator.size();
            if (!current->menu()) {
                f.problem = QStringLiteral("\"%1\" has no submenu").arg(caption(current));
                break;
            }
            qsizetype after = 0;
            const QAction* next = captionAt(current->menu()->actions(), text, consumed, after);
            if (!next) {
                f.problem = QStringLiteral("no item \"%1\" under \"%2\"").arg(text.mid(consumed, 40), caption(current));
                break;
            }
            f.path += separator + caption(next);
            current = next;
            pos = after;
        }
        found.push_back(f);
    }
    return found;
}

// The bytes of an Intel HEX image by image offset.
std::map<uint32_t, uint8_t> hexBytes(const QString& path)
{
    std::map<uint32_t, uint8_t> bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return bytes;
    uint32_t segment = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith(':'))
            continue;
        const QByteArray record = QByteArray::fromHex(line.mid(1));
        if (record.size() < 5)
            continue;
        const int length = static_cast<uint8_t>(record[0]);
        const uint32_t address = (static_cast<uint8_t>(record[1]) << 8) | static_cast<uint8_t>(record[2]);
        const int type = static_cast<uint8_t>(record[3]);
        if (type == 4)
            segment = static_cast<uint8_t>(record[5]);
        if (type == 0)
            for (int i = 0; i < length; ++i)
                bytes[segment * 0x10000 + address + static_cast<uint32_t>(i)] = static_cast<uint8_t>(record[4 + i]);
    }
    return bytes;
}

class Readme : public testing::Test {
protected:
    tvk::test::MainWindowEnvironment env;
};

TEST_F(Readme, EveryMenuPathItNamesIsInTheMainWindowsMenus)
{
    const QString readme = readmeText();
    ASSERT_FALSE(readme.isEmpty());
    frmMain window;
    window.MDIForm_Load();
    // The README names the English captions, and the German ones beside them where they differ: a
    // path is one of the menus in either language.
    window.mnuLanguageItem_Click(0);
    std::map<qsizetype, Finding> german;
    for (const Finding& f : menuPaths(prose(readme), window.menuBar()))
        german[f.at] = f;
    window.mnuLanguageItem_Click(1);
    const std::vector<Finding> paths = menuPaths(prose(readme), window.menuBar());
    QStringList named;
    for (const Finding& f : paths) {
        const auto inGerman = german.find(f.at);
        const bool germanPath = inGerman != german.end() && inGerman->second.problem.isEmpty();
        EXPECT_TRUE(f.problem.isEmpty() || germanPath) << f.path.toStdString() << ": " << f.problem.toStdString();
        named << (f.problem.isEmpty() || !germanPath ? f.path : inGerman->second.path);
    }
    // The first steps are among them, and the German names of the script runs.
    for (const char* path : {"Online > Login", "Options > Communication channel > via COM...",
                             "Online > Coupler > Firmware Update...", "Online > Coupler > Script-Init...",
                             "Online > Koppler > Script Init...", "Online > Klemmen > Script Init..."})
        EXPECT_TRUE(named.contains(QString::fromUtf8(path))) << path << " in: " << named.join(QStringLiteral(" | ")).toStdString();
}

// The rule itself: a path that does not start at the menu bar, a step the menus do not have.
TEST_F(Readme, APathTheMenusDoNotHaveIsFound)
{
    frmMain window;
    window.MDIForm_Load();
    window.mnuLanguageItem_Click(1);
    const struct {
        const char* text;
        const char* path;
        bool found;
    } cases[] = {
        {"Use Online > Coupler > Firmware Update... now.", "Online > Coupler > Firmware Update...", true},
        {"Use Coupler > Firmware Update... now.", "Coupler", false},
        {"Use Options > Channel > Nelm with GX3 now.", "Options", false},
        {"Online > \"PLC Declaration-Generator...\" (\"SPS Deklarations-Generator...\") opens it.",
         "Online > PLC Declaration-Generator...", true},
        {"The offline editor's New Box > HV3800 starts a station.", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<Finding> paths = menuPaths(QString::fromUtf8(c.text), window.menuBar());
        if (QByteArray(c.path).isEmpty()) {
            EXPECT_TRUE(paths.empty());
            continue;
        }
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].path, QString::fromUtf8(c.path));
        EXPECT_EQ(paths[0].problem.isEmpty(), c.found) << paths[0].problem.toStdString();
    }
}

TEST_F(Readme, TheFirmwareImageItNamesDownloadsIntoTheSimulatedStation)
{
    const QRegularExpression named(QStringLiteral("`share/tarvik/(Firmware/[^`]+\\.hex)`"));
    const QRegularExpressionMatch match = named.match(readmeText());
    ASSERT_TRUE(match.hasMatch()) << "the README names a firmware image to try";
    const QString image = QStringLiteral(TVK_SOURCE_DIR "/resources/files/") + match.captured(1);
    const std::map<uint32_t, uint8_t> bytes = hexBytes(image);
    ASSERT_GT(bytes.size(), 256u) << image.toStdString();

    // The demo station, as the run command starts it.
    auto dev = tvk::sim::SimDeviceObj::fromFile(QStringLiteral(TVK_SOURCE_DIR "/resources/files/stations/demo.xml"));
    ASSERT_TRUE(dev);
    tvk::firmware::FirmwareService service;
    service.setSleep([](int) {});
    service.setLogFolder(env.dataFolder());
    int32_t result = -1;
    EXPECT_EQ(service.SrvFirmwareUpdate(dev.get(), image, 0, 0, -1, 0, &result), 0);
    EXPECT_EQ(result, 0) << service.lastDetail().toStdString();
    const std::shared_ptr<tvk::sim::SimFlash> flash = tvk::sim::stationFlash(dev->station());
    ASSERT_TRUE(flash);
    // Every byte of the image is in the coupler's flash, but for the descriptor: it lies in the
    // second-to-last sector of the flash, which the download leaves to the coupler.
    const uint32_t descriptor = (bytes.rbegin()->first & ~0xFFFFu) | 0xFF00u;
    int compared = 0;
    int differing = 0;
    for (const auto& [offset, value] : bytes) {
        if (offset >= descriptor && offset < descriptor + 124)
            continue;
        uint8_t inFlash = 0;
        flash->read(offset, &inFlash, 1);
        differing += inFlash == value ? 0 : 1;
        ++compared;
    }
    EXPECT_GE(compared, 1024);
    EXPECT_EQ(differing, 0) << "every byte of the image is in the coupler's flash";

    tvk::sim::forgetStationFlash(dev->station());
}

// The README's steps in their order, on the simulated station as the run command starts it (the
// station program on a serial line): the download, the restart the README names for switching the
// coupler off and on, then Coupler Script-Init with the shipped demo script.
TEST_F(Readme, AfterTheDownloadTheRestartItNamesBringsTheCouplerBackForScriptInit)
{
    const QRegularExpression named(QStringLiteral("`share/tarvik/(Firmware/[^`]+\\.hex)`"));
    const QRegularExpressionMatch match = named.match(readmeText());
    ASSERT_TRUE(match.hasMatch());
    tvk::test::SimProcess sim(QStringLiteral("demo.xml"));
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    qputenv("TARVIK_SERIAL_DEVICE_1", sim.linkPath().toLocal8Bit());
    auto dev = std::make_shared<tvk::devcom::SerialDeviceObj>();
    dev->params().setPort(1);
    dev->params().setTimeout(300);
    ASSERT_NE(dev->PortOpen(), 0) << dev->lastOpenError().toStdString();

    tvk::firmware::FirmwareService firmware;
    firmware.setSleep([](int) {});
    firmware.setLogFolder(env.dataFolder());
    int32_t result = -1;
    EXPECT_EQ(firmware.SrvFirmwareUpdate(dev.get(), QStringLiteral(TVK_SOURCE_DIR "/resources/files/") + match.captured(1),
                                         0, 0, -1, 0, &result),
              0);
    ASSERT_EQ(result, 0) << firmware.lastDetail().toStdString();

    // The README's way to switch the coupler off and on, as the box after the download asks:
    // `restart` on the station's console.
    const QRegularExpression restart(QStringLiteral("`echo (\\w+) > [^`]*/console`"));
    const QRegularExpressionMatch step = restart.match(readmeText());
    ASSERT_TRUE(step.hasMatch()) << "the README says how to switch the simulated coupler off and on";
    EXPECT_TRUE(sim.command(step.captured(1)).startsWith(QLatin1String("ok")));
    // Script-Init lifts the write protection first, then runs the script.
    tvk::devcom::HvService service;
    EXPECT_EQ(service.WriteProtectionReq(dev.get(), 0), 0);

    tvk::xml::Document script;
    ASSERT_TRUE(script.load(QStringLiteral(TVK_SOURCE_DIR "/resources/files/Scripts/Coupler/DemoHV3880.xml")));
    QString log;
    EXPECT_TRUE(tvk::tools::scripts::fRunCouplerScript(tvk::tools::scripts::scriptElement(script), dev.get(),
                                                       [&log](const QString& t) { log += t; }))
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Verify : OK")), 4) << log.toStdString();
    EXPECT_EQ(dev->PortClose(), tvk::ComErrNo);
    qunsetenv("TARVIK_SERIAL_DEVICE_1");
}

// The shipped image is what its script makes, so that it can be made again.
TEST(ReadmeImage, TheShippedImageIsUpToDate)
{
    tvk::test::expectGeneratedFileUpToDate(QStringLiteral(TVK_SOURCE_DIR "/scripts/gen-firmware-image.py"));
}

} // namespace
