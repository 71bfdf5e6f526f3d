#pragma once
// The process data view (internal view ProcessData): the coupler's input and output images as two
// grids of 256 registers. Every 100 ms it reads the rows that are visible in each grid (beside the
// window, so that a station that stalls never holds it), shows them in the format chosen per grid,
// and writes an edited output value to the output table at once.
// Process image n (1..4) is input table 113 + n and output table 109 + n.
#include <QTimer>

#include "app/tools/ToolWindow.h"

class QComboBox;
class QTableView;

namespace tvk::tools {

class ProcessImageModel;

class frmProcData : public ToolWindow {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 100;
    static constexpr int kFirstTickMs = 5;

    explicit frmProcData(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    // One refresh of both grids (the timer's work); false when the window went while a read was out.
    bool UploadProcData();

    int inputTable() const;
    int outputTable() const;
    ProcessImageModel* inputModel() const { return m_inModel; }
    ProcessImageModel* outputModel() const { return m_outModel; }
    QTimer* timer() { return &m_timer; }

public slots:
    void cmdExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fInitView();
    void fInitGrid(QTableView* grid);
    void Timer1_Timer();
    // False when the window went while the read was out.
    bool refreshGrid(QTableView* grid, ProcessImageModel* model, int table, bool& failed);
    void processImageChanged();

    QComboBox* m_image = nullptr;
    QComboBox* m_inFormat = nullptr;
    QComboBox* m_outFormat = nullptr;
    QTableView* m_inGrid = nullptr;
    QTableView* m_outGrid = nullptr;
    ProcessImageModel* m_inModel = nullptr;
    ProcessImageModel* m_outModel = nullptr;
    QTimer m_timer;
    bool m_exit = false;
    bool m_readFailureShown = false;
    int m_shownImage = 0;
};

} // namespace tvk::tools
