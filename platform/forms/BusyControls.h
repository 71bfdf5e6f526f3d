#pragma once
// Controls taken out of use while a piece of work runs, and given back afterwards with the focus
// where it was: disabling the control that has the focus (the button just pressed) moves the focus
// on to the next control, and a box shown at the end would return it there.
#include <QList>
#include <QPointer>
#include <QWidget>

namespace tvk::forms {

class BusyControls {
public:
    // Disables the controls; the focus of their window is remembered first.
    explicit BusyControls(const QList<QWidget*>& controls);
    // Gives the controls back (as release()).
    ~BusyControls();

    // Enables the controls again, and the control that had the focus of their window gets it back
    // where the work moved it elsewhere. A second call does nothing.
    void release();

    BusyControls(const BusyControls&) = delete;
    BusyControls& operator=(const BusyControls&) = delete;

private:
    QList<QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_focus;
    bool m_released = false;
};

} // namespace tvk::forms
