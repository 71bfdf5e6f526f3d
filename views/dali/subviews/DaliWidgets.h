#pragma once
// A control of the DALI views made with its name and its place in twips.
#include <QPalette>
#include <QString>
#include <QWidget>

#include "platform/forms/Twips.h"

namespace tvk::dali {

template <class W>
W* make(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    forms::placeTwips(widget, l, t, w, h);
    return widget;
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
