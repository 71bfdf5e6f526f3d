#pragma once
// The panel device map: the panel's status, a map (PanelFrame) with one widget per element of the
// panel device list, polled every 100 ms through the station's queue (off the window's thread: one
// read of the dual-port memory a tick, with the cycle counter while a memory widget shows it, the
// next tick 100 ms after its answer), and the widgets' places, which the user drags on the
// 100-twip grid and Apply stores in the device node.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>

#include "views/panel/base/PanelViewBase.h"
#include "views/panel/widgets/PanelWidget.h"

namespace tvk::native {
class DYN_CReplyBox;
class DYN_CStation;
} // namespace tvk::native

namespace tvk::panel {

class clsVDDevicesView;

// PanelFrame: passes the mouse's moves, in twips, to the view.
class PanelMapFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit PanelMapFrame(clsVDDevicesView* view, QWidget* parent);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    clsVDDevicesView* m_view;
};

class clsVDDevicesView : public PanelViewBase {
    Q_OBJECT
public:
    explicit clsVDDevicesView(QWidget* parent = nullptr);
    ~clsVDDevicesView() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // Creates and places the widgets; false when an element ends it (a missing or malformed
    // position or kind, a widget whose attributes are missing).
    bool LoadDeviceSettings();
    void fitPanelFrame();
    // Writes the widgets' positions into the device list; false when an element ends it.
    bool SaveDeviceSettings();
    // The mouse over PanelFrame at X, Y twips: a captured widget moves to the nearest grid point.
    Q_INVOKABLE void PanelFrame_MouseMove(int button, int shift, int x, int y);

    // Widget number i of a kind (1 key, 2 LOFO, 3 dual-port window); element 0 is the template.
    PanelWidget* widget(int kind, int number) const;
    bool isPolling() const { return m_timer->isActive() || m_tickPending; }
    // One tick of the poll (Timer1): hands the read to the station's queue; its answer shows on the
    // widgets and starts the timer again.
    Q_INVOKABLE void Timer1_Timer();
    // Whether a tick's read is under way.
    Q_INVOKABLE bool tickPending() const { return m_tickPending; }

protected:
    std::span<const CaptionId> englishCaptions() const override;

private:
    void InitControls();
    void PanelStatusRead(bool loadWidgets);
    void onCapture(int number, int kind, bool captured);
    void cmdApply_Click();
    PanelWidget* createWidget(int kind, int number);
    // The answer of a tick's read, on the window's thread.
    void showPolled(bool read, const std::vector<uint8_t>& image, std::optional<int16_t> cycles = std::nullopt);
    // Hands a transfer of a widget to the station's queue.
    // A key's write in the station's queue; one still queued or under way when the view closes is
    // what the view leaves to the station, counted until it ends (platform/devcom/QueuedTransfers.h).
    void postTransfer(PanelWidget::Transfer transfer);

    QGroupBox* InfoFrame;
    PanelMapFrame* PanelFrame;
    QLabel* lblValueType;
    QLabel* lblValueFirmware;
    QLabel* lblValueAddress;
    QLabel* lblValueIdentSwitch;
    QCheckBox* chkMailboxSupport;
    QCheckBox* chkPLCInterfaceSupport;
    QCheckBox* chkConfErr;
    QCheckBox* chkComErr;
    QCheckBox* chkYBusErr;
    QCheckBox* chkPDLenErr;
    QLineEdit* editPexilNetId;
    QPushButton* cmdApply;
    QPushButton* cmdCancel;
    QTimer* m_timer;
    std::shared_ptr<native::DYN_CReplyBox> m_reply;
    struct PendingWrite {
        std::mutex mutex;
        bool done = false;
        bool leaving = false;
        unsigned mark = 0;
    };
    std::vector<std::shared_ptr<PendingWrite>> m_pendingWrites;
    std::shared_ptr<native::DYN_CStation> m_station;
    bool m_tickPending = false;

    std::vector<xml::Node> m_devices;
    bool m_nelmPexil = false;
    std::map<int, std::map<int, PanelWidget*>> m_widgets;   // kind -> number -> widget
    bool m_captureFlag = false;
    int m_capturedNumber = 0;
    int m_capturedKind = 0;
};

} // namespace tvk::panel
