#pragma once
// HvReportSrv.RepGlobDevMappingView: the station's process-data mapping as an indented list of
// devices, channels and variables with their addresses, bit sizes and totals; printed and exported.
#include <functional>
#include <QPointer>

#include "native/report/MappingModel.h"
#include "viewkit/ViewBase.h"

class QGroupBox;
class QPrinter;
class QPushButton;
class QTreeWidget;

namespace tvk::native {

class CRepGlobDevMappingView : public ViewBase {
    Q_OBJECT
public:
    explicit CRepGlobDevMappingView(QWidget* parent = nullptr);

    QVariant RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData) override;

    const MappingModel& model() const { return m_model; }
    const MappingReport& report() const { return m_report; }
    int language() const { return m_language; }

    // Tests answer the print dialog through this hook: set the printer up and return true to print.
    using PrintHook = std::function<bool(QPrinter& printer)>;
    static void setPrintHook(PrintHook hook);

    void print();
    void exportMapping();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int fail(const QString& message);
    void fillList();
    void layoutControls();

    QGroupBox* m_group = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    MappingModel m_model;
    MappingReport m_report;
    int m_language = 0;
    DevComPtr m_device;
};

} // namespace tvk::native
