#pragma once
// The view of the motor-management gateway terminal: one register page of the outside device (R4
// selects it, R6 bit 4 tells when the terminal has fetched it, R32..R61 hold its 30 registers) in
// the register grid. Read selects the page in the page box and reads it; Write writes the grid
// into the page the grid shows, once that page was read (a page not read shows no values, and Write
// then writes nothing and reads it again), and refuses another page typed into the page box.
#include <optional>

#include "viewkit/ButtonColumn.h"
#include "views/term/base/TermViewBase.h"

namespace tvk::term {

class UltimaRegisters;

class clsQT8180 : public TermViewBase {
    Q_OBJECT
public:
    explicit clsQT8180(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;
    void ReadRegisters() override;
    void WriteRegisters() override;
    void ResizeScrolledWindow() override;
    // The grid shows the page it read and tells its own problems.
    bool greysUnreadWindow() const override { return false; }

private:
    // R4 := page, then the handshake; true when the page became ready.
    bool SetRegisterPage(int channel, int32_t page, QStringList& problems);
    // R4 into image cell 4 and the page box, then the handshake.
    bool GetRegisterPage(QStringList& problems);
    bool handshake(int channel, QStringList& problems);
    void cmdRead_Click();
    void cmdWrite_Click();
    void UltimaRegisters1_GotFocus();
    // The page number in the page box; nothing (the user is told) when it is none.
    std::optional<int32_t> pageOfBox();
    void report(const QStringList& problems);

    UltimaRegisters* m_grid = nullptr;
    // Whether the grid shows the page as read from the terminal.
    bool m_pageRead = false;
    // Apply and Cancel beside the scrolled area: the register grid makes the view wider than a
    // small screen's document area, and the buttons stay in view however far it scrolls.
    std::optional<ButtonColumn> m_buttonColumn;
};

} // namespace tvk::term
