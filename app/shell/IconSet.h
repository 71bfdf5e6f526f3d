#pragma once
// The main window's pictures: the tree's image list (by icon number), the toolbar's pictures (by
// button key) and the window icon. They are drawn as SVG files below <program folder>/icons; a
// number or key without a picture gives an empty icon.
#include <QIcon>
#include <QString>

namespace tvk::app::IconSet {

// <program folder>/icons
QString folder();
// The tree picture of an icon number (icons/tree/<n>.svg).
QIcon treeImage(int index);
// The toolbar picture of a button key (icons/toolbar/<key>.svg).
QIcon toolbarImage(const QString& key);
QIcon windowIcon();

} // namespace tvk::app::IconSet
