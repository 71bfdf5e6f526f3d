#pragma once
// The view of the incremental encoder terminal with frequency measurement: three feature bits of
// R32 and the frequency window R33 in milliseconds, which can be edited only while frequency
// measurement is switched on.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT5881 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT5881(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    // Frequency window enabled exactly while "Frequenz-Messung aktiviert" is ticked.
    void chkFeature_Click();
};

} // namespace tvk::term
