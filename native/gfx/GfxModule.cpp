/*
 * Keeps what the station graphics controls hold in common and brings it up once. gfxModule hands
 * out the one shared instance; setUpGraphics finds the graph folder through readGraphFolder, loads
 * the scene from it and records the outcome in graphicsState, which turns later calls away. The
 * focus flag gates the polling engine and picks the background, while registerWindowSize fits the
 * shared back buffer to the windows.
 */
#include "native/gfx/GfxModule.h"

#include <QApplication>
#include <QGuiApplication>

#include "native/gfx/scene/SceneLoader.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "platform/registry/RegAccess.h"

namespace tvk::native::gfx {

namespace {
const QString kCommonKey = QStringLiteral("SOFTWARE\\Halvren\\Tarvik_V4\\Common");
const QString kInstallPath = QStringLiteral("InstallPath");
} // namespace

Backgrounds backgroundColours(int bitCount, uint32_t red, uint32_t green, uint32_t blue)
{
    if (bitCount <= 8)
        return {255, 7};
    Backgrounds b;
    b.focused = red | green | blue;
    // Three quarters of each mask, cut back to the mask's own bits: 0xFF0000 gives 0xBF4000, then
    // 0xBF0000, so the three 8-bit masks make 0xBFBFBF. The product is taken in 64 bits because a
    // mask in the top byte times 3 overflows 32.
    for (const uint32_t m : {red, green, blue})
        b.unfocused |= static_cast<uint32_t>((static_cast<uint64_t>(m) * 3 / 4) & m);
    return b;
}

GfxModule::GfxModule() : m_module(QStringLiteral("HvGfxSvr")), m_measure(std::make_unique<DYN_CMeasure>(m_module.log()))
{
    // Polling runs only while a station graphics control has the keyboard focus.
    m_measure->setTickGate([this] { return focus; });
    backgrounds = backgroundColours(32, 0xFF0000, 0xFF00, 0xFF);
    currentBackground = backgrounds.focused;
}

GfxModule::~GfxModule() = default;

GfxModule& gfxModule()
{
    static GfxModule m;
    return m;
}

bool GfxModule::readGraphFolder(QString& folder)
{
    RegAccess reg;
    QString path;
    const bool keyExists = reg.KeyExists(HKEY_LOCAL_MACHINE, kCommonKey);
    if (!reg.lastError().isEmpty()) {
        m_module.MsgBoxError(QStringLiteral("RegOpenKeyEx failed\nHKEY_LOCAL_MACHINE\\") + kCommonKey + QLatin1Char('\n')
                             + reg.lastError());
        return false;
    }
    // The value is looked for by name first, so that a missing one leads to the program folder,
    // while one that is there but cannot be read is reported.
    const QStringList names = keyExists ? reg.EnumValues(HKEY_LOCAL_MACHINE, kCommonKey) : QStringList();
    const bool hasValue = std::any_of(names.begin(), names.end(),
                                      [](const QString& n) { return n.compare(kInstallPath, Qt::CaseInsensitive) == 0; });
    if (!hasValue) {
        path = paths::programFolder();   // no installation recorded a folder: the installed resources
    } else if (!reg.ReadRegString(HKEY_LOCAL_MACHINE, kCommonKey, kInstallPath, path)) {
        m_module.MsgBoxError(QStringLiteral("QueryStrValue failed\nHKEY_LOCAL_MACHINE\\") + kCommonKey
                             + QLatin1Char('\\') + kInstallPath + QLatin1Char('\n') + reg.lastError());
        return false;
    }
    if (path.isEmpty())
        return false;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    folder = path + QStringLiteral("Resource/Graph/gfx/");
    return true;
}

void GfxModule::setUpGraphics(QWidget* owner)
{
    if (graphicsState != kGfxNotLoaded)
        return;
    // Failure is assumed before the work starts: a way out without success leaves this state, and
    // a call arriving meanwhile returns at once. Only reset() allows another try.
    graphicsState = kGfxFailed;
    m_module.SetMsgBoxOwner(owner);
    if (readGraphFolder(graphFolder)) {
        SceneLoader loader(m_module, QStringLiteral("Station Graph"));
        if (loader.load(graphFolder, m_scene)) {
            // The pictures are composed in 32-bit colour whatever the screen's depth.
            backgrounds = backgroundColours(32, 0xFF0000, 0xFF00, 0xFF);
            currentBackground = focus ? backgrounds.focused : backgrounds.unfocused;
            graphicsState = kGfxReady;
        } else {
            log().Put("failed\n");
        }
    }
    log().Flush();
}

void GfxModule::registerWindowSize(const void* window, QSize size)
{
    if (size.isEmpty())
        m_sizes.erase(window);
    else
        m_sizes[window] = size;
    // Widths and heights are compared separately: windows of 800 x 300 and 400 x 600 need a buffer
    // of 800 x 600.
    int w = 0;
    int h = 0;
    for (const auto& [win, s] : m_sizes) {
        w = std::max(w, s.width());
        h = std::max(h, s.height());
    }
    if (w > m_backBuffer.width() || h > m_backBuffer.height())
        m_backBuffer = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
}

void GfxModule::reset()
{
    m_scene.clear();
    graphicsState = kGfxNotLoaded;
    graphFolder.clear();
    focus = false;
}

} // namespace tvk::native::gfx
