#include "viewkit/ButtonColumn.h"

#include <algorithm>
#include <QWidget>

#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk {

namespace {

constexpr int kMarginTwips = 120;   // left of the controls, and right of the widest
constexpr int kGapTwips = 60;       // between the contents and the column

} // namespace

ButtonColumn::ButtonColumn(QWidget* page, int widthTwips, int heightTwips) : m_column(new QWidget(page))
{
    m_column->setObjectName(QStringLiteral("ButtonColumn"));
    forms::placeTwips(m_column, 0, 0, widthTwips, heightTwips);
}

void ButtonColumn::fitToTexts(int minWidthTwips)
{
    const int least = forms::twipsToPixels(minWidthTwips);
    int widest = 0;
    for (QWidget* w : m_column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isHidden())
            continue;
        const int width = std::max({least, w->sizeHint().width(), forms::textWidthNeeded(w)});
        w->resize(width, w->height());
        widest = std::max(widest, width);
    }
    if (widest > 0)
        m_column->resize(forms::twipsToPixels(kMarginTwips) + widest + forms::twipsToPixels(kMarginTwips),
                         m_column->height());
}

void ButtonColumn::place(QWidget* page, ScrolledWindow* sw) const
{
    if (!sw)
        return;
    // Contents taller than the page scroll with a vertical bar: the area keeps the bar's width
    // beside them, so that they do not scroll sideways for it where the page has the room.
    int right = 0;
    int bottom = 0;
    const int bar = sw->contentsExtent(right, bottom) && forms::twipsToPixels(bottom) > page->height()
        ? forms::twipsToPixels(ScrollLayout::Input{}.vbarWidth)
        : 0;
    const int beside = sw->contents()->childrenRect().right() + 1 + forms::twipsToPixels(kGapTwips) + bar;
    const int left = std::max(0, std::min(page->width() - m_column->width(), beside));
    sw->setGeometry(0, 0, left, sw->height());
    m_column->setGeometry(left, 0, m_column->width(), std::max(m_column->height(), page->height()));
}

QSize ButtonColumn::pageSize(const ScrolledWindow* sw) const
{
    const QRect used = sw->contents()->childrenRect();
    return {used.right() + 1 + forms::twipsToPixels(kGapTwips) + m_column->width(),
            used.bottom() + 1 + forms::twipsToPixels(240)};
}

} // namespace tvk
