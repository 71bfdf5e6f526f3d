#pragma once
// The serial channel's dialog: COM port (from a scan of the ports that open), baud rate, interface
// kind, time-out and multipoint number, stored under the common key, handed to the serial channel's
// parameter object, and a Test against the coupler.
//
// Entry: RefreshData(node, objDevCom, UserData) with the serial channel's device object
// (gobjDevComSerial). The node and UserData are not used; objDevCom is kept (not replaced, the
// caller keeps the same object). The dialog loads, shows itself non-modal and returns; OK and Cancel
// close and destroy it. The port scan tries the ports on lines of its own, beside the window (the
// channel's object is left alone: a log-out may still be closing its port); until it ends the port
// box shows the stored port, and Test and OK take the scan's list first.
#include <memory>
#include <thread>
#include <QVariant>

#include "app/channels/ChannelDialogBase.h"
#include "app/channels/ChannelSettings.h"
#include "app/channels/SerialPortList.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace tvk::forms {
class NumericEdit;
}

namespace tvk::channels {

class frmParamHvDcCOM : public ChannelDialogBase {
    Q_OBJECT
public:
    explicit frmParamHvDcCOM(QWidget* parent = nullptr);
    ~frmParamHvDcCOM() override;

    // Closes the port and hands the stored settings to the parameter object.
    void InitComPort();

    const SerialChannelSettings& settings() const { return m_settings; }
    const PortScan& portScan() const { return m_scan; }
    // Whether the port scan still runs (its list not shown yet).
    bool loading() const override { return m_scanResult != nullptr; }

protected:
    void bindParams(IHvDeviceObj* objDevCom) override;
    void Form_Load() override;

private:
    void InitLanguage() override;
    void ReadSettings() override;
    void applySettings() override { InitComPort(); }
    QWidget* firstField() const override;
    void FillFields() override;
    // The port box as wide as its longest entry ("COM3 (/dev/ttyUSB0)"), the column of boxes, their
    // frame, the buttons beside it and the dialog moving or growing by as much.
    void fitPortBox();
    ChannelNumbers storedNumbers() const override;
    void SaveSettings(const ChannelNumbers& numbers) override;
    // A chosen device that no COM port led to: its COM number is mapped to its path.
    void mapChosenDevice();
    // The port scan beside the window, and its list shown once it ended (at once when Test or OK
    // need it: the scan takes a moment only).
    void startPortScan();
    void settleLoading() override;
    void showPortList();
    struct ScanResult;

    QTabWidget* SSTab1 = nullptr;
    QFrame* fraDummy = nullptr;
    QLabel* lblSelectedPort[8] = {};
    QComboBox* comboSelPort[6] = {};
    forms::NumericEdit* fpLITimeOut = nullptr;
    forms::NumericEdit* fpLImultiPoint = nullptr;

    ISerialLinkParams* m_params = nullptr;
    SerialChannelSettings m_settings;
    PortScan m_scan;
    QList<SerialPortEntry> m_entries;   // the port list's entries, in its order
    std::shared_ptr<ScanResult> m_scanResult;   // the scan under way (null once its list is shown)
    std::thread m_scanThread;
};

} // namespace tvk::channels
