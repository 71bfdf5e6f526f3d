#pragma once
// The current-limit views of output modules. clsQV2334: the current limits of four outputs
// (R34 to R37, units of 10 mA, shown in mA) and the reaction times of their over-current
// switch-off (R38 to R41, units of 10 ms, shown in ms), written to the view's own channel only.
// clsQV23341001: the switching threshold for current detection, one of 27 codes in R5
// (90 mA + 7 mA × code, codes -6 to 20).
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQV2334 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQV2334(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
};

class clsQV23341001 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQV23341001(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_threshold = nullptr;
};

} // namespace tvk::term
