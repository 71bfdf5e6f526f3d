/*
 * Builds one picture per device from a scene's composites, and draws, hit-tests and measures them
 * together. A device name becomes a list of candidate ids, the first composite found is cloned
 * with the device's process data bound to the dispatcher, and text lines are hung below it.
 * PictureLayout then gives the picture an x from its parts, so the lines must be added before it
 * is placed. Index i means the same picture in m_pictures, m_screen.origins and
 * m_screen.footprints, and these must stay in step.
 */
#include "native/gfx/scene/GfxView.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "native/support/pd/LeaveZeros.h"
#include "native/support/pd/VarTables.h"

namespace tvk::native::gfx {

namespace {

// "RG2951-Xxxx-0000" -> the 6th, 5th, 4th and 3rd character replaced by "x", one after the other.
void addXSteps(QStringList& out, QString text)
{
    for (int i = 5; i >= 2; --i) {
        if (i < text.size())
            text[i] = QLatin1Char('x');
        out << text;
    }
}

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

// Candidates run from the narrowest id to the widest, and FindComposite takes the first that
// exists, so their order decides which picture wins. RG2951-ABCD-0123 gives itself,
// RG2951-Xxxx-0000, then RG295x-, RG29xx-, RG2xxx- and RGxxxx- with the same ending. A name of no
// listed family gives an empty list.
QStringList CGfxView::compositeCandidates(const QString& name)
{
    QStringList c;
    if (startsWithAny(name, {"RG", "RH"})) {
        c << name.left(17);
        const QString placeholder = name.left(6) + QStringLiteral("-Xxxx-0000");
        c << placeholder;
        addXSteps(c, placeholder);
    } else if (name.startsWith(QLatin1String("RJ"))) {
        c << name.left(11);
        const QString placeholder = name.left(6) + QStringLiteral("-0000");
        c << placeholder;
        addXSteps(c, placeholder);
    } else if (startsWithAny(name, {"NW", "HV", "NJ", "QT", "NH"})) {
        c << name.left(6) << name.left(2) + QStringLiteral("xxxx");
    } else if (name.startsWith(QLatin1String("VK"))) {
        c << name.left(11);
    } else if (startsWithAny(name, {"VF", "DI", "DO", "AI", "AO", "NF", "QY", "QXE", "QXK", "YJ", "YJN", "QV"})) {
        c << name.left(6);
    }
    return c;
}

std::shared_ptr<CGfxKompositum> CGfxView::FindComposite(const QString& name, const Scene& scene, LOG_CReport& log)
{
    const QStringList candidates = compositeCandidates(name);
    // The index of the first candidate that counts as a fallback. The message is logged as the
    // loop reaches it, so a device that a fallback draws still leaves a line in the log.
    const int exact = name.startsWith(QLatin1String("RJ")) ? 2 : 1;
    for (int i = 0; i < candidates.size(); ++i) {
        if (i == exact)
            log.Printf("id = \"%s\" not found\n", qPrintable(name));
        if (auto k = scene.composite(candidates[i]))
            return k;
    }
    // Lists too short to reach that index, such as the single id of a VK name or the empty list,
    // are reported here. The two places cannot both log for one name.
    if (candidates.size() <= exact)
        log.Printf("id = \"%s\" not found\n", qPrintable(name));
    return nullptr;
}

bool CGfxView::AddDevice(const xml::Node& device, DYN_CDispatcher* dispatcher, int endian, const Scene& scene,
                         LOG_CReport& log)
{
    if (!device.hasAttribute(QStringLiteral("Name")))
        return false;
    const auto composite = FindComposite(device.attribute(QStringLiteral("Name")), scene, log);
    if (!composite)
        return false;
    std::vector<PD_CChannel> channels;
    xml::Node pdHolder = device;
    if (device.childElement(QStringLiteral("ProcessData")).isNull()) {
        const xml::Node inner = device.selectSingleNode(QStringLiteral("./SubDevice/Device"));
        if (inner)
            pdHolder = inner;
    }
    CloneContext ctx;
    ctx.dispatcher = dispatcher;
    ctx.endian = endian;
    // The channels have to be read before Clone, which hands them to the animated sprites one by
    // one through ctx.cursor. ctx points at the local vector, so it must not be kept beyond this
    // call.
    ctx.processDataRead = PD_ParseProcessData(pdHolder, channels, log) == 0;
    // The order number that tells which outputs a leave zeroes: the device's whose process data it is.
    ctx.deviceName = pdHolder.attribute(QStringLiteral("Name"));
    if (ctx.deviceName.isEmpty())
        ctx.deviceName = device.attribute(QStringLiteral("Name"));
    ctx.channels = &channels;
    ctx.log = &log;
    auto picture = std::dynamic_pointer_cast<CGfxKompositum>(composite->Clone(ctx));
    if (!picture)
        return false;
    if (ctx.processDataRead && dispatcher) {
        // All inputs first, then all outputs.
        for (int pass = 0; pass < 2; ++pass)
            for (const PD_CChannel& ch : channels)
                for (const CVarType& v : ch.variables) {
                    if (v.output != pass || v.offset < 0)
                        continue;
                    const QString dir = v.output ? QStringLiteral("OUTPUT") : QStringLiteral("INPUT");
                    if (v.direction != varDirByName(dir))
                        continue;
                    auto line = std::make_shared<Gfx_PDT_C>(v.type, v.output, &log);
                    const int bits = std::max(1, bitSizeOf(v.type));
                    const auto onLeave = zeroedOnLeave(ctx.deviceName, v) ? DYN_CDispatcher::OnLeave::Zero
                                                                          : DYN_CDispatcher::OnLeave::Keep;
                    // Offsets count bits across 16-bit registers: offset 35 is register 2, bit 3.
                    // The length is rounded up to whole registers, so 1 bit asks for 1 and 32 bits
                    // for 2. The dispatcher gets a bare pointer while the picture owns the line; a
                    // refused variable gets no line.
                    if (!dispatcher->AddVariable(line.get(), v.offset / 16, v.offset % 16, (bits + 15) / 16, bits,
                                                 v.table, endian, onLeave))
                        continue;
                    picture->addLine(line);
                }
    }
    const xml::Node cfg = device.childElement(QStringLiteral("CfgTool"));
    const xml::Node infos = cfg ? cfg.childElement(QStringLiteral("TextInfos")) : xml::Node();
    if (infos)
        for (const xml::Node& t : infos.childElements())
            if (t.nodeName() == QLatin1String("TextInfo")) {
                auto line = std::make_shared<Gfx_TI_C>();
                line->SetText(t.text());
                picture->addLine(line);
            }
    m_screen.place(footprintOf(*picture, m_valueLines));
    m_pictures.push_back(std::move(picture));
    return true;
}

// ---- layout -----------------------------------------------------------------------------------

void PictureLayout::place(Footprint footprint)
{
    int x = 0;
    if (!origins.empty())
        x = origins.back() + footprints.back().bodyRight();
    // Text lines collide with anything; picture items among themselves stand as the scene has them.
    auto room = [](const Footprint::Item& i) {
        return i.text ? Rect{i.rect.left, i.rect.top, i.rect.right + kTextGap, i.rect.bottom} : i.rect;
    };
    // The picture stands at the first x from here at which none of its items overlaps an item placed
    // before, where one of the two is a text line. Item a of the picture at x overlaps the placed
    // item b for every x with b.left - a.right < x < b.right - a.left (and the rows shared): these
    // open spans are gathered and x moves past each that holds it, in the order they start.
    std::vector<Rect> mine;
    std::vector<Rect> mineTexts;
    mine.reserve(footprint.items.size());
    int leftmost = 0;
    for (const Footprint::Item& item : footprint.items) {
        const Rect r = room(item);
        // The first item seeds leftmost; otherwise the initial 0 would win over a picture whose
        // items all start further right.
        leftmost = mine.empty() ? r.left : std::min(leftmost, r.left);
        mine.push_back(r);
        if (item.text)
            mineTexts.push_back(r);
    }
    // Say x is 100, a placed text spans 1 to 134 with its room, and an item of the new picture
    // spans 0 to 50 in the same rows. The open span is 1 - 50 = -49 to 134 - 0 = 134, so the
    // picture moves to 134, where the two just touch. 64 bits keep these differences from
    // overflowing.
    std::vector<std::pair<qint64, qint64>> spans;
    const auto against = [&](const Rect& b, const std::vector<Rect>& items) {
        for (const Rect& a : items) {
            if (!(a.top < b.bottom && b.top < a.bottom))
                continue;
            const qint64 from = qint64(b.left) - a.right;
            const qint64 to = qint64(b.right) - a.left;
            if (from < to)
                spans.emplace_back(from, to);
        }
    };
    if (!mine.empty()) {
        // Nothing that ends left of where the picture's leftmost item can start is in the way.
        const int reach = x + leftmost;
        for (auto it = m_placedTexts.upper_bound(reach); it != m_placedTexts.end(); ++it)
            against(it->second, mine);
        if (!mineTexts.empty())
            for (auto it = m_placedBodies.upper_bound(reach); it != m_placedBodies.end(); ++it)
                against(it->second, mineTexts);
    }
    std::sort(spans.begin(), spans.end());
    qint64 at = x;
    for (const auto& [from, to] : spans) {
        // The spans are sorted by start, so once one starts at or after this x, no later one can
        // hold it. Equality ends the search too, as the spans are open.
        if (from >= at)
            break;
        at = std::max(at, to);
    }
    x = int(at);
    // Text lines are stored with their room, so later pictures keep the distance as well. This
    // loop reads footprint and so must run before it is moved from below.
    for (size_t i = 0; i < mine.size(); ++i) {
        const Rect placed = mine[i].moved(x, 0);
        (footprint.items[i].text ? m_placedTexts : m_placedBodies).emplace(placed.right, placed);
    }
    origins.push_back(x);
    footprints.push_back(std::move(footprint));
}

Footprint CGfxView::footprintOf(const CGfxKompositum& picture, bool valueLines)
{
    Footprint f;
    f.valueLines = valueLines;
    picture.AddFootprint(f, 0, 0);
    return f;
}

PictureLayout CGfxView::layout(bool valueLines) const
{
    if (valueLines == m_valueLines)
        return m_screen;
    PictureLayout l;
    for (const auto& p : m_pictures)
        l.place(footprintOf(*p, valueLines));
    return l;
}

void CGfxView::setValueLines(bool shown)
{
    if (shown == m_valueLines)
        return;
    m_valueLines = shown;
    // place() only appends, so without a fresh layout the old origins would stay and no longer
    // match m_pictures.
    m_screen = PictureLayout();
    for (const auto& p : m_pictures)
        m_screen.place(footprintOf(*p, shown));
}

int CGfxView::originOf(size_t index) const
{
    return index < m_screen.origins.size() ? m_screen.origins[index] : 0;
}

void CGfxView::Draw(QPainter& painter, int clientWidth, int clientHeight, const DrawState& state) const
{
    painter.save();
    // From here on coordinates are in picture pixels, so the window size is divided by the zoom.
    // The added 1 covers the fraction cut off: 801 window pixels at zoom 2 give 400 + 1 columns.
    painter.scale(m_zoom, m_zoom);
    // What the window shows, in the pictures' pixels.
    const int width = static_cast<int>(clientWidth / m_zoom) + 1;
    const int height = static_cast<int>(clientHeight / m_zoom) + 1;
    const int y = scrollY();
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const int x = scrollX() + m_screen.origins[i];
        const Rect r = m_screen.footprints[i].bounds();
        if (r.left + x < width && r.right + x > 0 && r.top + y < height && r.bottom + y > 0)
            m_pictures[i]->DrawToBackBuffer(painter, x, y, state);
    }
    painter.restore();
}

void CGfxView::setZoom(double zoom)
{
    // The scroll position is held in picture pixels, so the picture point at the window's top left
    // stays there when the zoom changes.
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

std::vector<CGfxView::Spot> CGfxView::switches() const
{
    std::vector<Spot> spots;
    std::vector<SwitchSpot> found;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        found.clear();
        m_pictures[i]->collectSwitches(found, m_screen.origins[i], 0);
        for (const SwitchSpot& s : found)
            spots.push_back({s, i});
    }
    return spots;
}

Rect CGfxView::screenExtent() const
{
    Rect extent;
    for (size_t i = 0; i < m_screen.footprints.size(); ++i)
        extent = extent.united(m_screen.footprints[i].bounds().moved(m_screen.origins[i], 0));
    return extent;
}

Rect CGfxView::Extent() const
{
    const PictureLayout paper = layout(false);
    Rect extent;
    for (size_t i = 0; i < paper.footprints.size(); ++i)
        extent = extent.united(paper.footprints[i].bounds().moved(paper.origins[i], 0));
    return extent;
}

int CGfxView::HoverTest(int px, int py) const
{
    // The inner cast keeps the low 16 bits as a signed number, so 65526 becomes -10. floor is
    // needed for such negative points: -10 at zoom 4 is -2.5 and belongs to pixel -3, while a
    // plain cast would give -2.
    const int x = static_cast<int>(std::floor(static_cast<int16_t>(px) / m_zoom)) - scrollX();
    const int y = static_cast<int>(std::floor(static_cast<int16_t>(py) / m_zoom)) - scrollY();
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const int r = m_pictures[i]->HoverTest(x - m_screen.origins[i], y);
        if (r == kHitClickable || r == kHitInside)
            return r;
    }
    return kHitNone;
}

int CGfxView::ClickTest(int px, int py, CGfxFragment** item) const
{
    const int x = static_cast<int>(std::floor(static_cast<int16_t>(px) / m_zoom)) - scrollX();
    const int y = static_cast<int>(std::floor(static_cast<int16_t>(py) / m_zoom)) - scrollY();
    for (size_t i = 0; i < m_pictures.size(); ++i)
        if (m_pictures[i]->ClickTest(x - m_screen.origins[i], y, item) == kHitClickable)
            return kHitClickable;
    // HoverTest answers kHitNone when no picture is hit, but here any point without a switch gives
    // kHitInside, so this result does not tell whether a picture lies there.
    return kHitInside;
}

} // namespace tvk::native::gfx
