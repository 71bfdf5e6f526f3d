#include "views/termhw/pagebase/StateLine.h"

#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"

namespace tvk::termhw {

namespace {

const char* const kMadeHeight = "tvkMadeHeight";
// Room between the line and its frame's right and bottom edges, twips.
constexpr int kMarginTwips = 120;
// The least width of a line in a frame, twips.
constexpr int kLeastWidthTwips = 1500;

// The height a widget was made with, kept on its first call.
int madeHeight(QWidget* w)
{
    if (!w->property(kMadeHeight).isValid())
        w->setProperty(kMadeHeight, w->height());
    return w->property(kMadeHeight).toInt();
}

} // namespace

void showStateLine(QLabel* line, const QString& text)
{
    if (!line)
        return;
    line->setWordWrap(true);
    line->setText(text);
    line->setVisible(!text.isEmpty());
    const int lineMade = madeHeight(line);
    auto* frame = qobject_cast<QGroupBox*>(line->parentWidget());
    const int margin = forms::twipsToPixels(kMarginTwips);
    if (frame)
        line->resize(std::max(frame->width() - line->x() - margin, forms::twipsToPixels(kLeastWidthTwips)), line->height());
    const int needed = text.isEmpty() ? lineMade : std::max(lineMade, line->heightForWidth(line->width()));
    line->resize(line->width(), needed);
    if (frame) {
        const int frameMade = madeHeight(frame);
        const int height = std::max(frameMade, text.isEmpty() ? 0 : line->geometry().bottom() + 1 + margin);
        const int grown = height - frame->height();
        if (grown != 0 && frame->parentWidget()) {
            const int below = frame->geometry().bottom();
            for (QObject* o : frame->parentWidget()->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && w != frame && !w->isWindow() && w->y() > below)
                    w->move(w->x(), w->y() + grown);
            }
            frame->resize(frame->width(), height);
        }
    }
    for (QWidget* w = line->parentWidget(); w; w = w->parentWidget()) {
        if (auto* sw = qobject_cast<ScrolledWindow*>(w)) {
            sw->ArrangeConstituentControls();
            break;
        }
    }
}

} // namespace tvk::termhw
