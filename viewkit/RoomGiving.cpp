#include "viewkit/RoomGiving.h"

#include <algorithm>
#include <climits>
#include <QAbstractScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk {

namespace {

// Room kept between a control that keeps its place and a control rising towards it, or the bottom
// of the container it stands in, twips (the forms' usual margin).
constexpr int kClearTwips = 120;

// A control that scrolls what it shows: nothing inside it needs room.
bool scrolls(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const ScrolledWindow*>(w);
}

} // namespace

void RoomGiving::shrinks(QWidget* control, int leastTwips)
{
    if (control)
        m_shrinking.emplace_back(control, forms::twipsToPixels(leastTwips));
}

void RoomGiving::rises(QWidget* control)
{
    if (control)
        m_rising.emplace_back(control);
}

bool RoomGiving::moves(const QWidget* control) const
{
    return !keepsPlace(control);
}

bool RoomGiving::keepsPlace(const QWidget* control) const
{
    for (const auto& [w, least] : m_shrinking) {
        if (w.data() == control)
            return false;
    }
    return std::none_of(m_rising.begin(), m_rising.end(), [control](const QPointer<QWidget>& w) { return w.data() == control; });
}

int RoomGiving::heightForFixedContents(const QWidget* control) const
{
    const int clear = forms::twipsToPixels(kClearTwips);
    // The bottom of the lowest control on the surface that keeps its place (0: none).
    const auto lowest = [this](const QWidget* surface) {
        int bottom = 0;
        if (scrolls(surface))
            return bottom;
        for (QObject* o : surface->children()) {
            const auto* c = qobject_cast<const QWidget*>(o);
            if (c && !c->isWindow() && keepsPlace(c))
                bottom = std::max(bottom, c->geometry().bottom() + 1);
        }
        return bottom;
    };
    if (const auto* tabs = qobject_cast<const QTabWidget*>(control)) {
        // A page begins below the tab strip and the pane's frame, and ends above the frame.
        const bool strip = tabs->tabPosition() == QTabWidget::North || tabs->tabPosition() == QTabWidget::South;
        const int inset = (strip ? tabs->tabBar()->sizeHint().height() : 0)
            + 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
        int need = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            if (const int bottom = lowest(tabs->widget(i)); bottom > 0)
                need = std::max(need, inset + bottom + clear);
        }
        return need;
    }
    const int bottom = lowest(control);
    return bottom > 0 ? bottom + clear : 0;
}

int RoomGiving::most() const
{
    if (empty())
        return 0;
    const int clear = forms::twipsToPixels(kClearTwips);
    int most = INT_MAX;
    for (const auto& [w, least] : m_shrinking) {
        if (w)
            most = std::min(most, w->height() + m_given - std::max(least, heightForFixedContents(w)));
    }
    for (const QPointer<QWidget>& w : m_rising) {
        if (!w || !w->parentWidget())
            continue;
        const int top = w->y() + m_given;
        int above = 0;
        for (QObject* o : w->parentWidget()->children()) {
            const auto* c = qobject_cast<const QWidget*>(o);
            if (c && c != w.data() && !c->isWindow() && keepsPlace(c) && c->y() < top)
                above = std::max(above, c->geometry().bottom() + 1);
        }
        most = std::min(most, top - above - clear);
    }
    return most == INT_MAX ? 0 : std::max(0, most);
}

void RoomGiving::give(int pixels)
{
    pixels = std::max(0, pixels);
    const int change = pixels - m_given;
    if (change == 0)
        return;
    for (const auto& [w, least] : m_shrinking) {
        if (w)
            w->resize(w->width(), w->height() - change);
    }
    for (const QPointer<QWidget>& w : m_rising) {
        if (w)
            w->move(w->x(), w->y() - change);
    }
    m_given = pixels;
    if (m_onGiven)
        m_onGiven();
}

} // namespace tvk
