#pragma once
// The view of the counter terminal: the feature register R32 with the counter mode (bits 8 to 10,
// four modes), the alternative output format (bit 1) and counting down (bit 11).
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT1751 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT1751(QWidget* parent = nullptr);

public slots:
    // Offered to the host by name: the same as a click on Cancel (raises ReqUnload).
    void cmdCancel_Click() { TermViewBase::cmdCancel_Click(); }

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_mode = nullptr;
};

} // namespace tvk::term
