#pragma once
// What drawing an enhanced metafile takes, estimated as its records are walked and before anything
// is drawn, in steps of about one pixel written: bytes, records and the picture's size do not bound
// it. A few kilobytes can fill the whole picture thousands of times over (full-picture triangles or
// rectangles), stroke long lines with a pen a tenth of the picture wide, dash such a pen into
// millions of pieces, or write a hundred letters each the size of the picture; each of these held
// the window for a minute.
//
// Counted, each at the size it is shown at (one seventh of the metafile's device units, after the
// mapping mode, the window and viewport extents and the world transform the records set), in steps
// of about the same time:
// - every record a step, every record that draws many more (each is converted and drawn on its
//   own), every point a few;
// - a line the pixels along it (its outline is traced) and the pixels its pen covers (its length
//   times the pen's width), a dashed pen each dash;
// - a filled shape (polygons, rectangles, ellipses, chords, pies, paths filled, regions, gradients)
//   the pixels of its bounding box;
// - a bitmap its own pixels and those it covers;
// - a text each letter, and the pixels of a square of the font's height.
// What one thing covers is counted at most as the whole picture, since nothing is drawn outside it.
#include <cstdint>
#include <map>
#include <vector>
#include <QByteArray>

namespace tvk::native::gfx {

class EmfDrawWork {
public:
    // pixelsPerUnit: the picture's scale (device units to pixels); width and height: the picture's
    // size in pixels; pixelsPerMm: the reference device's pixels per millimetre (for the metric and
    // English mapping modes).
    EmfDrawWork(double pixelsPerUnit, double width, double height, double pixelsPerMm);

    // Counts one record (checked: its fixed part and everything it counts lie inside it).
    void record(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size);

    double work() const { return m_work; }

private:
    struct Pen {
        double width = 0;   // logical units; 0 for a cosmetic pen of one pixel
        double dash = 0;    // the dash period in logical units, 0 for a solid pen
        bool none = false;  // the empty pen draws nothing
    };
    struct Mapping {
        uint32_t mode = 1;   // MM_TEXT
        double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
        double world = 1;   // how much the world transform enlarges at most
    };
    struct State {
        Pen pen;
        bool fills = true;      // the selected brush paints (the default brush is white)
        double fontHeight = 16; // logical units
        double fontWidth = 0;
        Mapping mapping;
        double x = 0;
        double y = 0;
    };
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool empty = true;
        void add(double x, double y);
    };

    // Pixels per logical unit now.
    double scale() const;
    // The pixels one thing covers, at most the whole picture.
    double covered(double pixels) const;
    void stroke(double units);
    void segment(double x0, double y0, double x1, double y1);
    void fill(const Box& box);
    void fillRect(double width, double height);
    // A shape of points: its outline stroked (closed when it is a polygon), its box filled.
    void points(const QByteArray& data, uint32_t from, uint32_t count, uint32_t element, bool continues, bool closed,
                Box& box);
    void bitmap(double sourcePixels, double destWidth, double destHeight);

    double m_pixelsPerUnit;
    double m_width;
    double m_height;
    double m_pixelsPerMm;
    double m_work = 0;
    State m_state;
    std::vector<State> m_saved;
    std::map<uint32_t, Pen> m_pens;
    std::map<uint32_t, bool> m_brushes;   // whether the brush of a slot paints
    std::map<uint32_t, std::pair<double, double>> m_fonts;
    // A path being built: its outline's work, waiting for the record that strokes or fills it.
    bool m_inPath = false;
    double m_pathStroke = 0;
    Box m_pathBox;
};

} // namespace tvk::native::gfx
