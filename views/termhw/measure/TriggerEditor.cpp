/*
 * Draws the trigger logic of one unit as a clickable diagram, with inputs on the left, events in
 * the middle and actions on the right of an AND symbol. Each TriggerPicture is a button that
 * paints its own symbol; TriggerEditor places them and routes their clicks to one handler, which
 * changes the shown unit's selection, repaints and emits selectionChanged. For painting, the
 * selection is first turned into line numbers and these into strokes between the pictures. Lines
 * appear only for a unit marked as known, by setUnitKnown or by a click, and the selection vector
 * needs an entry for each unit.
 */
#include "views/termhw/measure/TriggerEditor.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/forms/ControlNames.h"

namespace tvk::termhw {

namespace {

using forms::twipsToPixels;

// Design places of the pictures, twips.
constexpr int kInputLeft = 780;
// Width and the height below also serve the event pictures, and the connection points are derived
// from both.
constexpr int kInputWidth = 465;
constexpr int kSmallHeight = 315;
// The event and action headings in ScopePageForm.cpp stand at the same 3390 and 6870 twips. A
// column moved here leaves its heading behind unless that is moved too.
constexpr int kEventLeft = 3390;
constexpr int kActionLeft = 6870;
constexpr int kActionSize = 525;
constexpr int kAndLeft = 5250;
constexpr int kAndTop = 2085;
constexpr int kAndSize = 585;

// Top edges of the input pictures, 420 twips apart within a group. The wider step marks the change
// from sources to releases: 1890 to 2370 with twelve inputs, 1800 to 2670 with nine. The
// constructor and paintEvent index the list by input, so its length must match inputCount.
const std::vector<int>& inputTops(const ScopeVariant& v)
{
    static const std::vector<int> two = {210, 630, 1050, 1470, 1890, 2370, 2790, 3210, 3630, 4050, 4470, 4890};
    static const std::vector<int> one = {540, 960, 1380, 1800, 2670, 3090, 3510, 3930, 4350};
    return v.inputCount() == 12 ? two : one;
}

// The symbol of an input picture, in the numbering of the two-channel terminal (sources 0 to 4,
// releases 5 to 11).
int inputSymbol(int k, const ScopeVariant& v)
{
    if (v.inputCount() == 12)
        return k;
    // One-channel terminals lack the AIN2 symbols 4, 8 and 11, so the numbers skip them. Input 4
    // is therefore symbol 5, the first release, and input 8 is symbol 10.
    static const int one[] = {0, 1, 2, 3, 5, 6, 7, 9, 10};
    return one[k];
}

QPoint tw(int x, int y) { return {twipsToPixels(x), twipsToPixels(y)}; }

// The colour of a stroke: as given on an enabled widget, the disabled text colour on a greyed one.
QColor ink(const QWidget* w, const QColor& enabled)
{
    return w->isEnabled() ? enabled : w->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// Draws one full period across r. The sine is subtracted because y grows downward on a widget: at
// i = 6 it is 1 and the point touches the top of r.
void sine(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    for (int i = 0; i <= 24; ++i) {
        const double x = r.left() + r.width() * i / 24.0;
        const double y = r.center().y() - r.height() / 2 * std::sin(i / 24.0 * 2 * M_PI);
        i == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
    }
    p.drawPath(path);
}

// The point passed in is the tail; the tip lies 9 pixels above or below it. Save and restore give
// the caller its own pen back.
void arrow(QPainter& p, const QWidget* w, QPointF at, bool up)
{
    p.save();
    p.setPen(QPen(ink(w, up ? QColor(0, 140, 0) : QColor(200, 0, 0)), 1.5));
    const double d = up ? -1 : 1;
    p.drawLine(at, at + QPointF(0, d * 9));
    p.drawLine(at + QPointF(0, d * 9), at + QPointF(-3, d * 6));
    p.drawLine(at + QPointF(0, d * 9), at + QPointF(3, d * 6));
    p.restore();
}

} // namespace

// --- Pictures --------------------------------------------------------------------------------

TriggerPicture::TriggerPicture(Kind kind, int symbol, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
}

void TriggerPicture::setSymbol(int symbol)
{
    m_symbol = symbol;
    update();
}

// Paints the whole button itself: background and frame first, then the symbol for the kind, and
// the pressed shade last so that it covers everything.
void TriggerPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the 1-pixel frame on pixel centres, which keeps it sharp
    // under antialiasing.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(r, Qt::white);
    p.setPen(QPen(ink(this, Qt::black), 1));
    p.drawRect(r);
    QFont f = font();
    // The text scales with the picture but stays at 6 pixels or more, as a font size of 0 is not
    // valid.
    f.setPixelSize(std::max(6, int(r.height() / 3)));
    p.setFont(f);
    const QRectF inner = r.adjusted(3, 3, -3, -3);
    // Labelled pictures: the name above, the signal below.
    const QRectF left = QRectF(inner.left(), inner.top() - 2, inner.width(), inner.height() * 0.5);
    const QRectF right = QRectF(inner.left(), inner.top() + inner.height() * 0.5, inner.width(), inner.height() * 0.5);

    switch (m_kind) {
    case Kind::Source:
        switch (m_symbol) {
        case 0:
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("SHOT"));
            break;
        case 1: {
            const double d = std::min(inner.width(), inner.height());
            const QRectF c(inner.center().x() - d / 2, inner.center().y() - d / 2, d, d);
            p.drawEllipse(c);
            p.drawLine(c.center(), c.center() + QPointF(0, -d / 2 + 2));
            p.drawLine(c.center(), c.center() + QPointF(d / 2 - 3, 0));
            break;
        }
        case 2: {
            p.drawText(left, Qt::AlignCenter, QStringLiteral("DIN"));
            QPainterPath path;
            // Two pulses, each 2w wide: low for w/2, high for w, low for w/2. With a width of 40,
            // w is 10 and the signal is high from 5 to 15 and from 25 to 35.
            const double w = right.width() / 4, lo = right.bottom() - 1, hi = right.top() + 1;
            path.moveTo(right.left(), lo);
            for (int i = 0; i < 2; ++i) {
                const double x = right.left() + i * 2 * w;
                path.lineTo(x + w / 2, lo);
                path.lineTo(x + w / 2, hi);
                path.lineTo(x + w * 1.5, hi);
                path.lineTo(x + w * 1.5, lo);
            }
            path.lineTo(right.right(), lo);
            p.drawPath(path);
            break;
        }
        default:
            p.drawText(left, Qt::AlignCenter, m_symbol == 4 ? QStringLiteral("AIN2") : QStringLiteral("AIN1"));
            sine(p, right);
            break;
        }
        break;
    case Kind::Release: {
        // Symbol 5 is a constant 1, without signal or arrow.
        if (m_symbol == 5) {
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("1"));
            break;
        }
        // Symbols 6 to 8 point up and 9 to 11 point down, each in the order DIN, AIN1, AIN2.
        // Symbol 10 is thus AIN1 with a downward arrow.
        const bool up = m_symbol == 6 || m_symbol == 7 || m_symbol == 8;
        const bool digital = m_symbol == 6 || m_symbol == 9;
        p.drawText(left, Qt::AlignCenter,
                   digital ? QStringLiteral("DIN") : (m_symbol == 8 || m_symbol == 11) ? QStringLiteral("AIN2") : QStringLiteral("AIN1"));
        // Gives up 6 pixels on the right so that the signal does not run into the arrow.
        const QRectF g = right.adjusted(0, 0, -6, 0);
        if (digital) {
            const double lo = g.bottom() - 1, hi = g.top() + 1, mid = g.center().x();
            QPainterPath path;
            path.moveTo(g.left(), up ? lo : hi);
            path.lineTo(mid, up ? lo : hi);
            path.lineTo(mid, up ? hi : lo);
            path.lineTo(g.right(), up ? hi : lo);
            p.drawPath(path);
        } else {
            sine(p, g);
            p.save();
            p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
            p.drawLine(QPointF(g.left(), g.center().y() - 2), QPointF(g.right(), g.center().y() - 2));
            p.restore();
        }
        arrow(p, this, QPointF(r.right() - 4, up ? r.bottom() - 3 : r.top() + 3), up);
        break;
    }
    case Kind::Event: {
        const double lo = inner.bottom() - 1, hi = inner.top() + 1;
        const double a = inner.left() + inner.width() * 0.3, b = inner.left() + inner.width() * 0.65;
        QPainterPath path;
        // Symbols 0 and 1 are the rising and falling edge. The others are pulses with a comparison
        // sign: 2 and 3 positive, 4 and 5 negative, with ">" on 2 and 4.
        if (m_symbol < 2) {
            const bool rising = m_symbol == 0;
            path.moveTo(inner.left(), rising ? lo : hi);
            path.lineTo(a, rising ? lo : hi);
            path.lineTo(a, rising ? hi : lo);
            path.lineTo(inner.right(), rising ? hi : lo);
            p.drawPath(path);
            arrow(p, this, QPointF(a + 6, rising ? lo : hi), rising);
        } else {
            const bool positive = m_symbol == 2 || m_symbol == 3;
            const bool greater = m_symbol == 2 || m_symbol == 4;
            // lo is the larger y value, as y grows downward. A negative pulse just swaps the two
            // levels, so the path below serves both.
            const double base = positive ? lo : hi, top = positive ? hi : lo;
            path.moveTo(inner.left(), base);
            path.lineTo(a, base);
            path.lineTo(a, top);
            path.lineTo(b, top);
            path.lineTo(b, base);
            path.lineTo(inner.right(), base);
            p.drawPath(path);
            p.drawText(QRectF(a, inner.top(), b - a, inner.height()), Qt::AlignCenter,
                       greater ? QStringLiteral(">") : QStringLiteral("<"));
        }
        break;
    }
    case Kind::Action: {
        static const char* const lines[][2] = {{"RESET", "TIMER"}, {"SAVE", "TIMER"}, {"SET", "DOUT"}, {"START", "LOG"}, {"ENABLE", "TRIG"}};
        // Keeps a symbol outside 0 to 4 from indexing past the table.
        const int s = std::clamp(m_symbol, 0, 4);
        f.setPixelSize(std::max(6, int(r.height() / 5)));
        p.setFont(f);
        QString second = QLatin1String(lines[s][1]);
        // Only the last action names a unit; showUnit supplies the number, so the picture reads
        // "TRIG 2" while the first unit is shown.
        if (s == 4)
            second += QLatin1Char(' ') + QString::number(m_nextUnit);
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), inner.height() / 2), Qt::AlignCenter, QLatin1String(lines[s][0]));
        p.drawText(QRectF(inner.left(), inner.center().y(), inner.width(), inner.height() / 2), Qt::AlignCenter, second);
        break;
    }
    }
    if (isDown()) {
        p.fillRect(r, QColor(0, 0, 0, 40));
    }
}

// --- The editor ------------------------------------------------------------------------------

TriggerEditor::TriggerEditor(const ScopeVariant& variant, std::vector<TriggerSelection>& selections, QWidget* parent)
    : QWidget(parent), m_variant(variant), m_sel(selections), m_known(size_t(variant.units), false)
{
    const std::vector<int>& tops = inputTops(variant);
    for (int k = 0; k < variant.inputCount(); ++k) {
        const int symbol = inputSymbol(k, variant);
        // Inputs are numbered through both groups, and firstRelease is where the releases begin.
        const auto kind = k < variant.firstRelease() ? TriggerPicture::Kind::Source : TriggerPicture::Kind::Release;
        auto* pic = new TriggerPicture(kind, symbol, this);
        pic->setObjectName(forms::controlName(QStringLiteral("imgInput"), k));
        forms::placeTwips(pic, kInputLeft, tops[size_t(k)], kInputWidth, kSmallHeight);
        // Releases report Kind::Source as well. That makes no difference, since clicked treats
        // both kinds alike and k already counts across both groups.
        connect(pic, &QAbstractButton::clicked, this, [this, k] { clicked(TriggerPicture::Kind::Source, k); });
        m_inputs.push_back(pic);
    }
    for (int k = 0; k < kEvents; ++k) {
        auto* pic = new TriggerPicture(TriggerPicture::Kind::Event, k, this);
        pic->setObjectName(forms::controlName(QStringLiteral("imgLogic"), k));
        // eventLeft and eventRight repeat this 720 + 420 * k, and actionPoint repeats the 840 +
        // 630 * k of the actions. A change of position has to be made in both places, or the lines
        // miss the pictures.
        forms::placeTwips(pic, kEventLeft, 720 + 420 * k, kInputWidth, kSmallHeight);
        connect(pic, &QAbstractButton::clicked, this, [this, k] { clicked(TriggerPicture::Kind::Event, k); });
        m_events.push_back(pic);
    }
    for (int k = 0; k < kActions; ++k) {
        auto* pic = new TriggerPicture(TriggerPicture::Kind::Action, k, this);
        pic->setObjectName(forms::controlName(QStringLiteral("imgTarget"), k));
        forms::placeTwips(pic, kActionLeft, 840 + 630 * k, kActionSize, kActionSize);
        connect(pic, &QAbstractButton::clicked, this, [this, k] { clicked(TriggerPicture::Kind::Action, k); });
        m_actions.push_back(pic);
    }
    // Leaves 240 twips beyond the action column, 7635 in all. The lowest input picture ends at
    // 4890 + 315 = 5205, within the 5400.
    setMinimumSize(forms::twipsSize(kActionLeft + kActionSize + 240, 5400));
    resize(minimumSize());
}

// Translates a selection into line numbers: 80 + k for inputs, 101 + k and 107 + k for the two
// sides of an event, 113 + k for actions. Event 2 yields 103 and 109. The blocks must not overlap,
// because paintEvent tells the lines apart by number alone. A unit out of range has no lines.
std::set<int> TriggerEditor::unitLines(const TriggerSelection& sel, int unit, const ScopeVariant& v)
{
    std::set<int> lines;
    if (unit < 0 || unit >= v.units)
        return lines;
    for (int k = 0; k < v.inputCount(); ++k) {
        if (sel.input[size_t(k)])
            lines.insert(80 + k);
    }
    for (int k = 0; k < kEvents; ++k) {
        if (sel.logic[size_t(k)]) {
            lines.insert(101 + k);
            lines.insert(107 + k);
        }
    }
    for (int k = 0; k < kActions; ++k) {
        if (sel.target[size_t(k)])
            lines.insert(113 + k);
    }
    if (!v.hasNextUnit(unit))
        lines.erase(117);
    return lines;
}

// An unknown unit gives no lines at all, which keeps unread settings from looking like a real
// selection.
std::set<int> TriggerEditor::visibleLines() const
{
    if (!unitKnown(m_unit))
        return {};
    return unitLines(m_sel.at(size_t(m_unit)), m_unit, m_variant);
}

// Affects the drawing only; the selection itself stays untouched. Units out of range are ignored.
void TriggerEditor::setUnitKnown(int unit, bool known)
{
    if (unit < 0 || unit >= m_variant.units)
        return;
    m_known[size_t(unit)] = known;
    update();
}

bool TriggerEditor::unitKnown(int unit) const
{
    return unit >= 0 && unit < m_variant.units && m_known[size_t(unit)];
}

void TriggerEditor::showUnit(int unit)
{
    if (unit < 0 || unit >= m_variant.units)
        return;
    m_unit = unit;
    const bool next = m_variant.hasNextUnit(unit);
    m_actions[kNextUnitAction]->setVisible(next);
    // unit counts from 0 while the label counts from 1, so the unit after index 0 is shown as 2.
    m_actions[kNextUnitAction]->setNextUnit(unit + 2);
    update();
}

// Changes the selection of the shown unit through the click function for the kind. The signal goes
// out last, so receivers find the selection changed and the unit known.
void TriggerEditor::clicked(TriggerPicture::Kind kind, int index)
{
    TriggerSelection& s = m_sel.at(size_t(m_unit));
    switch (kind) {
    case TriggerPicture::Kind::Source:
    case TriggerPicture::Kind::Release:
        clickInput(s, index, m_variant);
        break;
    case TriggerPicture::Kind::Event:
        clickLogic(s, index);
        break;
    case TriggerPicture::Kind::Action:
        clickTarget(s, index, m_unit, m_variant);
        break;
    }
    // What the user chose is shown as chosen.
    m_known[size_t(m_unit)] = true;
    update();
    emit selectionChanged();
}

// The dot 90 twips right of the picture at half its height, where the input's line starts. For
// twelve inputs, input 0 gives x = 780 + 465 + 90 = 1335 and y = 210 + 157 = 367.
QPoint TriggerEditor::inputPoint(int k) const
{
    return tw(kInputLeft + kInputWidth + 90, inputTops(m_variant)[size_t(k)] + kSmallHeight / 2);
}

QPoint TriggerEditor::eventLeft(int k) const { return tw(kEventLeft - 90, 720 + 420 * k + kSmallHeight / 2); }
QPoint TriggerEditor::eventRight(int k) const { return tw(kEventLeft + kInputWidth + 90, 720 + 420 * k + kSmallHeight / 2); }
QPoint TriggerEditor::actionPoint(int k) const { return tw(kActionLeft - 90, 840 + 630 * k + kActionSize / 2); }

// Qt paints the child pictures after this widget, so they lie over any stroke that reaches them.
// The grey drawing comes before the blue selection lines, which therefore stay visible where they
// cross it.
void TriggerEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ScopeVariant& v = m_variant;
    const std::vector<int>& tops = inputTops(v);
    const int fr = v.firstRelease();
    // Halfway between the top of the first source and the bottom of the last. With five sources
    // this is (210 + 1890 + 315) / 2 = 1207; the releases are centred in the same way.
    const int sourceMid = (tops[0] + tops[size_t(fr - 1)] + kSmallHeight) / 2;
    const int releaseMid = (tops[size_t(fr)] + tops.back() + kSmallHeight) / 2;
    const QPoint sourceCollect = tw(1800, sourceMid);
    const QPoint releaseCollect = tw(1800, releaseMid);
    const QPoint eventIn = tw(2900, 1900);
    const QPoint eventOut = tw(4350, 1900);
    const QPoint andUpper = tw(kAndLeft, kAndTop + 150);
    const QPoint andLower = tw(kAndLeft, kAndTop + kAndSize - 150);
    const QPoint andOut = tw(kAndLeft + kAndSize, kAndTop + kAndSize / 2);
    const QPoint distribution = tw(6450, kAndTop + kAndSize / 2);

    // The fixed drawing: stubs and dots beside the pictures, the connectors, the AND symbol.
    const QColor fixed = ink(this, Qt::darkGray);
    p.setPen(QPen(fixed, 1));
    p.setBrush(fixed);
    const bool next = v.hasNextUnit(m_unit);
    for (int k = 0; k < v.inputCount(); ++k)
        p.drawEllipse(inputPoint(k), 2, 2);
    for (int k = 0; k < kEvents; ++k) {
        p.drawEllipse(eventLeft(k), 2, 2);
        p.drawEllipse(eventRight(k), 2, 2);
    }
    for (int k = 0; k < kActions; ++k) {
        // No dot is drawn for the next-unit action while showUnit has its picture hidden.
        if (k != kNextUnitAction || next)
            p.drawEllipse(actionPoint(k), 2, 2);
    }
    for (const QPoint& dot : {sourceCollect, releaseCollect, eventIn, eventOut, distribution})
        p.drawEllipse(dot, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.drawLine(sourceCollect, eventIn);
    // Both connectors reach the AND symbol at right angles. They turn 10 and 20 pixels before its
    // edge, so their vertical parts do not share one column.
    p.drawLine(eventOut, QPoint(andUpper.x() - 10, eventOut.y()));
    p.drawLine(QPoint(andUpper.x() - 10, eventOut.y()), QPoint(andUpper.x() - 10, andUpper.y()));
    p.drawLine(QPoint(andUpper.x() - 10, andUpper.y()), andUpper);
    p.drawLine(releaseCollect, QPoint(andLower.x() - 20, releaseCollect.y()));
    p.drawLine(QPoint(andLower.x() - 20, releaseCollect.y()), QPoint(andLower.x() - 20, andLower.y()));
    p.drawLine(QPoint(andLower.x() - 20, andLower.y()), andLower);
    p.drawLine(andOut, distribution);
    p.setPen(QPen(ink(this, Qt::black), 1.5));
    const QRect andBox(tw(kAndLeft, kAndTop), forms::twipsSize(kAndSize, kAndSize));
    p.fillRect(andBox, Qt::white);
    p.drawRect(andBox);
    QFont f = font();
    f.setPixelSize(andBox.height() / 2);
    p.setFont(f);
    p.drawText(andBox, Qt::AlignCenter, QStringLiteral("&"));

    // The lines of the shown unit's selection.
    p.setPen(QPen(ink(this, QColor(0, 70, 200)), 2));
    // Reverses the numbering of unitLines, and the bounds keep each index within its group. With
    // five sources, 84 still runs to the source collector and 85 to the release collector, while
    // 117 ends at action 4.
    for (int line : visibleLines()) {
        if (line >= 80 && line < 80 + fr)
            p.drawLine(inputPoint(line - 80), sourceCollect);
        else if (line >= 80 + fr && line < 80 + v.inputCount())
            p.drawLine(inputPoint(line - 80), releaseCollect);
        else if (line >= 101 && line <= 106)
            p.drawLine(eventIn, eventLeft(line - 101));
        else if (line >= 107 && line <= 112)
            p.drawLine(eventRight(line - 107), eventOut);
        else if (line >= 113 && line <= 117)
            p.drawLine(distribution, actionPoint(line - 113));
    }
}

} // namespace tvk::termhw
