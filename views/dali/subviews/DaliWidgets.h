#pragma once
// A control of the DALI views made with its name and its place in twips.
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

} // namespace tvk::dali
