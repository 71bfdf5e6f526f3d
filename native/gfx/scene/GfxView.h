#pragma once
// The device pictures of one station graphics control: one clone of a composite per device, side
// by side from left to right (each picture's right edge is its width), aligned at the top, moved
// by the scroll position; hit tests, extent and drawing over all of them.
#include <cmath>
#include <map>
#include <memory>
#include <vector>
#include <QStringList>

#include "native/gfx/scene/SceneItems.h"
#include "platform/xml/Xml.h"

namespace tvk::native::gfx {

// Where the device pictures stand. Picture i starts where the picture items of picture i-1 end
// (its right edge without the text lines) and moves right only as far as needed so that no text
// line overlaps anything shown by another picture; a text line keeps kTextGap pixels of room to
// its right. Pictures without text lines thus stand side by side as their items give them.
struct PictureLayout {
    static constexpr int kTextGap = 4;
    std::vector<Footprint> footprints;
    std::vector<int> origins;

    // Places one picture more, after those placed so far. Only the items placed so far that reach
    // right of where the new picture can start are looked at, and of those only the pairs in which a
    // text line takes part: the layout of many pictures of many items takes time in proportion to
    // the items, not to their square.
    void place(Footprint footprint);

private:
    // The items placed so far (text lines with their room), where they stand, by their right edge.
    std::multimap<int, Rect> m_placedTexts;
    std::multimap<int, Rect> m_placedBodies;
};

class CGfxView {
public:
    // The composite ids tried for a device name, in order (empty: no family rule).
    static QStringList compositeCandidates(const QString& name);
    // The composite that draws a device, or none; logs "id = "<name>" not found" when the exact
    // candidate is missing (for "RJ" names the first two) or no rule matches.
    static std::shared_ptr<CGfxKompositum> FindComposite(const QString& name, const Scene& scene, LOG_CReport& log);

    // Adds the picture of one device; false when the device gets none.
    bool AddDevice(const xml::Node& device, DYN_CDispatcher* dispatcher, int endian, const Scene& scene,
                   LOG_CReport& log);

    void Draw(QPainter& painter, int clientWidth, int clientHeight, const DrawState& state) const;
    // What printing and saving put on paper: everything shown without the value lines, laid out
    // without them.
    Rect Extent() const;
    // The layout with or without the value lines (the screen's in display mode 2, or paper's).
    PictureLayout layout(bool valueLines) const;
    // The screen lays the pictures out with room for the value lines only while they can show.
    void setValueLines(bool shown);
    // Hit tests at a point of the window (the zoom and the scroll position taken into account).
    int HoverTest(int px, int py) const;
    int ClickTest(int px, int py, CGfxFragment** item) const;
    // Scrolls by a distance in the window's pixels.
    void Scroll(int dx, int dy)
    {
        m_scrollX += dx / m_zoom;
        m_scrollY += dy / m_zoom;
    }
    // The scroll position, in the pictures' own pixels (0, 0: the first picture at the top left).
    int scrollX() const { return static_cast<int>(std::lround(m_scrollX)); }
    int scrollY() const { return static_cast<int>(std::lround(m_scrollY)); }
    void scrollTo(int x, int y)
    {
        m_scrollX = x;
        m_scrollY = y;
    }
    // The scale the pictures are drawn at (1: their own size), kept within kMinZoom..kMaxZoom.
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 4.0;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The output lamps a click switches, picture by picture, where they stand on the screen (in the
    // pictures' pixels, without the scroll position and the zoom), and the picture each is in.
    struct Spot {
        SwitchSpot spot;
        size_t picture = 0;
    };
    std::vector<Spot> switches() const;
    // The layout on the screen: everything shown, in the pictures' pixels without scrolling.
    Rect screenExtent() const;

    const std::vector<std::shared_ptr<CGfxKompositum>>& pictures() const { return m_pictures; }
    // Picture i's origin on the screen, without scrolling.
    int originOf(size_t index) const;

private:
    static Footprint footprintOf(const CGfxKompositum& picture, bool valueLines);

    double m_scrollX = 0;
    double m_scrollY = 0;
    double m_zoom = 1.0;
    bool m_valueLines = false;
    std::vector<std::shared_ptr<CGfxKompositum>> m_pictures;
    PictureLayout m_screen;
};

} // namespace tvk::native::gfx
