#pragma once
// A box that opens while a mouse button is down swallows the click it came from: the press on a
// button moved the focus out of a field, the field's entry was taken, its send failed and told in a
// modal box, and the button never saw its release. What has to be told then waits until the button is
// released and the click has run.
#include <functional>

class QObject;

namespace tvk {

// Runs tell at once when no mouse button is down; otherwise once the button is released, after the
// click it ends has been handled (nothing, when context has gone by then).
void tellAfterPress(QObject* context, std::function<void()> tell);

} // namespace tvk
