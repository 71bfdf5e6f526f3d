#pragma once
// A control of the DALI views made with its name and its place in twips.
#include <QLabel>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QString>
#include <QWidget>

#include "platform/forms/Twips.h"
#include "views/dali/subviews/CaptionFrame.h"

namespace tvk::dali {

template <class W>
W* make(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    forms::placeTwips(widget, l, t, w, h);
    return widget;
}

// A label with its text.
inline QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h)
{
    auto* label = make<QLabel>(parent, name, l, t, w, h);
    label->setText(text);
    return label;
}

// The forms place a tab page's controls from the top of the tab control, its tab strip included:
// moves the controls of every page up by the strip's height. Called once all tabs are added.
inline void placeOnTabPages(QTabWidget* tabs)
{
    const int strip = tabs->tabBar()->sizeHint().height();
    for (int i = 0; i < tabs->count(); ++i)
        for (QWidget* w : tabs->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->move(w->x(), w->y() - strip);
}

// Enables a box with the window's background or disables it with the button face's grey.
inline void setBoxEnabled(QWidget* box, bool on)
{
    box->setEnabled(on);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : p.color(QPalette::Active, QPalette::Button));
    box->setPalette(p);
}

} // namespace tvk::dali
