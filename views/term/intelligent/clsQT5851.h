#pragma once
// The view of the incremental encoder terminal: three feature bits of R32 (counter inhibit by the
// gate input, period measurement, counter mode) and the evaluation of the encoder signals
// (4-fold, 1-fold, 2-fold) in bits 10 and 11.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT5851 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT5851(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_evaluation = nullptr;
};

} // namespace tvk::term
