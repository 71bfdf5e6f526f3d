#pragma once
// What the station graphics controls of the module share: the log and message boxes, the
// graphics state, the focus flag, the background colours, the graph folder, the scene, the back
// buffer with the window sizes it serves, and the one polling engine.
#include <map>
#include <memory>
#include <QImage>
#include <QSize>
#include <QString>

#include "native/gfx/scene/SceneDefs.h"
#include "native/support/NativeModule.h"
#include "native/support/poll/Polling.h"

namespace tvk::native::gfx {

// Graphics states of the module.
enum GraphicsState { kGfxReady = 0, kGfxNotLoaded = 1, kGfxNotTried = -1, kGfxNoSupport = -2, kGfxFailed = -3 };

struct Backgrounds {
    uint32_t focused = 0;
    uint32_t unfocused = 0;
};
// Up to 8 bits palette indices 255 and 7; otherwise white and three quarters of each mask.
Backgrounds backgroundColours(int bitCount, uint32_t red, uint32_t green, uint32_t blue);

class GfxModule {
public:
    GfxModule();
    ~GfxModule();

    NativeModule& module() { return m_module; }
    LOG_CReport& log() { return m_module.log(); }
    DYN_CMeasure& measure() { return *m_measure; }
    Scene& scene() { return m_scene; }

    int graphicsState = kGfxNotLoaded;
    bool focus = false;
    Backgrounds backgrounds;
    uint32_t currentBackground = 0xFFFFFF;
    QString graphFolder;

    // The first control loads the scene (owner of the boxes: that control). The state becomes 0
    // on success and -3 for the module's lifetime otherwise.
    void setUpGraphics(QWidget* owner);
    // The install path ("InstallPath" of the machine's common key; the installed resources when no
    // installation recorded one) with "Resource/Graph/gfx/"; false when it cannot be read.
    bool readGraphFolder(QString& folder);

    // The back buffer follows the largest registered window; a window with an empty size leaves.
    void registerWindowSize(const void* window, QSize size);
    QImage& backBuffer() { return m_backBuffer; }

    // Tests: forget the scene and start again (the next control loads it anew).
    void reset();

private:
    NativeModule m_module;
    std::unique_ptr<DYN_CMeasure> m_measure;
    Scene m_scene;
    std::map<const void*, QSize> m_sizes;
    QImage m_backBuffer;
};

GfxModule& gfxModule();

} // namespace tvk::native::gfx
