#pragma once
// The common coupler settings (internal view CommonSetting): registers R0..R11 of the coupler's
// table 0 on six tab pages (four process images, PLC interface, Y-bus). Apply writes them between
// lifting and setting the write protection; when a value changed it asks to reboot, waits 2000 ms
// and, when a process-image register changed, has the mapping computed again.
//
// A read that failed leaves the controls disabled and Apply writes nothing; offline nothing is
// read or written. The page layout follows the coupler's model (its order number's first six
// characters): DP/FMS couplers show two pages, the NW3850 four named pages, single-image couplers
// one; pages a model does not use are hidden, reached by no key, and write their registers back as
// read.
#include <array>
#include <map>
#include <optional>

#include "app/tools/ToolWindow.h"
#include "app/tools/rules/CommonSettingsRules.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tvk::forms {
class NumericEdit;
}

namespace tvk::tools {

class frmCommonSetting : public ToolWindow {
    Q_OBJECT
public:
    explicit frmCommonSetting(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The page captions and which pages show, for a model (first six characters of the order number).
    struct PageLayout {
        std::array<QString, 4> captions;
        std::array<bool, 4> shown;
    };
    static PageLayout pageLayout(const QString& model);

    bool registersRead() const { return m_read; }
    const CommonSettingsRules::Registers& image() const { return m_image; }

public slots:
    void cmdApply_Click();
    void cmdCancel_Click();

private:
    void InitControls();
    void InitLanguage();
    void ReadRegisters();   // adds to the state line; RefreshData and Apply clear it first
    void DataToView();
    // Shows settings in the controls (those read, or those typed and not written).
    void showSettings(const CommonSettings& settings);
    // The settings shown, or nothing when an entry was refused (the user has been told).
    std::optional<CommonSettings> ViewToData();

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_valueType = nullptr;
    QCheckBox* m_sps = nullptr;
    std::map<int, QRadioButton*> m_events;
    QCheckBox* m_autoReset = nullptr;
    QCheckBox* m_diagnostics = nullptr;
    QCheckBox* m_diagnosticsDig = nullptr;
    QCheckBox* m_oldTermConfig = nullptr;
    forms::NumericEdit* m_masterSlave = nullptr;
    forms::NumericEdit* m_slaveMaster = nullptr;
    std::array<forms::NumericEdit*, 2> m_wait{};
    std::array<std::array<QCheckBox*, 8>, 4> m_imageFlags{};
    std::array<std::map<int, QRadioButton*>, 4> m_fieldbus;
    std::array<std::map<int, QRadioButton*>, 4> m_ybus;

    CommonSettingsRules::Registers m_image{};
    CommonSettingsRules::Registers m_snapshot{};
    bool m_read = false;
};

} // namespace tvk::tools
