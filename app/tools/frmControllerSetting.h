#pragma once
// The controller settings (internal view ControllerSetting): the PLC settings of a bus terminal
// controller in its table 1 (option flags and update order, PLC image offsets and lengths, cycle
// and background times, remanent bytes, and for every terminal whether it belongs to the fieldbus
// or to the PLC), and the PLC cycle-time measurement of its table 98, polled every 50 ms while its
// page is shown, one read at a time, off the window's thread.
//
// Apply writes R0..R15 between lifting and setting the write protection, so it carries the links
// of terminals 1..64 only; the links of terminals 65 and up (from R44 on) are shown read-only and
// never written. A settings read that failed leaves Apply without anything to write; offline
// nothing is called. A measurement whose state could not be read shows neither on nor off, and Apply
// leaves it as it is until the user ticks or clears its box.
#include <array>
#include <QTimer>

#include "app/tools/ToolWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace tvk::tools {

class frmControllerSetting : public ToolWindow {
    Q_OBJECT
public:
    static constexpr int kPollMs = 50;
    static constexpr int kMappingPage = 1;
    static constexpr int kCyclePage = 2;

    explicit frmControllerSetting(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    int terminalCount() const { return m_terminals; }
    bool settingsRead() const { return m_read; }
    bool measurementOn() const { return m_measurementOn; }
    QTimer* timer() { return &m_timer; }
    QStandardItemModel* terminalModel() const { return m_gridModel; }

    // Bit of R14 that check box chkNWx(i) shows, -1 for the hidden one.
    static int flagBit(int box);

public slots:
    void cmdApply_Click();
    void cmdCancel_Click();
    void timerCycleTime_Timer();

private:
    void buildGrid();
    void ReadSettings();
    void ShowData();
    void showCycleValues(bool read);
    // Takes the view into the settings; false when an entry was refused (the user has been told
    // and the settings are as they were).
    bool takeView();

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_apply = nullptr;
    QCheckBox* m_measure = nullptr;
    QWidget* m_cycleFrame = nullptr;
    std::array<QCheckBox*, 9> m_flags{};
    std::array<QRadioButton*, 3> m_order{};
    std::array<QLineEdit*, 7> m_edits{};
    QLabel* m_valueType = nullptr;   // beside "Typ:": the controller's name
    std::array<QLabel*, 4> m_cycleLabels{};
    std::array<QLabel*, 4> m_cycleValues{};
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_gridModel = nullptr;
    QTimer m_timer;

    std::array<int32_t, 256> m_settings{};
    std::array<int32_t, 256> m_snapshot{};
    std::array<int32_t, 4> m_cycle{};
    int m_terminals = 0;
    bool m_read = false;
    bool m_upperRead = false;
    bool m_measurementOn = false;
    // Whether the state of the cycle-time measurement was read (or set by Apply) since the opening.
    bool m_measurementKnown = true;
    // A cycle-time read is under way beside the window; the polling run it belongs to.
    bool m_polling = false;
    unsigned m_pollRun = 0;
};

} // namespace tvk::tools
