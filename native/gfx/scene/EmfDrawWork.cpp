#include "native/gfx/scene/EmfDrawWork.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <QtEndian>

#include "native/gfx/scene/EmfRecords.h"

namespace tvk::native::gfx {

namespace {

// No transform enlarges more than this: a larger one covers the picture with anything it draws.
constexpr double kMostEnlarged = 1.0e6;
constexpr uint32_t kStockObject = 0x80000000u;
constexpr uint32_t kNullBrush = 5;
constexpr uint32_t kNullPen = 8;
constexpr uint32_t kFirstStockPen = 6;
constexpr uint32_t kDcBrush = 18;
constexpr uint32_t kDcPen = 19;
constexpr double kDefaultFontHeight = 16;
// The deepest the saved states of the records are kept (a metafile may save without restoring).
constexpr size_t kMostSaved = 1024;

// What each thing costs, in steps of about 25 ns of drawing (measured on pictures of 4000 x 4000
// pixels: every record that draws is converted, parsed and drawn on its own; a line's outline is
// traced pixel by pixel along it; the pixels an area covers are filled many at a time; a letter is
// shaped and drawn on its own).
constexpr double kStepsPerDrawing = 3000;      // a record that draws something
constexpr double kStepsPerRecord = 8;          // any record: read, converted, its state kept
// A clip record: the converter writes the clip as a path of its own, which the SVG renderer reads
// and keeps (at 20,000 of them about 12 us each, growing a little with their number).
constexpr double kStepsPerClip = 800;
// A world transform: a group of its own in the SVG, opened and closed.
constexpr double kStepsPerTransform = 300;
constexpr double kStepsPerPoint = 10;          // a point of a line or shape
constexpr double kStepsPerLinePixel = 2;       // a pixel along a line's outline
constexpr double kStepsPerEdgePixel = 3;       // a pixel along the edge of a filled shape
constexpr double kStepsPerCoveredPixel = 0.1;  // a pixel covered: filled, stroked, copied
// A pixel of a bitmap the metafile carries: the converter turns it into colours, packs it as a PNG
// picture and writes that as text; the SVG renderer reads the text back and unpacks it.
constexpr double kStepsPerSourcePixel = 4;
// A pixel a bitmap covers: drawn stretched and smoothed, not filled many at a time.
constexpr double kStepsPerBitmapCoveredPixel = 1;
// A byte of a brush's bitmap compared: the converter looks each brush's bitmap up among all those
// of the brushes before it, byte by byte.
constexpr double kStepsPerComparedByte = 1.0 / 64;
constexpr double kStepsPerDash = 1;            // a dash of a dashed pen
constexpr double kStepsPerLetter = 6000;       // a letter of a text
constexpr double kStepsPerLetterLine = 300;    // a pixel of a letter's height (its outline)
constexpr double kStepsPerLetterPixel = 0.3;   // a pixel of a letter's square

double bounded(double factor)
{
    if (!std::isfinite(factor))
        return kMostEnlarged;
    return std::clamp(std::abs(factor), 0.0, kMostEnlarged);
}

float f32(const QByteArray& data, uint32_t at)
{
    const uint32_t bits = emfrecord::u32(data, at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct Linear {
    double m11, m12, m21, m22;
};

// The 2 x 2 part of a transform record's matrix.
Linear linearAt(const QByteArray& data, uint32_t at)
{
    return {f32(data, at), f32(data, at + 4), f32(data, at + 8), f32(data, at + 12)};
}

// a then b, as row vectors are transformed (x' = x * m11 + y * m21).
Linear product(const Linear& a, const Linear& b)
{
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22};
}

// Path elements of a shape drawn from corners and arcs (a rectangle, an ellipse, an arc, a chord, a
// pie, a rounded rectangle): an arc becomes up to four curves of three elements each.
constexpr uint64_t kElementsPerRoundShape = 20;
// Of a rectangle of a region: move, three lines and the closing line.
constexpr uint64_t kElementsPerRegionRectangle = 5;

// Records that draw: lines and shapes, paths stroked or filled, regions, bitmaps, texts, gradients.
bool drawsSomething(uint32_t type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 54: case 55: case 56:
    case 62: case 63: case 64:
    case 71: case 72: case 73: case 74:
    case 76: case 77: case 78: case 79: case 80: case 81:
    case 83: case 84:
    case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92:
    case 114: case 116: case 118:
        return true;
    default:
        return false;
    }
}

// Records that, inside a path bracket, add their outline to the path instead of drawing.
bool addsToPath(uint32_t type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 54: case 55: case 56:
    case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92:
        return true;
    default:
        return false;
    }
}

} // namespace

void EmfDrawWork::Box::add(double x, double y)
{
    if (empty) {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

EmfDrawWork::EmfDrawWork(double pixelsPerUnit, double width, double height, double pixelsPerMm)
    : m_pixelsPerUnit(pixelsPerUnit),
      m_width(std::max(1.0, width)),
      m_height(std::max(1.0, height)),
      m_pixelsPerMm(bounded(pixelsPerMm))
{
}

double EmfDrawWork::Mapping::world() const
{
    if (unbounded)
        return kMostEnlarged;
    // The largest factor by which the linear part stretches a length: its largest singular value.
    const double sum = m11 * m11 + m12 * m12 + m21 * m21 + m22 * m22;
    const double det = m11 * m22 - m12 * m21;
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    return bounded(std::sqrt((sum + root) / 2));
}

double EmfDrawWork::scale() const
{
    const Mapping& m = m_state.mapping;
    double mapped = 1;
    switch (m.mode) {
    case 2: mapped = m_pixelsPerMm * 0.1; break;        // 0.1 mm
    case 3: mapped = m_pixelsPerMm * 0.01; break;       // 0.01 mm
    case 4: mapped = m_pixelsPerMm * 0.254; break;      // 0.01 inch
    case 5: mapped = m_pixelsPerMm * 0.0254; break;     // 0.001 inch
    case 6: mapped = m_pixelsPerMm * 25.4 / 1440; break;   // a twentieth of a point
    case 7:
    case 8: {
        const auto ratio = [](double viewport, double window) { return window == 0 ? viewport : viewport / window; };
        mapped = std::max(std::abs(ratio(m.viewportX, m.windowX)), std::abs(ratio(m.viewportY, m.windowY)));
        break;
    }
    default: break;
    }
    return m_pixelsPerUnit * bounded(bounded(mapped) * m.world());
}

double EmfDrawWork::covered(double pixels) const
{
    if (!std::isfinite(pixels))
        return m_width * m_height;
    return std::min(std::max(pixels, 0.0), m_width * m_height);
}

double EmfDrawWork::stroke(double units)
{
    // The converter strokes with the empty pen as with a pen of one pixel.
    const Pen& pen = m_state.pen;
    const double s = scale();
    const double width = !pen.none && pen.width > 0 ? std::max(1.0, pen.width * s) : 1.0;
    const double length = std::isfinite(units * s) ? std::min(std::abs(units) * s, m_width + m_height) : m_width + m_height;
    double work = kStepsPerLinePixel * (length + width) + kStepsPerCoveredPixel * covered((length + width) * width);
    if (!pen.none && pen.dash > 0)
        work += kStepsPerDash * units / pen.dash;
    if (m_inPath) {
        m_pathStroke += work;
        m_pathEdges += length;
    } else {
        m_work += work;
    }
    return length;
}

double EmfDrawWork::segment(double x0, double y0, double x1, double y1)
{
    if (m_inPath) {
        m_pathBox.add(x0, y0);
        m_pathBox.add(x1, y1);
    }
    return stroke(std::abs(x1 - x0) + std::abs(y1 - y0));
}

void EmfDrawWork::fill(const Box& box, double edgePixels)
{
    if (box.empty)
        return;
    if (m_inPath) {   // its edges are counted with the path's
        m_pathBox.add(box.left, box.top);
        m_pathBox.add(box.right, box.bottom);
        return;
    }
    if (!m_state.fills)
        return;
    m_work += kStepsPerEdgePixel * edgePixels;
    fillRect(box.right - box.left, box.bottom - box.top);
}

void EmfDrawWork::pathElements(uint64_t elements)
{
    if (m_inPath) {
        m_pathElements += elements;
        m_longestPath = std::max(m_longestPath, m_pathElements);
    } else {
        m_longestPath = std::max(m_longestPath, elements);
    }
}

void EmfDrawWork::fillRect(double width, double height)
{
    if (!m_state.fills)
        return;
    const double s = scale();
    m_work += kStepsPerCoveredPixel
              * covered(std::min(std::abs(width) * s + 1, m_width) * std::min(std::abs(height) * s + 1, m_height));
}

double EmfDrawWork::points(const QByteArray& data, uint32_t from, uint32_t count, uint32_t element, bool continues,
                           bool closed, Box& box)
{
    const auto pointAt = [&](uint32_t i, double& x, double& y) {
        const uint32_t at = from + i * element;
        if (element == 8) {
            x = emfrecord::i32(data, at);
            y = emfrecord::i32(data, at + 4);
        } else {
            x = qFromLittleEndian<qint16>(data.constData() + at);
            y = qFromLittleEndian<qint16>(data.constData() + at + 2);
        }
    };
    double px = m_state.x;
    double py = m_state.y;
    double edges = 0;
    if (continues)
        box.add(px, py);
    for (uint32_t i = 0; i < count; ++i) {
        double x = 0;
        double y = 0;
        pointAt(i, x, y);
        if (i > 0 || continues)
            edges += segment(px, py, x, y);
        box.add(x, y);
        px = x;
        py = y;
        m_work += kStepsPerPoint;
    }
    if (count == 0)
        return edges;
    if (closed) {
        double x = 0;
        double y = 0;
        pointAt(0, x, y);
        edges += segment(px, py, x, y);
    }
    if (continues) {
        m_state.x = px;
        m_state.y = py;
    }
    return edges;
}

void EmfDrawWork::bitmap(double sourcePixels, double destWidth, double destHeight)
{
    const double s = scale();
    m_work += kStepsPerSourcePixel * sourcePixels + kStepsPerBitmapCoveredPixel * covered(std::abs(destWidth) * s * std::abs(destHeight) * s);
}

void EmfDrawWork::record(const QByteArray& data, uint32_t at, uint32_t type, uint32_t size)
{
    const auto word = [&](uint32_t offset) { return offset + 4 <= size ? emfrecord::u32(data, at + offset) : 0u; };
    const auto sword = [&](uint32_t offset) { return offset + 4 <= size ? emfrecord::i32(data, at + offset) : 0; };
    // The pixels of the bitmap whose header lies at the offset given at field (0 without one).
    const auto sourcePixels = [&](uint32_t field) {
        const uint32_t offBmi = word(field);
        const uint32_t cbBmi = word(field + 4);
        if (cbBmi < 40 || offBmi + uint64_t(12) > size)
            return 0.0;
        return std::abs(double(emfrecord::i32(data, at + offBmi + 4))) * std::abs(double(emfrecord::i32(data, at + offBmi + 8)));
    };
    const auto forget = [&](uint32_t slot) {
        m_pens.erase(slot);
        m_brushes.erase(slot);
        m_fonts.erase(slot);
    };
    const auto setPen = [&](uint32_t slot, uint32_t style, double width, double pattern) {
        forget(slot);
        Pen pen;
        pen.width = width;
        pen.none = (style & 0xF) == 5;
        // Dashes, dots and the user's pattern repeat along the line; solid, empty and inside-frame
        // pens draw it once.
        switch (style & 0xF) {
        case 1: case 2: case 3: case 4: pen.dash = 2 * std::max(1.0, width); break;
        case 7: pen.dash = std::max(1.0, pattern); break;
        case 8: pen.dash = 2; break;
        default: break;
        }
        m_pens[slot] = pen;
    };
    switch (type) {
    // ---- objects
    case 38:   // create pen: the style, the width (0: one pixel)
        setPen(word(8), word(12), std::max(0, sword(16)), 0);
        break;
    case 95: {   // extended pen: the style, the width, the user's dash pattern, perhaps a bitmap
        const uint32_t style = word(28);
        const uint32_t entries = word(48);
        double pattern = 0;
        for (uint32_t i = 0; i < entries && 52 + 4 * i + 4 <= size; ++i)
            pattern += std::abs(double(sword(52 + 4 * i)));
        const bool geometric = style & 0x00010000u;
        setPen(word(8), word(36) == 1 ? 5 : style, geometric ? std::max(1.0, double(word(32))) : 0.0, pattern);
        m_work += kStepsPerSourcePixel * sourcePixels(12);
        break;
    }
    case 39:   // create brush: the hollow one paints nothing
        forget(word(8));
        m_brushes[word(8)] = word(12) != 1;
        break;
    case 93: case 94:   // bitmap brushes
        forget(word(8));
        m_brushes[word(8)] = true;
        m_work += kStepsPerSourcePixel * sourcePixels(16)
                  + kStepsPerComparedByte * m_brushBitmapBytes;
        m_brushBitmapBytes += double(word(28)) + 40;
        break;
    case 82:   // font: its height and width
        forget(word(8));
        m_fonts[word(8)] = {std::abs(double(sword(12))), std::abs(double(sword(16)))};
        break;
    case 40:   // delete object
        forget(word(8));
        break;
    case 37: {   // select object: one of a slot, or a stock object
        const uint32_t slot = word(8);
        if (slot & kStockObject) {
            const uint32_t stock = slot & ~kStockObject;
            if (stock <= kNullBrush || stock == kDcBrush) {
                m_state.fills = stock != kNullBrush;
            } else if ((stock >= kFirstStockPen && stock <= kNullPen) || stock == kDcPen) {
                m_state.pen = Pen{};
                m_state.pen.none = stock == kNullPen;
            } else {
                m_state.fontHeight = kDefaultFontHeight;
                m_state.fontWidth = 0;
            }
        } else if (const auto pen = m_pens.find(slot); pen != m_pens.end()) {
            m_state.pen = pen->second;
        } else if (const auto brush = m_brushes.find(slot); brush != m_brushes.end()) {
            m_state.fills = brush->second;
        } else if (const auto font = m_fonts.find(slot); font != m_fonts.end()) {
            m_state.fontHeight = font->second.first == 0 ? kDefaultFontHeight : font->second.first;
            m_state.fontWidth = font->second.second;
        }
        break;
    }
    // ---- the mapping of logical units to the picture
    case 17:   // mapping mode
        m_state.mapping.mode = word(8);
        break;
    case 9:   // window extent
        m_state.mapping.windowX = sword(8);
        m_state.mapping.windowY = sword(12);
        break;
    case 11:   // viewport extent
        m_state.mapping.viewportX = sword(8);
        m_state.mapping.viewportY = sword(12);
        break;
    case 31: case 32: {   // scale the viewport or window extent
        const auto times = [](double extent, double num, double denom) { return denom == 0 ? extent : extent * num / denom; };
        double& x = type == 31 ? m_state.mapping.viewportX : m_state.mapping.windowX;
        double& y = type == 31 ? m_state.mapping.viewportY : m_state.mapping.windowY;
        x = bounded(times(x, sword(8), sword(12)));
        y = bounded(times(y, sword(16), sword(20)));
        break;
    }
    case 35:   // world transform
    case 36: {   // world transform changed: reset, set, or multiplied by another on either side
        Mapping& m = m_state.mapping;
        const Linear now{m.m11, m.m12, m.m21, m.m22};
        const Linear given = linearAt(data, at + 8);
        const uint32_t mode = type == 35 ? 4 : word(32);
        Linear next = mode == 1 ? Linear{1, 0, 0, 1}
                      : mode == 4 ? given
                      : mode == 2 ? product(given, now)
                                  : product(now, given);
        // A matrix that no longer has a finite size enlarges as far as anything is counted, until
        // the transform is reset or set again.
        if (mode == 1 || mode == 4)
            m.unbounded = false;
        // The converter multiplies in single precision: past its range the product is infinite there.
        const auto beyond = [](double v) { return !(std::abs(v) <= double(std::numeric_limits<float>::max())); };
        if (beyond(next.m11) || beyond(next.m12) || beyond(next.m21) || beyond(next.m22)) {
            m.unbounded = true;
            next = Linear{1, 0, 0, 1};
        }
        m.m11 = next.m11;
        m.m12 = next.m12;
        m.m21 = next.m21;
        m.m22 = next.m22;
        break;
    }
    case 33:   // save the state
        if (m_saved.size() < kMostSaved)
            m_saved.push_back(m_state);
        break;
    case 34: {   // restore a saved state
        const int32_t relative = sword(8);
        const size_t back = relative < 0 ? size_t(-int64_t(relative)) : 1;
        if (back <= m_saved.size()) {
            const double x = m_state.x;
            const double y = m_state.y;
            m_state = m_saved[m_saved.size() - back];
            m_saved.resize(m_saved.size() - back);
            m_state.x = x;
            m_state.y = y;
        }
        break;
    }
    // ---- lines and shapes
    case 27:   // move to
        m_state.x = sword(8);
        m_state.y = sword(12);
        break;
    case 54:   // line to
        segment(m_state.x, m_state.y, sword(8), sword(12));
        pathElements(2);
        m_state.x = sword(8);
        m_state.y = sword(12);
        break;
    case 2: case 4: case 5: case 6: case 56:   // Bézier curves and polylines (the "to" forms go on)
    case 85: case 87: case 88: case 89: case 92: {
        const bool continues = type == 5 || type == 6 || type == 56 || type == 88 || type == 89 || type == 92;
        Box box;
        points(data, at + 28, word(24), type < 85 ? 8 : 4, continues, false, box);
        pathElements(uint64_t(word(24)) + (continues ? 1 : 0));
        break;
    }
    case 3: case 86: {   // polygon: outline and area
        Box box;
        const double edges = points(data, at + 28, word(24), type == 3 ? 8 : 4, false, true, box);
        fill(box, edges);
        pathElements(uint64_t(word(24)) + 1);
        break;
    }
    case 7: case 8: case 90: case 91: {   // several polylines or polygons
        const uint32_t polygons = word(24);
        const uint32_t element = type == 7 || type == 8 ? 8 : 4;
        const bool polygon = type == 8 || type == 91;
        uint64_t from = at + 32 + uint64_t(polygons) * 4;
        uint64_t elements = 0;   // the polygons are one path
        for (uint32_t p = 0; p < polygons && from < uint64_t(at) + size; ++p) {
            const uint32_t count = word(32 + 4 * p);
            Box box;
            const double edges = points(data, uint32_t(from), count, element, false, polygon, box);
            if (polygon)
                fill(box, edges);
            from += uint64_t(count) * element;
            elements += uint64_t(count) + (polygon ? 1 : 0);
        }
        pathElements(elements);
        break;
    }
    case 42: case 43: case 44: case 45: case 46: case 47: case 55: {   // ellipse, rectangles, arcs, chord, pie
        const double w = std::abs(double(sword(16)) - sword(8));
        const double h = std::abs(double(sword(20)) - sword(12));
        const double edges = stroke(2 * (w + h));
        if ((type != 45 && type != 55) || m_inPath) {   // an arc only adds to a path's area
            Box box;
            box.add(sword(8), sword(12));
            box.add(sword(16), sword(20));
            fill(box, edges);
        }
        pathElements(kElementsPerRoundShape);
        break;
    }
    case 41:   // angle arc: a circle's outline at most
        stroke(8 * std::abs(double(word(16))));
        pathElements(kElementsPerRoundShape);
        break;
    // ---- paths
    case 59:   // begin a path
        m_inPath = true;
        m_pathStroke = 0;
        m_pathEdges = 0;
        m_pathElements = 0;
        m_pathBox = Box{};
        break;
    case 60:   // end it: it waits to be stroked or filled
        m_inPath = false;
        break;
    case 68:   // abort it
        m_inPath = false;
        m_pathStroke = 0;
        m_pathEdges = 0;
        m_pathBox = Box{};
        break;
    case 62: case 63: case 64: {   // fill, stroke and fill, stroke the path
        m_inPath = false;
        if (type != 62)
            m_work += m_pathStroke;
        if (type != 64)
            fill(m_pathBox, m_pathEdges);
        m_pathStroke = 0;
        m_pathEdges = 0;
        m_pathBox = Box{};
        break;
    }
    // ---- regions, bitmaps, gradients, texts
    case 71: case 72: case 73: case 74: {   // fill, frame, invert, paint a region: its rectangles
        const uint32_t region = type == 71 ? 32 : type == 72 ? 40 : 28;
        const uint32_t rectangles = word(region + 8);
        const double s = scale();
        double edges = 0;
        for (uint32_t i = 0; i < rectangles && region + 32 + 16 * (uint64_t(i) + 1) <= size; ++i) {
            const uint32_t r = region + 32 + 16 * i;
            const double w = std::abs(double(sword(r + 8)) - sword(r));
            const double h = std::abs(double(sword(r + 12)) - sword(r + 4));
            edges += std::min(2 * (w + h) * s, 2 * (m_width + m_height));
        }
        m_work += kStepsPerPoint * rectangles + kStepsPerEdgePixel * edges;
        fillRect(double(sword(region + 24)) - sword(region + 16), double(sword(region + 28)) - sword(region + 20));
        pathElements(kElementsPerRegionRectangle * rectangles);
        break;
    }
    case 76:   // bit block transfer, or a pattern without a bitmap
        if (word(88) == 0)
            fillRect(sword(32), sword(36));
        else
            bitmap(sourcePixels(84), sword(32), sword(36));
        break;
    case 77: case 114: case 116:   // stretch, alpha blend, transparent transfer
        bitmap(sourcePixels(84), sword(32), sword(36));
        break;
    case 78:   // mask transfer: the source and the mask
        bitmap(sourcePixels(84) + sourcePixels(112), sword(32), sword(36));
        break;
    case 79: {   // parallelogram transfer: the box of its three corners
        Box box;
        for (uint32_t i = 0; i < 3; ++i)
            box.add(sword(24 + 8 * i), sword(28 + 8 * i));
        bitmap(sourcePixels(96) + sourcePixels(124), box.right - box.left, box.bottom - box.top);
        break;
    }
    case 80:   // device-independent bits to the device
        bitmap(sourcePixels(48), sword(40), sword(44));
        break;
    case 81:   // stretched device-independent bits
        bitmap(sourcePixels(48), sword(72), sword(76));
        break;
    case 83: case 84: {   // text: each letter a square of the font's height
        const double s = scale();
        const double height = std::min(m_state.fontHeight * s, std::max(m_width, m_height));
        const double width = std::max(height, std::min(m_state.fontWidth * s, std::max(m_width, m_height)));
        m_work += double(word(44))
                  * (kStepsPerLetter + kStepsPerLetterLine * height + kStepsPerLetterPixel * covered(height * width));
        break;
    }
    case 118: {   // gradient: each rectangle or triangle its box
        const uint32_t vertices = word(24);
        const uint32_t shapes = word(28);
        const uint32_t corners = word(32) == 2 ? 3 : 2;
        const uint64_t shapesAt = 36 + uint64_t(vertices) * 16;
        for (uint32_t i = 0; i < shapes && shapesAt + (uint64_t(i) + 1) * corners * 4 <= size; ++i) {
            Box box;
            for (uint32_t c = 0; c < corners; ++c) {
                const uint32_t v = word(uint32_t(shapesAt + (uint64_t(i) * corners + c) * 4));
                if (v < vertices)
                    box.add(sword(36 + 16 * v), sword(40 + 16 * v));
            }
            const bool fills = m_state.fills;
            m_state.fills = true;
            const double s = scale();
            fill(box, box.empty ? 0 : std::min(2 * ((box.right - box.left) + (box.bottom - box.top)) * s,
                                               2 * (m_width + m_height)));
            m_state.fills = fills;
        }
        break;
    }
    default:
        break;
    }
    m_work += kStepsPerRecord;
    switch (type) {
    case 26: case 29: case 30: case 67:   // offset, exclude, intersect a clip; the path as the clip
        m_work += kStepsPerClip;
        break;
    case 35: case 36:
        m_work += kStepsPerTransform;
        break;
    default:
        break;
    }
    // Inside a path bracket a line or shape only adds to the path, which is drawn once when it is
    // stroked or filled.
    if (drawsSomething(type) && !(m_inPath && addsToPath(type)))
        m_work += kStepsPerDrawing;
}

} // namespace tvk::native::gfx
