#pragma once
// NW9x00: the mode to write is the mode in force (table 120 R0), the fourth byte of the IP address
// is written back as read, and the NW9500 and NW9800 show how to set their DIP switches.
#include <memory>

#include "views/term/ethernet/DipSwitches.h"
#include "views/term/ethernet/EthernetControllerView.h"

class QLineEdit;
class QRadioButton;

namespace tvk::term::ethernet {

class DipPicture;

class clsSpecificNW9x00 : public EthernetControllerView {
    Q_OBJECT
public:
    explicit clsSpecificNW9x00(QWidget* parent = nullptr);
    ~clsSpecificNW9x00() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

protected:
    void InitLanguage(int32_t languageId) override;
    void showMode(int32_t r0) override;
    void addressShown() override;
    bool needsSecondWait(const QString& statusBefore) const override;

private:
    void buildDipFrame();
    void render();

    std::unique_ptr<ControllerDip> m_dip;
    std::array<DipPicture*, 21> m_pictures{};
    QLineEdit* m_entry = nullptr;
    std::array<QRadioButton*, 3> m_options{};
};

} // namespace tvk::term::ethernet
