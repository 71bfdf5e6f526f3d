#pragma once
// HvChanSrv.TraceView: the live process data of every terminal of the station in one list, and a
// chart below it in which up to six variables are traced; a click on a variable's row switches its
// trace on, a further click on the same row switches it off.
#include <map>
#include <memory>
#include <vector>

#include "native/chan/HistoryChart.h"
#include "native/support/list/OnlineValueList.h"
#include "native/support/poll/Polling.h"
#include "viewkit/ViewBase.h"

class QSplitter;

namespace tvk::native {

// The history of one listed variable.
class TV_CVarRecord : public DYN_CNotify, public HistoryTrace {
public:
    TV_CVarRecord(int type, int row) : DYN_CNotify(type), HistoryTrace(type), row(row) {}
    void VDeliverValue(uint32_t cell) override;

    int row;
    int slot = -1;   // its chart slot, -1 when not traced
};

class CTraceView : public ViewBase, public DYN_CDispatcher {
    Q_OBJECT
public:
    // Value-cell pictures: not traced yet, not traced, traced in slot s (kTracedIcon + s).
    static constexpr int kUntouchedIcon = 127;
    static constexpr int kOffIcon = 95;
    static constexpr int kTracedIcon = 113;

    explicit CTraceView(QWidget* parent = nullptr);
    ~CTraceView() override;

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    void OnDataChanged(bool changed) override;
    void OnUpdate() override;
    void OnReadFailed(int code) override;
    void OnReadAgain() override;
    // The trace view only shows the outputs: it keeps none of them on.
    bool SwitchesOutputs() const override { return false; }

    // Switches the trace of a row's variable; rows of devices and channels toggle nothing.
    void toggleTrace(int row);
    const TV_CVarRecord* recordOfRow(int row) const;
    COnlineValueListModel* listModel() const { return m_model.get(); }
    IO_CHistoryChart* chart() const { return m_chart; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVariant fail(const QString& message);
    void layoutPanes();
    // The lower pane half of the height, but not more than a seventh of the width.
    void splitPanes();
    void onListFocus(int row);
    void onListClick(const QModelIndex& index);

    QSplitter* m_splitter = nullptr;
    std::unique_ptr<COnlineValueListModel> m_model;
    COnlineValueListView* m_list = nullptr;
    IO_CHistoryChart* m_chart = nullptr;
    std::map<int, std::unique_ptr<TV_CVarRecord>> m_records;   // by row
    int m_focusedRow = -1;
    bool m_justToggled = false;
};

} // namespace tvk::native
