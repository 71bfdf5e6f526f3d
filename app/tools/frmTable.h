#pragma once
// The register table view (internal view TableView): every register of one table of a coupler, or
// the 64 registers of one channel of a terminal, with its value as HEX, UINT and BIN text and its
// description. An accepted cell edit is written at once and read back; offline the values come from
// the device description and an edit changes only the grid.
//
// Registers that could not be read show "?" and the state line says so; a failed write or
// read-back is reported.
#include <vector>

#include "app/tools/ToolWindow.h"

class QGroupBox;
class QProgressBar;
class QPushButton;
class QTableView;

namespace tvk::tools {

class RegisterTableModel;

class frmTable : public ToolWindow {
    Q_OBJECT
public:
    explicit frmTable(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    int position() const { return m_position; }
    int table() const { return m_table; }
    int count() const { return m_count; }
    RegisterTableModel* model() const { return m_model; }

public slots:
    void cmdRefresh_Click();
    void cmdExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ResizeScrolledWindow() override;
    // The columns as wide as their texts need, the grid's room beyond that by shares.
    void fitColumns();

private:
    int determineCount();
    void loadRows();
    std::optional<std::optional<int32_t>> commitValue(int row, uint16_t value);

    QGroupBox* m_frame = nullptr;
    QTableView* m_grid = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_exit = nullptr;
    RegisterTableModel* m_model = nullptr;
    int m_position = -1;
    int m_table = 0;
    int m_count = 0;
    bool m_lengthRead = true;   // false: the rows are the description's, the length read failed
};

} // namespace tvk::tools
