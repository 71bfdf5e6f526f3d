#pragma once
// The view of the safety-connection terminal: 7 or 15 connections, R20 = 0 or 1, written under
// the terminal's own code word. Below firmware 0x0102 the terminal keeps its choice: the view
// locks it and writes nothing.
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class OptionGroup;

class clsQT6654 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT6654(QWidget* parent = nullptr);

    bool choiceLocked() const { return m_locked; }

protected:
    TVK_REGISTER_VIEW_STEPS;
    int32_t writeCodeWord() const override;

private:
    OptionGroup* m_connections = nullptr;
    bool m_locked = false;
};

} // namespace tvk::term
