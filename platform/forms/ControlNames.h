#pragma once
// Control names: a control's name is its objectName; a member of a control array is "name_N".
#include <QObject>
#include <QString>
#include <QWidget>
#include <map>

#include "platform/forms/Twips.h"

namespace tvk::forms {

// "chkFeature", 3 -> "chkFeature_3". A negative index gives the plain name (no array).
inline QString controlName(const QString& base, int index)
{
    return index < 0 ? base : base + QLatin1Char('_') + QString::number(index);
}

// The array index of "name_N" (N decimal digits only); -1 when the name has no such suffix.
int controlIndex(const QString& objectName);

// The base of "name_N" ("chkFeature_3" -> "chkFeature"); the name itself when it has no index.
QString controlBase(const QString& objectName);

// The child (at any depth) named base, or base_index when index >= 0; nullptr when there is none.
template <typename T>
T* findControl(QObject* root, const QString& base, int index = -1)
{
    return root ? root->findChild<T*>(controlName(base, index), Qt::FindChildrenRecursively) : nullptr;
}

// All members of a control array below root, by index.
template <typename T>
std::map<int, T*> findControlArray(QObject* root, const QString& base)
{
    std::map<int, T*> members;
    if (!root)
        return members;
    for (T* child : root->findChildren<T*>(Qt::FindChildrenRecursively)) {
        const QString name = child->objectName();
        const int index = controlIndex(name);
        if (index >= 0 && controlBase(name) == base)
            members.emplace(index, child);
    }
    return members;
}

// Creates a control on parent, names it and places it at its twips rectangle.
template <typename T>
T* makeControl(QWidget* parent, const QString& name, int leftTw, int topTw, int widthTw, int heightTw)
{
    T* control = new T(parent);
    control->setObjectName(name);
    placeTwips(control, leftTw, topTw, widthTw, heightTw);
    return control;
}

} // namespace tvk::forms
