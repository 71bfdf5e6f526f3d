#pragma once
// The definitions of the scene file: picture modes, picture surfaces with their frames, animators
// with their switch lists, and the sprites and composites (picture items, see SceneItems.h). One
// Scene holds them all, in file order; lookups by id are exact and take the first match.
#include <cstdint>
#include <memory>
#include <vector>
#include <QHash>
#include <QImage>
#include <QString>

#include "native/gfx/scene/Rect.h"

namespace tvk::native::gfx {

class CGfxSprite;
class CGfxKompositum;

// The position of each id in a list that only grows (or is cleared): extended as the list grows,
// the first item of an id kept, so that a look-up costs the same however many items the file has.
class IdIndex {
public:
    // The position of the first item whose id is id, or -1.
    template <class List, class IdOf>
    qsizetype find(const List& list, const QString& id, IdOf idOf) const
    {
        if (list.size() < m_indexed)
            clear();
        for (; m_indexed < list.size(); ++m_indexed) {
            const QString key = idOf(list[m_indexed]);
            if (!m_positions.contains(key))
                m_positions.insert(key, static_cast<qsizetype>(m_indexed));
        }
        const auto it = m_positions.constFind(id);
        return it == m_positions.cend() ? -1 : *it;
    }
    void clear() const
    {
        m_positions.clear();
        m_indexed = 0;
    }

private:
    mutable QHash<QString, qsizetype> m_positions;
    mutable size_t m_indexed = 0;
};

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
    IdIndex frameIndex;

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

private:
    IdIndex m_modeIndex, m_surfaceIndex, m_animatorIndex, m_spriteIndex, m_compositeIndex;
};

} // namespace tvk::native::gfx
