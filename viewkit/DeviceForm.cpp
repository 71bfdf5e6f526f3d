/*
 * Builds the common frame of a register view in two steps and handles the view's device state
 * text. The constructor makes the header and fixes the widths; finish then adds the view's own
 * frame and the two buttons and sizes the view from the same numbers. The free functions work on a
 * finished view and find its controls by object name, so those names must stay as they are.
 */
#include "viewkit/DeviceForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/forms/CaptionedControls.h"
#include "platform/forms/ControlNames.h"
#include "viewkit/ReportLine.h"
#include "viewkit/StateLabel.h"

namespace tvk {

// The header is built with m_width, so m_width must stay declared before m_header, as members are
// initialised in declaration order. With a frame of 6000 and buttons of 1200 the width is 6000 +
// 120 + 1200 = 7320.
DeviceForm::DeviceForm(QWidget* view, QWidget* contents, const DeviceFormLayout& layout, int frameWidth)
    : m_view(view),
      m_contents(contents),
      m_layout(layout),
      m_frameWidth(frameWidth),
      m_width(frameWidth + kMargin + layout.buttonWidth),
      m_header(forms::makeControl<QGroupBox>(contents, QStringLiteral("Frame2"), kMargin, kHeaderTop, m_width,
                                             layout.headerHeight))
{
}

QGroupBox* DeviceForm::finish(int frameHeight, std::function<void()> apply, std::function<void()> cancel)
{
    const int top = m_layout.frameTop;
    QGroupBox* frame0 = forms::addFrame(m_contents, QStringLiteral("Frame"), 0, QString(), kMargin, top, m_frameWidth,
                                        frameHeight);

    // For the same numbers the buttons start at 6240 and end at 7440, which is also the right edge
    // of the header.
    const int buttonLeft = kMargin + m_frameWidth + kMargin;
    auto* cmdApply = forms::makeControl<QPushButton>(m_contents, QStringLiteral("cmdApply"), buttonLeft, top + 60,
                                                     m_layout.buttonWidth, kButtonHeight);
    cmdApply->setText(QStringLiteral("&Übernehmen"));
    auto* cmdCancel = forms::makeControl<QPushButton>(m_contents, QStringLiteral("cmdCancel"), buttonLeft, top + 555,
                                                      m_layout.buttonWidth, kButtonHeight);
    cmdCancel->setText(QStringLiteral("&Abbrechen"));
    // The view is the context object of both connections, so they end with it and the callbacks
    // cannot run after it is destroyed.
    QObject::connect(cmdApply, &QPushButton::clicked, m_view, std::move(apply));
    QObject::connect(cmdCancel, &QPushButton::clicked, m_view, std::move(cancel));

    m_view->resize(forms::twipsSize(kMargin + m_width + kMargin, top + frameHeight + kMargin));
    return frame0;
}

void tabToButtonsLast(QWidget* view)
{
    auto* apply = view->findChild<QPushButton*>(QStringLiteral("cmdApply"));
    auto* cancel = view->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    if (!apply || !cancel)
        return;
    QWidget* last = nullptr;
    // The focus chain is a ring through the whole window, so the loop ends on coming back to the
    // view and skips widgets outside it. Each match overwrites the one before, which leaves the
    // last control that Tab can reach.
    for (QWidget* w = view->nextInFocusChain(); w && w != view; w = w->nextInFocusChain()) {
        if (w != apply && w != cancel && view->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    }
    if (!last)
        return;
    // The order of the two calls matters: cmdApply is placed behind the last control first, then
    // cmdCancel behind cmdApply.
    QWidget::setTabOrder(last, apply);
    QWidget::setTabOrder(apply, cancel);
}

QLabel* addDeviceStateLabel(QWidget* header, int left, int top, int width, int height)
{
    // A long text neither widens the view nor runs past the header: it is cut with "…" in the room
    // of the line, and the tooltip holds it whole.
    auto* label = forms::makeControl<StateLabel>(header, QStringLiteral("lblDeviceState"), left, top, width, height);
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->hide();
    return label;
}

void showDeviceState(QLabel* label, const QString& problem)
{
    if (!label)
        return;
    label->setText(problem);
    label->setToolTip(problem);
    // An empty problem hides the line again, so the same call both shows and clears the state.
    label->setVisible(!problem.isEmpty());
}

void reportDeviceState(const QWidget* view, const QString& problem)
{
    if (!view || problem.isEmpty())
        return;
    // A view without such a label counts as one with an empty label, and the line in the report
    // box then leaves that part out.
    const auto labelText = [view](const char* name) {
        const auto* l = view->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text().trimmed() : QString();
    };
    const QString type = labelText("lblValueType");
    const QString pos = labelText("lblValuePos");
    if (type.isEmpty() && pos.isEmpty())
        reportLine(problem);
    else if (pos.isEmpty())
        reportLine(QStringLiteral("%1: %2").arg(type, problem));
    else
        reportLine(QStringLiteral("%1 (Pos. %2): %3").arg(type, pos, problem));
}

} // namespace tvk
