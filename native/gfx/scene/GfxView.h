#pragma once
// The device pictures of one station graphics control: one clone of a composite per device, side
// by side from left to right (each picture's right edge is its width), aligned at the top, moved
// by the scroll position; hit tests, extent and drawing over all of them.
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
    int HoverTest(int px, int py) const;
    int ClickTest(int px, int py, CGfxFragment** item) const;
    void Scroll(int dx, int dy)
    {
        m_scrollX += dx;
        m_scrollY += dy;
    }
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }

    const std::vector<std::shared_ptr<CGfxKompositum>>& pictures() const { return m_pictures; }
    // Picture i's origin on the screen, without scrolling.
    int originOf(size_t index) const;

private:
    static Footprint footprintOf(const CGfxKompositum& picture, bool valueLines);

    int m_scrollX = 0;
    int m_scrollY = 0;
    bool m_valueLines = false;
    std::vector<std::shared_ptr<CGfxKompositum>> m_pictures;
    PictureLayout m_screen;
};

} // namespace tvk::native::gfx
