#pragma once
// The views of an output terminal's watchdog time (R35) and minimum fall time (R36), both counted
// in steps of 500 µs and shown in µs. clsQT2162b differs only in its range message (German and
// English in one text) and in lacking the empty frame "Betriebsart". Both write the view's own
// channel only.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT2162 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT2162(QWidget* parent = nullptr) : clsQT2162(false, parent) {}

protected:
    clsQT2162(bool b, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;

private:
    bool m_b;
};

class clsQT2162b : public clsQT2162 {
    Q_OBJECT
public:
    explicit clsQT2162b(QWidget* parent = nullptr) : clsQT2162(true, parent) {}
};

} // namespace tvk::term
