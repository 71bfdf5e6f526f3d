#pragma once
// The definitions of the scene file: picture modes, picture surfaces with their frames, animators
// with their switch lists, and the sprites and composites (picture items, see SceneItems.h). One
// Scene holds them all, in file order; lookups by id are exact and take the first match.
#include <cstdint>
#include <memory>
#include <vector>
#include <QImage>
#include <QString>

#include "native/gfx/scene/Rect.h"

namespace tvk::native::gfx {

class CGfxSprite;
class CGfxKompositum;

enum SurfaceKindCode { kKindBitmap = 1, kKindMetafile = 2 };

struct CGfxSurfaceModeInfo {
    QString id;
    int kind = kKindBitmap;
    QString dir;
};

struct CGfxVODSurfaceFrame {
    QString id;
    Rect rect;
    QString emf;    // metafile surfaces: the frame's file base name
    QString file;   // metafile surfaces: the frame's file
};

// A picture surface: the picture with magenta made transparent (the colour key), ready to blit.
struct CGfxSurfaceMode {
    QString id;
    const CGfxSurfaceModeInfo* mode = nullptr;
    Rect whole;
    std::vector<CGfxVODSurfaceFrame> frames;
    QString file;   // bitmap: the file; metafile: the file or the folder of the frame files
    QImage image;

    const CGfxVODSurfaceFrame* frame(const QString& frameId) const;
    // The frame's rectangle, or the whole surface for an unknown frame.
    Rect frameRect(const QString& frameId) const;
    // Positions of metafile surfaces are in 1/7 pixel.
    int convert(int v) const { return mode && mode->kind == kKindMetafile ? v / 7 : v; }
};

struct CGfxDYNSwitch {
    uint32_t mask = 0;
    Rect frame;
};

struct CGfxDYNAnimator {
    QString id;
    const CGfxSurfaceMode* surface = nullptr;
    unsigned size = 0;
    int type = 0;   // 0 "INPUT", 1 "OUTPUT"
    std::vector<CGfxDYNSwitch> switches;
};

// The frame for a value: the first switch but the last whose mask shares a bit with the low 16
// bits of the value, else the last switch. An animator without switches has no frame (nullptr).
const CGfxDYNSwitch* chooseSwitch(const CGfxDYNAnimator& animator, uint32_t value);

struct Scene {
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::vector<std::unique_ptr<CGfxSurfaceModeInfo>> modes;
    std::vector<std::unique_ptr<CGfxSurfaceMode>> surfaces;
    std::vector<std::unique_ptr<CGfxDYNAnimator>> animators;
    std::vector<std::shared_ptr<CGfxSprite>> sprites;
    std::vector<std::shared_ptr<CGfxKompositum>> composites;

    const CGfxSurfaceModeInfo* mode(const QString& id) const;
    const CGfxSurfaceMode* surface(const QString& id) const;
    const CGfxDYNAnimator* animator(const QString& id) const;
    std::shared_ptr<CGfxSprite> sprite(const QString& id) const;
    std::shared_ptr<CGfxKompositum> composite(const QString& id) const;
    void clear();
};

} // namespace tvk::native::gfx
