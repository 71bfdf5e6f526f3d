#include "native/gfx/scene/GfxView.h"

#include <QPainter>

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
    const int exact = name.startsWith(QLatin1String("RJ")) ? 2 : 1;
    for (int i = 0; i < candidates.size(); ++i) {
        if (i == exact)
            log.Printf("id = \"%s\" not found\n", qPrintable(name));
        if (auto k = scene.composite(candidates[i]))
            return k;
    }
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
    ctx.processDataRead = PD_ParseProcessData(pdHolder, channels, log) == 0;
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
                    // The line starts with the text of the value 0, so that the picture is as wide
                    // as its value texts and the lines of neighbouring pictures do not overlap.
                    line->VDeliverValue(0);
                    const int bits = std::max(1, bitSizeOf(v.type));
                    if (!dispatcher->AddVariable(line.get(), v.offset / 16, v.offset % 16, (bits + 15) / 16, bits,
                                                 v.table, endian))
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
    m_pictures.push_back(std::move(picture));
    return true;
}

int CGfxView::originOf(size_t index) const
{
    int x = 0;
    for (size_t i = 0; i < index && i < m_pictures.size(); ++i)
        x += m_pictures[i]->rect.right;
    return x;
}

void CGfxView::Draw(QPainter& painter, int clientWidth, int clientHeight, const DrawState& state) const
{
    int x = m_scrollX;
    const int y = m_scrollY;
    for (const auto& p : m_pictures) {
        const Rect& r = p->rect;
        if (r.left + x < clientWidth && r.right + x > 0 && r.top + y < clientHeight && r.bottom + y > 0)
            p->DrawToBackBuffer(painter, x, y, state);
        x += r.right;
    }
}

Rect CGfxView::Extent() const
{
    Rect extent;
    int x = 0;
    for (const auto& p : m_pictures) {
        p->AddExtent(extent, x, 0);
        x += p->rect.right;
    }
    return extent;
}

int CGfxView::HoverTest(int px, int py) const
{
    int x = static_cast<int16_t>(px) - m_scrollX;
    const int y = static_cast<int16_t>(py) - m_scrollY;
    for (const auto& p : m_pictures) {
        const int r = p->HoverTest(x, y);
        if (r == kHitClickable || r == kHitInside)
            return r;
        x -= p->rect.right;
    }
    return kHitNone;
}

int CGfxView::ClickTest(int px, int py, CGfxFragment** item) const
{
    int x = static_cast<int16_t>(px) - m_scrollX;
    const int y = static_cast<int16_t>(py) - m_scrollY;
    for (const auto& p : m_pictures) {
        if (p->ClickTest(x, y, item) == kHitClickable)
            return kHitClickable;
        x -= p->rect.right;
    }
    return kHitInside;
}

} // namespace tvk::native::gfx
