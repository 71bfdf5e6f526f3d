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
// - every record a few steps, every record that draws many more (each is converted and drawn on
//   its own; inside a path bracket a line or shape only adds to the path), a clip record and a
//   world transform many (each is a path or a group of its own in the SVG), every point a few;
// - a line the pixels along it (its outline is traced) and the pixels its pen covers (its length
//   times the pen's width), a dashed pen each dash; the empty pen as a pen of one pixel, since the
//   converter strokes the outline with it all the same;
// - a filled shape (polygons, rectangles, ellipses, chords, pies, paths filled, regions, gradients)
//   the pixels along its edges (the filler walks every edge across the rows and columns it passes,
//   so a shape of a few rows zig-zagging across the picture costs by its edges, not by its area)
//   and the pixels of its bounding box;
// - a bitmap its own pixels (converted, packed and unpacked again) and those it covers (drawn
//   smoothed), a brush's bitmap also its comparison with those of the brushes before it;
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

    // The most elements one path of the picture has (a line or shape of n points is a path of about
    // n elements; a path bracket is one path of all it holds): Qt Svg draws a path of more than
    // kMostPathElements cut short.
    static constexpr uint64_t kMostPathElements = 0x7FFF;
    uint64_t longestPath() const { return m_longestPath; }

private:
    struct Pen {
        double width = 0;   // logical units; 0 for a cosmetic pen of one pixel
        double dash = 0;    // the dash period in logical units, 0 for a solid pen
        bool none = false;  // the empty pen draws nothing
    };
    struct Mapping {
        uint32_t mode = 1;   // MM_TEXT
        double windowX = 1, windowY = 1, viewportX = 1, viewportY = 1;
        // The world transform's linear part (its shift does not change sizes), kept whole so that
        // transforms that enlarge and shrink in turn cancel as they do when drawn.
        double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
        bool unbounded = false;   // a product past any finite size, until the transform is set again
        double world() const;   // how much it enlarges at most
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
    // Strokes a line of the length in logical units; answers its length in pixels along the
    // picture (at most its width and height).
    double stroke(double units);
    double segment(double x0, double y0, double x1, double y1);
    // Fills a shape of the box whose edges are edgePixels long.
    void fill(const Box& box, double edgePixels);
    void fillRect(double width, double height);
    // A shape of points: its outline stroked (closed when it is a polygon); answers the length of
    // its edges in pixels (with the closing one for a polygon).
    double points(const QByteArray& data, uint32_t from, uint32_t count, uint32_t element, bool continues, bool closed,
                  Box& box);
    // A path of the elements drawn (outside a path bracket), or added to the bracket's path.
    void pathElements(uint64_t elements);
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
    double m_pathEdges = 0;   // pixels along its edges
    uint64_t m_pathElements = 0;
    Box m_pathBox;
    uint64_t m_longestPath = 0;
    double m_brushBitmapBytes = 0;   // the bitmaps of the brushes so far, which each new one is compared with
};

} // namespace tvk::native::gfx
