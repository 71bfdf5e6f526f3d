#pragma once
// HvChanSrv.IoChView: the live process data of one device. The device's channels and variables in
// the value list, the history of the selected variable in a chart, and a value box in which the
// selected output is set by text or by a slider. It polls through the module's polling engine;
// leaving it zeroes the outputs it watched.
#include <memory>
#include <vector>

#include "native/chan/HistoryChart.h"
#include "native/support/list/OnlineValueList.h"
#include "native/support/pd/ProcessData.h"
#include "native/support/poll/Polling.h"
#include "viewkit/ViewBase.h"

class QGroupBox;
class QPushButton;

namespace tvk::native {

class CIoChView;
class IO_CValueBox;

// One variable of the device: its history, and where it is shown.
class IO_CVarRecord : public DYN_CNotify, public HistoryTrace {
public:
    IO_CVarRecord(CIoChView& view, const CVarType& var, int channel, int index, bool main);
    void VDeliverValue(uint32_t cell) override;

    int channel;
    int index;
    bool main;
    bool output;
    int row = -1;          // its row in the value list
    int writer = -1;       // the dispatcher entry that writes it (outputs only)
    bool inValueBox = false;

private:
    CIoChView& m_view;
};

class CIoChView : public ViewBase, public DYN_CDispatcher {
    Q_OBJECT
public:
    explicit CIoChView(QWidget* parent = nullptr);
    ~CIoChView() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    void OnDataChanged(bool changed) override;
    void OnUpdate() override;
    void OnReadFailed(int code) override;
    void OnReadAgain() override;

    // Selects the variable index of channel (index -1: the channel's main variable).
    void selectVariable(int channel, int index);
    const IO_CVarRecord* selected() const { return m_selected; }
    int selectedChannel() const { return m_channel; }
    int language() const { return m_language; }
    const std::vector<std::unique_ptr<IO_CVarRecord>>& records() const { return m_records; }
    COnlineValueListModel* listModel() const { return m_model.get(); }
    IO_CValueBox* valueBox() const { return m_valueBox; }
    IO_CHistoryChart* chart() const { return m_chart; }

    // Sets the module's display format from the settings dialog's choice.
    void setDisplayFormat(int format);
    void openSettings();

    // A value of the selected record arrived.
    void recordDelivered(IO_CVarRecord& record, uint32_t cell);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The key L anywhere in the view but the value box's three edits opens the module's log.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariant fail(const QString& message);
    void applyLanguage();
    void layoutControls();
    void onListFocus(int row);

    int m_language = 0;
    bool m_languageSet = false;
    int m_channel = -1;
    QGroupBox* m_processBox = nullptr;
    QGroupBox* m_historyBox = nullptr;
    IO_CHistoryChart* m_chart = nullptr;
    IO_CValueBox* m_valueBox = nullptr;
    QPushButton* m_settings = nullptr;
    std::unique_ptr<COnlineValueListModel> m_model;
    COnlineValueListView* m_list = nullptr;
    std::vector<PD_CChannel> m_channels;
    std::vector<std::unique_ptr<IO_CVarRecord>> m_records;
    IO_CVarRecord* m_selected = nullptr;
    bool m_selecting = false;
};

} // namespace tvk::native
