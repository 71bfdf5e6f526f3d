#pragma once
// The local user settings (internal view CommonLocalUserSetting): reserved for the coupler's local
// user mapping, it offers no settings yet. It reads R0..R14 of the coupler's table 1 when it opens;
// Apply writes those values back (without the write-protection requests) and reads them again.
// A read that failed leaves Apply without anything to write; a failed write is reported.
#include <array>

#include "app/tools/ToolWindow.h"

class QLabel;
class QPushButton;

namespace tvk::tools {

class frmCommonLocalUserSetting : public ToolWindow {
    Q_OBJECT
public:
    static constexpr int kTable = 1;
    static constexpr int kCount = 15;
    using Registers = std::array<int32_t, kCount>;

    explicit frmCommonLocalUserSetting(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    bool registersRead() const { return m_read; }
    const Registers& image() const { return m_image; }

public slots:
    void cmdApply_Click();
    void cmdCancel_Click();

private:
    void ReadRegisters();

    QPushButton* m_apply = nullptr;
    Registers m_image{};
    Registers m_snapshot{};
    bool m_read = false;
    QLabel* m_valueType = nullptr;   // beside "Typ:": the coupler's name
};

} // namespace tvk::tools
