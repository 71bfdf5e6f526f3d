#pragma once
// The title bar of a document window as the user's mouse meets it: where its parts lie (the close
// button, the window icon) and a click on one of them.
#include <QMdiSubWindow>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace tvk::test {

// Where a part of a document window's title bar lies (the close button, the icon), in the window.
inline QPoint titleBarPoint(QMdiSubWindow* sub, QStyle::SubControl part)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.state |= QStyle::State_Active;
    opt.titleBarState = Qt::WindowActive;
    opt.titleBarFlags = sub->windowFlags();
    opt.subControls = QStyle::SC_All;
    opt.text = sub->windowTitle();
    opt.icon = sub->windowIcon();
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height);
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub).center();
}

// Clicks a part of the title bar with the mouse, as a user does (the pointer comes over it first).
inline void clickTitleBar(QMdiSubWindow* sub, QStyle::SubControl part)
{
    const QPoint at = titleBarPoint(sub, part);
    QTest::mouseMove(sub, QPoint(sub->width() / 2, sub->height() / 2));   // the pointer comes from elsewhere
    QTest::mouseMove(sub, at);
    QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, at);
    if (sub)
        QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace tvk::test
