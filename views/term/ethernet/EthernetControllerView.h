#pragma once
// The views of the Ethernet bus terminal controllers: beside the network settings the controller
// keeps in table 100 (addresses R0..R11, mode word R12, name R13..R22) they show those in force
// (table 120 and the MAC address of the service object). Apply writes table 100, asks whether to
// reboot and, after a reboot, waits for the controller without blocking the window before it
// reads everything again; under a condition it waits a second time.
#include <array>
#include <functional>
#include <optional>
#include <QStringList>

#include "viewkit/LockedFocus.h"
#include "views/term/coupler/CouplerViewBase.h"
#include "views/term/ethernet/EthernetRules.h"

class QProgressBar;
#include "views/term/ethernet/NameEntry.h"

namespace tvk {
class TimedWait;
}

namespace tvk::term::ethernet {

class EthernetControllerView : public coupler::CouplerViewBase {
    Q_OBJECT
public:
    ~EthernetControllerView() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // The wait after a reboot request, and once more when the controller is not back yet.
    static constexpr int kRebootWaitMs = 20000;
    bool waiting() const { return m_wait != nullptr; }

protected:
    // withModeList: the mode to write is chosen in a list (cmbEthernetStatus); otherwise it is the
    // mode in force, and the view keeps the fourth byte of the IP address as read.
    EthernetControllerView(bool withModeList, QWidget* parent);

    TVK_REGISTER_VIEW_STEPS;
    // The view shows what it read of each of its tables itself, the window's fields left blank.
    bool greysUnreadWindow() const override { return false; }
    int32_t writeCount() const override;
    // The settings shown lie in R0..R22: the addresses, the mode word and the name.
    int32_t registersShown() const override;
    void cmdApply_Click() override;

    // What a view adds to the display once the status of table 120 is known.
    virtual void showMode(int32_t /*r0*/) {}
    // After the IP address in force was shown (its fourth byte in editIpAddr_3).
    virtual void addressShown() {}
    // Whether Apply waits a second time, read after the first read-back.
    virtual bool needsSecondWait(const QString& statusBefore) const;

    QGroupBox* frame0() const { return m_frame0; }
    std::optional<Mode> mode() const { return m_mode; }
    void setMode(std::optional<Mode> mode);
    void setStatus(const QString& caption, const char* background);
    const std::array<int32_t, 256>& table120() const { return m_tab120; }

private:
    void ResetFields();
    void enableField(const QString& name, bool on);
    void cmbEthernetStatus_Click();
    void showFailure();
    // Reads the MAC address and shows it, or an empty field and the reason in the report line.
    void showMac();
    void startWait(std::function<void()> then);
    void afterRebootWait(const QString& statusBefore, bool written);
    void finishApply();
    void setApplyNotice(bool on);
    // What the notice says while the coupler reboots after Apply.
    static QString applyNoticeText();
    std::optional<int> takeByte(int field);

    bool m_withModeList;
    QGroupBox* m_frame0 = nullptr;
    QProgressBar* m_progress = nullptr;
    std::array<int32_t, 256> m_tab120{};
    int32_t m_tab120Length = 0;
    std::optional<Mode> m_mode;
    QStringList m_failures;   // what could not be read or shown, for the report line
    bool m_statusRead = false;   // table 120 was read
    QString m_modeUnknown;       // why no mode is known from the state in force
    bool m_modePicked = false;   // the user picked the mode to write in the list
    NameEntry m_name;
    TimedWait* m_wait = nullptr;
    LockedFocus m_focus;
};

// NJ9550: the mode to write is picked in a list.
class clsSpecificNJ9550 : public EthernetControllerView {
    Q_OBJECT
public:
    explicit clsSpecificNJ9550(QWidget* parent = nullptr);
};

} // namespace tvk::term::ethernet
