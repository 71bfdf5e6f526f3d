#pragma once
// The Settings page of a port: the identity of the assigned device, the start-up checks, the
// master cycle time, the port mode, the reaction to a communication error, and the Advanced dialog
// (time stamp, data storage, process-data format). Changes are applied at once; four of them are
// also written into the master's settings object of the port.
#include <QDialog>

#include "ext/iolink/view/PageBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvk::iolink {

class dlgSettingsAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit dlgSettingsAdvanced(QWidget* parent = nullptr);

    int timestampInput = 0;
    int dataStorage = 0;
    int dataStorageAllowed = 1;
    int dataStorageUpload = 0;
    int onlyOctetString = 0;

    int exec() override;

private:
    void onOk();
    void OnDataStorageEnable();

    QCheckBox* m_timestamp;
    QCheckBox* m_storage;
    QCheckBox* m_upload;
    QCheckBox* m_octets;
};

class dlgIOLinkSettings : public PageBase {
    Q_OBJECT
public:
    dlgIOLinkSettings(CGxExtPP& master, int port, QWidget* parent = nullptr);

    void onSetActive() override;

    void OnCheckVendorId();
    void OnCheckDeviceId();
    void OnPortModeChanged();
    void OnInputZero();
    void OnSetCycleTime();
    void OnAdvanced();

private:
    // Shows the hourglass, changes the setting word, marks the port and applies the configuration.
    void change(const std::function<void(int32_t&)>& update);
    void writeSettings(int subindex, uint32_t value, int length);
    void showCycleTime();

    QLineEdit* m_fileName;
    QLineEdit* m_vendorId;
    QLineEdit* m_deviceId;
    QLineEdit* m_revision;
    QLabel* m_logo;
    QLabel* m_symbol;
    bool m_logoLoaded = false;
    bool m_symbolLoaded = false;
    QCheckBox* m_checkVendor;
    QCheckBox* m_checkDevice;
    QLineEdit* m_cycle;
    QPushButton* m_setCycle;
    QComboBox* m_mode;
    QCheckBox* m_inputZero;
    QPushButton* m_advanced;
    bool m_filling = false;
};

} // namespace tvk::iolink
