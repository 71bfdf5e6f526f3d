#pragma once
// The picture items of the station graphics: sprites (a frame of a picture surface), sprites bound
// to a process-data variable, text lines (device text information and live values) and
// composites of items. Definitions of the scene are cloned into one picture per device.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <QImage>
#include <QString>

#include "native/gfx/scene/Rect.h"
#include "native/gfx/scene/SceneDefs.h"
#include "native/support/pd/ProcessData.h"
#include "native/support/poll/Polling.h"

class QPainter;

namespace tvk::native::gfx {

// Answers of the hit tests.
enum HitResult { kHitClickable = 1, kHitInside = 2, kHitNone = 3 };
enum ItemKind { kItemMetafile = 1, kItemBitmap = 2, kItemText = 255 };

// What a frame on the screen needs besides the target: whether the value lines show, and whether
// the values are the ones read last time (false while the reads fail: lamps and value lines fade).
struct DrawState {
    bool showValues = false;
    bool valuesRead = true;
    uint32_t background = 0xFFFFFF;
};

// What a picture shows, for its place among the others and for the extent: the rectangles of its
// items in the picture's coordinates, text lines at the full width of their text.
struct Footprint {
    struct Item {
        Rect rect;
        bool text = false;
    };
    std::vector<Item> items;
    // Whether the value lines count (they show only in display mode 2).
    bool valueLines = false;

    void add(const Rect& rect, bool text);
    // Right edge of the picture items, the text lines left out (0 without any).
    int bodyRight() const;
    // Everything shown.
    Rect bounds() const;
};

struct CloneContext {
    DYN_CDispatcher* dispatcher = nullptr;
    int endian = kEndianNotRead;
    const std::vector<PD_CChannel>* channels = nullptr;
    size_t cursor = 0;
    bool processDataRead = false;
    LOG_CReport* log = nullptr;
    QString deviceName;   // the order number of the device whose process data the channels are
};

class CGfxDYNManipulator;

// An output lamp a click switches, and where it stands (in the coordinates asked for).
struct SwitchSpot {
    CGfxDYNManipulator* item = nullptr;
    Rect rect;
};

class CGfxFragment {
public:
    virtual ~CGfxFragment() = default;
    Rect rect;
    int x = 0;
    int y = 0;

    virtual int HoverTest(int px, int py) const;
    virtual int ClickTest(int px, int py, CGfxFragment** item);
    virtual int SurfaceKind() { return kItemBitmap; }
    // Adds what the item shows, moved by the offset.
    virtual void AddFootprint(Footprint& footprint, int dx, int dy) const;
    // Printing and saving.
    virtual void DrawToSurface(QPainter& painter, int px, int py) const = 0;
    // The screen.
    virtual void DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const
    {
        (void)state;
        DrawToSurface(painter, px, py);
    }
    virtual std::shared_ptr<CGfxFragment> Clone(CloneContext& ctx) const = 0;
    // The output lamps a click switches, in drawing order, moved by the offset.
    virtual void collectSwitches(std::vector<SwitchSpot>& out, int dx, int dy) { (void)out, (void)dx, (void)dy; }
};

// A line of text: its own surface, redrawn only when the text changes; its rectangle is at most
// 59 pixels wide, the text itself is drawn in full.
class Gfx_T_C : public CGfxFragment {
public:
    static constexpr int kMaxRectWidth = 59;
    void SetText(const QString& text);
    const QString& text() const { return m_text; }
    const QImage& surface() const { return m_surface; }
    int HoverTest(int, int) const override { return kHitNone; }
    int ClickTest(int, int, CGfxFragment**) override { return kHitNone; }
    int SurfaceKind() override { return kItemText; }
    void DrawToSurface(QPainter& painter, int px, int py) const override;
    std::shared_ptr<CGfxFragment> Clone(CloneContext&) const override { return nullptr; }
    // Places the line at (lx, ly) and fits its rectangle to the text.
    void placeAt(int lx, int ly);
    // The text drawn in full, whatever its rectangle's limit.
    void AddFootprint(Footprint& footprint, int dx, int dy) const override;
    int textWidth() const { return m_textWidth; }

protected:
    Rect fullTextRect(int width) const { return Rect{x, y, x + width, y + m_textHeight}; }

private:
    QString m_text;
    QImage m_surface;
    int m_textWidth = 0;
    int m_textHeight = 0;
};

// A line of the device's text information.
class Gfx_TI_C : public Gfx_T_C {};

// A line of live values: "in" or "out", a blank and the value in hexadecimal.
class Gfx_PDT_C : public Gfx_T_C, public DYN_CNotify {
public:
    // The line starts with the text of the value 0 and keeps room for the widest value of its type.
    Gfx_PDT_C(int type, int outputFlag, LOG_CReport* log);
    // Only where the value lines show, at the width of the widest value.
    void AddFootprint(Footprint& footprint, int dx, int dy) const override;
    void DrawToSurface(QPainter&, int, int) const override {}
    void DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const override;
    void VDeliverValue(uint32_t cell) override;
    int outputFlag() const { return m_output; }

    int reservedWidth() const { return m_reserved; }

private:
    int m_output;
    LOG_CReport* m_log;
    int m_reserved = 0;
};

class CGfxSprite : public CGfxFragment {
public:
    QString id;
    const CGfxSurfaceMode* surface = nullptr;
    Rect frame;
    const CGfxDYNAnimator* animator = nullptr;

    // Position and rectangle from the position and the frame's size.
    void place(int px, int py);
    int HoverTest(int, int) const override { return kHitNone; }
    int ClickTest(int, int, CGfxFragment**) override { return kHitInside; }
    int SurfaceKind() override;
    void DrawToSurface(QPainter& painter, int px, int py) const override;
    std::shared_ptr<CGfxFragment> Clone(CloneContext& ctx) const override;
};

// Switches one output bit: the current bit read from the watched image, inverted, written.
struct DYN_CWriter {
    DYN_CDispatcher* dispatcher = nullptr;
    DYN_CEntry entry;   // type BIT, access kind = the bit number
};

// A sprite whose frame follows a variable; with a writer it is clickable.
class CGfxDYNManipulator : public CGfxSprite, public DYN_CNotify {
public:
    CGfxDYNManipulator(const CGfxSprite& sprite, int type);
    int HoverTest(int px, int py) const override;
    int ClickTest(int px, int py, CGfxFragment** item) override;
    void VDeliverValue(uint32_t cell) override;
    void DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const override;
    void setWriter(const DYN_CWriter& writer) { m_writer = writer; }
    bool clickable() const { return m_writer.has_value(); }
    void collectSwitches(std::vector<SwitchSpot>& out, int dx, int dy) override;
    // Inverts the bound output bit over the values as the station holds them (read first when they
    // are not current); done hears 0, or why not (the write's device error code,
    // DYN_CDispatcher::kNotCurrent, or kNotWritable without a writer).
    void Switch(LOG_CReport& log, DYN_CDispatcher::Done done);

private:
    std::optional<DYN_CWriter> m_writer;
};

class CGfxKompositum : public CGfxFragment {
public:
    QString id;
    bool metafile = false;
    std::vector<std::shared_ptr<CGfxFragment>> parts;
    // What a picture cloned from it holds: its items with those of the composites it names, each
    // counted as often as it is named, and how deep the composites nest (1: none named).
    size_t expandedItems = 0;
    int depth = 1;

    // Extends the rectangle by the part (the left edge only to a smaller value of 0 or more).
    void addPart(std::shared_ptr<CGfxFragment> part);
    // A text line one pixel below everything the composite holds.
    void addLine(std::shared_ptr<Gfx_T_C> line);

    int HoverTest(int px, int py) const override;
    int ClickTest(int px, int py, CGfxFragment** item) override;
    // The kind of the last part; found once and kept until a part is added, so that composites
    // that name a composite many times do not walk it each time.
    int SurfaceKind() override;
    void AddFootprint(Footprint& footprint, int dx, int dy) const override;
    void DrawToSurface(QPainter& painter, int px, int py) const override;
    void DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const override;
    std::shared_ptr<CGfxFragment> Clone(CloneContext& ctx) const override;
    void collectSwitches(std::vector<SwitchSpot>& out, int dx, int dy) override;

private:
    int m_kind = 0;   // 0: not found yet
};

} // namespace tvk::native::gfx
