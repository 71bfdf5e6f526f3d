#pragma once
// The view of the analog input and output terminal: R32 with four switches of the input (bits 0 to
// 3) and five of the output (bits 8 to 12), the input's user scaling (offset R33, gain R34), the
// output's user default value (R35) and its user scaling (offset R36, gain R37). The fields of a
// scaling or of the default value are enabled while their switch is on.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class clsQT4264 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT4264(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    void EnableControls();

    QString m_names[4];   // R33, R34, R36, R37 in messages
};

} // namespace tvk::term
