#pragma once
// HvReportSrv.RepPartsListView: the station's devices with order number and position on the left,
// the number of devices per order number on the right; an order number is corrected in place.
#include "native/report/PartsList.h"
#include "viewkit/ViewBase.h"

class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tvk::native {

class CRepPartsListView : public ViewBase {
    Q_OBJECT
public:
    explicit CRepPartsListView(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    const PartsList& parts() const { return m_parts; }
    // The row an edit request opens (the last selected one, row 0 at first).
    int editRow() const { return m_editRow; }
    // Starts editing the order number of the edit row.
    void startEdit();
    // What ending an edit with this text does (also the path of the in-place editor).
    PartsList::Rename commitEdit(int row, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fail(const QString& message);
    void fillCounts();
    void layoutControls();

    QGroupBox* m_group = nullptr;
    QTreeWidget* m_devices = nullptr;
    QTreeWidget* m_counts = nullptr;
    PartsList m_parts;
    xml::Document m_doc;
    int m_language = 0;
    int m_editRow = 0;
};

} // namespace tvk::native
