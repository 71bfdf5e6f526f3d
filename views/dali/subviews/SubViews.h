#pragma once
// The sub-views of the DALI main view by kind: "Commands", "LightControl", "Variables", "Groups",
// "Scenes"; null for another kind.
#include <QString>

namespace tvk::dali {

class DaliSubView;

DaliSubView* createSubView(const QString& kind);

} // namespace tvk::dali
