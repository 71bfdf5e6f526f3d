/*
 * Implements the parts a device picture is built from: sprites, text lines, sprites driven by
 * values, and the composites that hold them. Positions are relative to the enclosing composite, so
 * each level adds its offset when drawing and takes it off a point being hit-tested. Clone turns
 * the scene's items into live ones, matching animated sprites to process data channels through a
 * shared cursor. After that VDeliverValue renews a text or picks a frame for the next draw, and
 * Switch sends a click back as a write.
 */
#include "native/gfx/scene/SceneItems.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include "interfaces/MapInfo.h"
#include "native/support/pd/LeaveZeros.h"
#include "native/support/pd/VarTables.h"

namespace tvk::native::gfx {

// ---- base -------------------------------------------------------------------------------------

int CGfxFragment::HoverTest(int, int) const
{
    return kHitNone;
}

int CGfxFragment::ClickTest(int, int, CGfxFragment**)
{
    return kHitNone;
}

void Footprint::add(const Rect& r, bool text)
{
    if (!r.isEmpty())
        items.push_back({r, text});
}

int Footprint::bodyRight() const
{
    int right = 0;
    for (const Item& i : items)
        if (!i.text)
            right = std::max(right, i.rect.right);
    return right;
}

Rect Footprint::bounds() const
{
    Rect r;
    for (const Item& i : items)
        r = r.united(i.rect);
    return r;
}

void CGfxFragment::AddFootprint(Footprint& footprint, int dx, int dy) const
{
    footprint.add(rect.moved(dx, dy), false);
}

// ---- text lines -------------------------------------------------------------------------------

namespace {
QFont lineFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}
} // namespace

void Gfx_T_C::SetText(const QString& text)
{
    m_text = text;
    const QFontMetrics fm(lineFont());
    const QRect measured = fm.boundingRect(QRect(), 0, text);
    const int w = std::max(1, measured.width());
    const int h = std::max(1, measured.height());
    // A text that grows gets a new surface; one that fits reuses the surface after an erase.
    if (m_surface.isNull() || w > m_surface.width() || h > m_surface.height()) {
        // The surface grows in each direction on its own and does not shrink: 40 x 12 followed by
        // a text of 60 x 10 gives 60 x 12. DrawToSurface copies only the part the current text
        // takes.
        m_surface = QImage(std::max(w, m_surface.width()), std::max(h, m_surface.height()), QImage::Format_RGB32);
    }
    m_surface.fill(Qt::white);
    m_textWidth = w;
    m_textHeight = h;
    QPainter p(&m_surface);
    p.setFont(lineFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, m_surface.width(), m_surface.height()), Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    placeAt(x, y);
}

void Gfx_T_C::placeAt(int lx, int ly)
{
    x = lx;
    y = ly;
    rect = Rect{lx, ly, lx + std::min(m_textWidth, kMaxRectWidth), ly + m_textHeight};
}

void Gfx_T_C::AddFootprint(Footprint& footprint, int dx, int dy) const
{
    footprint.add(fullTextRect(m_textWidth).moved(dx, dy), true);
}

void Gfx_T_C::DrawToSurface(QPainter& painter, int px, int py) const
{
    if (!m_surface.isNull())
        painter.drawImage(QPoint(px + x, py + y), m_surface, QRect(0, 0, m_textWidth, m_textHeight));
}

Gfx_PDT_C::Gfx_PDT_C(int type, int outputFlag, LOG_CReport* log) : DYN_CNotify(type), m_output(outputFlag), m_log(log)
{
    // Has to come first, as it sets the text that the reserved width below is measured from.
    VDeliverValue(0);
    // A value text keeps its number of digits; room for the widest digit in every place.
    const QFontMetrics fm(lineFont());
    QChar widest = QLatin1Char('0');
    for (const QChar c : QStringLiteral("0123456789ABCDEF"))
        if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest))
            widest = c;
    // Only digits and A to F are widened, the rest keeps its width: were D the widest, "in 00"
    // would be measured as "in DD". AddFootprint reports this width, so the layout has room for
    // other digits before they arrive.
    QString room = text();
    for (QChar& c : room)
        if (c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            c = widest;
    m_reserved = std::max(textWidth(), fm.boundingRect(QRect(), 0, room).width());
}

void Gfx_PDT_C::AddFootprint(Footprint& footprint, int dx, int dy) const
{
    if (footprint.valueLines)
        footprint.add(fullTextRect(std::max(m_reserved, textWidth())).moved(dx, dy), true);
}

namespace {

// A value that was not read in the last cycle is drawn faded: it is the last one read.
constexpr qreal kNotReadOpacity = 0.35;

} // namespace

void Gfx_PDT_C::DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const
{
    if (!state.showValues)
        return;
    painter.save();
    if (!state.valuesRead)
        painter.setOpacity(kNotReadOpacity);
    Gfx_T_C::DrawToSurface(painter, px, py);
    painter.restore();
}

void Gfx_PDT_C::VDeliverValue(uint32_t cell)
{
    LOG_CReport scratch;
    LOG_CReport& log = m_log ? *m_log : scratch;
    QString value = DYN_CValue::GetValStr(cell, type(), kHex, log);
    // Line ends are first brought to \n and then to \r\n; the second replacement alone would turn
    // a \r\n already there into \r\r\n.
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QString text = (m_output ? QStringLiteral("out ") : QStringLiteral("in ")) + value;
    if (text.size() > 49) {
        log.Put("PrintValue;  buffer exeeded\n");
        text.truncate(49);
    }
    SetText(text);
}

// ---- sprites ----------------------------------------------------------------------------------

void CGfxSprite::place(int px, int py)
{
    x = px;
    y = py;
    rect = Rect{px, py, px + frame.width(), py + frame.height()};
}

int CGfxSprite::SurfaceKind()
{
    return surface && surface->mode && surface->mode->kind == kKindMetafile ? kItemMetafile : kItemBitmap;
}

void CGfxSprite::DrawToSurface(QPainter& painter, int px, int py) const
{
    // The picture's magenta is transparent: drawing over is the keyed blit.
    if (surface && !surface->image.isNull() && !frame.isEmpty())
        painter.drawImage(QPoint(px + x, py + y), surface->image,
                          QRect(frame.left, frame.top, frame.width(), frame.height()));
}

// Each failure to bind gives a plain copy, so the sprite is still drawn, only without live values.
// Sprites without an animator leave the channels untouched.
std::shared_ptr<CGfxFragment> CGfxSprite::Clone(CloneContext& ctx) const
{
    auto plain = [this] { return std::make_shared<CGfxSprite>(*this); };
    if (!animator || !ctx.processDataRead || !ctx.channels || !ctx.dispatcher)
        return plain();
    if (ctx.cursor >= ctx.channels->size())
        return plain();
    // The parts of one picture share ctx, so animated sprites take channels in the order of the
    // parts. If the second of three cannot be bound, the third still gets index 2 and not its
    // neighbour's channel.
    const PD_CChannel& channel = (*ctx.channels)[ctx.cursor++];   // consumed also when binding fails
    LOG_CReport scratch;
    LOG_CReport& log = ctx.log ? *ctx.log : scratch;
    const CVarType* var = PD_FirstProcessVariable(channel, log);
    if (!var || var->output != animator->type || var->offset < 0)
        return plain();
    const int bits = bitSizeOf(var->type);
    // A differing size is only logged. The binding below goes by the animator's size, where 16
    // bits take (16 + 15) / 16 = 1 register and 17 bits take 2.
    if (bits != static_cast<int>(animator->size))
        log.Printf("%u animator mismatch %u procdata\n", static_cast<unsigned>(bits), animator->size);
    auto m = std::make_shared<CGfxDYNManipulator>(*this, var->type);
    const int reg = var->offset / 16;
    const int bit = var->offset % 16;
    const int size = static_cast<int>(animator->size);
    const auto onLeave = zeroedOnLeave(ctx.deviceName, *var) ? DYN_CDispatcher::OnLeave::Zero : DYN_CDispatcher::OnLeave::Keep;
    DYN_CWatch* watch =
        ctx.dispatcher->AddVariable(m.get(), reg, bit, (size + 15) / 16, size, var->table, ctx.endian, onLeave);
    if (!watch)
        return plain();
    if (animator->type == 1) {
        // The writer switches one bit: only a BIT output has a bit number to switch. A variable of
        // another type would hand its access kind (a byte or word layout) over as a bit number.
        const auto access = var->type == mapping::VARTYPE_BIT ? DYN_CAccess::Init(var->offset, mapping::VARTYPE_BIT, ctx.endian, log)
                                                     : std::nullopt;
        // Kinds 0 to 15 name a bit of a 16-bit register. Without a writer the sprite still shows
        // its value, but HoverTest answers kHitInside and Switch refuses.
        if (access && access->kind <= 15)
            m->setWriter({ctx.dispatcher, DYN_CEntry{m.get(), watch, *access, mapping::VARTYPE_BIT}});
        else
            log.Printf("output of type %d is not switched by a click\n", var->type);
    }
    return m;
}

CGfxDYNManipulator::CGfxDYNManipulator(const CGfxSprite& sprite, int type) : CGfxSprite(sprite), DYN_CNotify(type)
{
    // Until the first value arrives the frame of the value 0.
    VDeliverValue(0);
}

int CGfxDYNManipulator::HoverTest(int px, int py) const
{
    if (!rect.contains(px, py))
        return kHitNone;
    return m_writer ? kHitClickable : kHitInside;
}

int CGfxDYNManipulator::ClickTest(int px, int py, CGfxFragment** item)
{
    const int r = HoverTest(px, py);
    if (r == kHitClickable && item)
        *item = this;
    return r;
}

void CGfxDYNManipulator::VDeliverValue(uint32_t cell)
{
    if (!animator)
        return;
    // Only the frame changes. rect keeps the size it was placed with, so the hit area and the
    // layout hold still while values arrive. An animator without switches leaves the frame as it
    // was.
    if (const CGfxDYNSwitch* s = chooseSwitch(*animator, cell))
        frame = s->frame;
}

void CGfxDYNManipulator::collectSwitches(std::vector<SwitchSpot>& out, int dx, int dy)
{
    if (m_writer)
        out.push_back({this, rect.moved(dx, dy)});
}

void CGfxDYNManipulator::DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const
{
    // Saving and restoring keeps the faded opacity from reaching the items drawn next.
    painter.save();
    if (!state.valuesRead)
        painter.setOpacity(kNotReadOpacity);
    DrawToSurface(painter, px, py);
    painter.restore();
}

// Writes the opposite of the bit found in the register image the dispatcher passes in, not of the
// frame on show. Without a writer or a watch, done is called at once with kNotWritable. The
// function handed over has its own copy of the entry but holds log by reference, so log must live
// until the dispatcher has finished with it.
void CGfxDYNManipulator::Switch(LOG_CReport& log, DYN_CDispatcher::Done done)
{
    if (!m_writer || !m_writer->entry.watch) {
        done(DYN_CDispatcher::kNotWritable);
        return;
    }
    const DYN_CEntry e = m_writer->entry;
    m_writer->dispatcher->WriteValue(
        e, [e, &log](const RegisterImage& image) {
            return DYN_CValue::ReadValue(image, e.access, mapping::VARTYPE_BIT, log) ? 0u : 1u;
        },
        std::move(done));
}

// ---- composites -------------------------------------------------------------------------------

void CGfxKompositum::addPart(std::shared_ptr<CGfxFragment> part)
{
    // SurfaceKind goes by the last part, so the kind it has stored is dropped whenever one is
    // added.
    m_kind = 0;
    const Rect r = part->rect.moved(x, y);
    if (parts.empty()) {
        rect = r;
    } else {
        rect.top = std::min(rect.top, r.top);
        rect.right = std::max(rect.right, r.right);
        rect.bottom = std::max(rect.bottom, r.bottom);
        // The left edge follows a part no further than 0: with rect.left at 10, a part at 4 moves
        // it to 4, while one at -3 leaves it alone. The top edge has no such limit.
        if (r.left < rect.left && r.left >= 0)
            rect.left = r.left;
    }
    parts.push_back(std::move(part));
}

void CGfxKompositum::addLine(std::shared_ptr<Gfx_T_C> line)
{
    // rect is in the parent's coordinates but a line is placed in the composite's own, hence the -
    // y. With rect.bottom 100 and y 10 the line is put at 91, and addPart moves it by 10 to 101,
    // leaving row 100 free. The bottom grows with it, so the next line goes underneath.
    line->placeAt(1, rect.bottom + 1 - y);
    addPart(std::move(line));
}

int CGfxKompositum::HoverTest(int px, int py) const
{
    if (!rect.contains(px, py))
        return kHitNone;
    int result = kHitNone;
    for (const auto& p : parts) {
        const int r = p->HoverTest(px - x, py - y);
        if (r == kHitClickable)
            return kHitClickable;
        // Remembered rather than returned, since a later part may still be clickable at this
        // point.
        if (r == kHitInside)
            result = kHitInside;
    }
    return result;
}

int CGfxKompositum::ClickTest(int px, int py, CGfxFragment** item)
{
    if (!rect.contains(px, py))
        return kHitNone;
    for (const auto& p : parts)
        if (p->ClickTest(px - x, py - y, item) == kHitClickable)
            return kHitClickable;
    // Any point within rect counts as inside, even a gap between parts where HoverTest gives
    // kHitNone.
    return kHitInside;
}

int CGfxKompositum::SurfaceKind()
{
    if (m_kind == 0) {
        // A stored kind of 0 means not yet known. The last part decides, down through nested
        // composites.
        m_kind = parts.empty() ? kItemBitmap : parts.back()->SurfaceKind();
        if (m_kind == kItemMetafile)
            metafile = true;
    }
    return m_kind;
}

// The composite adds only its offset and no rectangle of its own, so gaps between its parts stay
// free for the layout.
void CGfxKompositum::AddFootprint(Footprint& footprint, int dx, int dy) const
{
    for (const auto& p : parts)
        p->AddFootprint(footprint, dx + x, dy + y);
}

void CGfxKompositum::DrawToSurface(QPainter& painter, int px, int py) const
{
    for (const auto& p : parts)
        p->DrawToSurface(painter, px + x, py + y);
}

void CGfxKompositum::DrawToBackBuffer(QPainter& painter, int px, int py, const DrawState& state) const
{
    for (const auto& p : parts)
        p->DrawToBackBuffer(painter, px + x, py + y, state);
}

void CGfxKompositum::collectSwitches(std::vector<SwitchSpot>& out, int dx, int dy)
{
    for (const auto& p : parts)
        p->collectSwitches(out, dx + x, dy + y);
}

std::shared_ptr<CGfxFragment> CGfxKompositum::Clone(CloneContext& ctx) const
{
    auto c = std::make_shared<CGfxKompositum>();
    c->id = id;
    c->x = x;
    c->y = y;
    // rect is copied and not rebuilt through addPart, so the clone starts with exactly the extent
    // of its source. The parts must be cloned in order and with the same ctx, because the cursor
    // matches sprites to channels by position, nested composites included.
    c->rect = rect;
    c->metafile = metafile;
    c->expandedItems = expandedItems;
    c->depth = depth;
    for (const auto& p : parts)
        if (auto cp = p->Clone(ctx))
            c->parts.push_back(std::move(cp));
    return c;
}

} // namespace tvk::native::gfx
