/*
 * Shows a station's process-data mapping as a tree and passes it on to printing and export.
 * RefreshData drives the flow: it reads the language, builds m_model from the device node, derives
 * m_report from the model and fills the tree from the report. Printing works on m_report and
 * exporting on m_model, so both use what the last refresh left there. A step of RefreshData that
 * fails goes through fail, which reports it and supplies the error result. The print hook is one
 * static shared by all instances of the view.
 */
#include "native/report/MappingReportView.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include "interfaces/HResult.h"
#include "native/report/MappingExport.h"
#include "native/report/ReportModule.h"
#include "native/report/ReportPrint.h"
#include "native/support/PrintDialog.h"
#include "native/support/pd/MissingMapping.h"
#include "platform/forms/MsgBox.h"

namespace tvk::native {

namespace {
// A function-local static is created on first use, so a hook can be set before a view exists.
// While it is empty, print asks with the printer dialog.
CRepGlobDevMappingView::PrintHook& printHook()
{
    static CRepGlobDevMappingView::PrintHook h;
    return h;
}
} // namespace

// Passing an empty function brings the printer dialog back, for views that already exist too.
void CRepGlobDevMappingView::setPrintHook(PrintHook hook)
{
    printHook() = std::move(hook);
}

CRepGlobDevMappingView::CRepGlobDevMappingView(QWidget* parent) : ViewBase(parent)
{
    reportModule().log().Put("Ctor: CRepGlobDevMappingView called\n");
    // Texts start in language 0, because the language is known only after RefreshData has read
    // UserData; the title and the print button are relabelled there.
    m_group = new QGroupBox(reportText(kTxtMappingReport, 0), this);
    m_group->setObjectName(QStringLiteral("grpMappingReport"));
    m_list = new QTreeWidget(m_group);
    m_list->setObjectName(QStringLiteral("MappingReportListView"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(16);
    m_print = new QPushButton(reportText(kTxtPrint, 0), m_group);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_export = new QPushButton(QStringLiteral("E&xport"), m_group);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    connect(m_print, &QPushButton::clicked, this, &CRepGlobDevMappingView::print);
    connect(m_export, &QPushButton::clicked, this, &CRepGlobDevMappingView::exportMapping);
    resize(640, 420);
    // A hidden widget gets its resize event no earlier than when it is shown, so the first layout
    // is done explicitly.
    layoutControls();
}

void CRepGlobDevMappingView::resizeEvent(QResizeEvent* event)
{
    ViewBase::resizeEvent(event);
    layoutControls();
}

// Places the group box 7 pixels inside the view and its children in the box's own coordinates. At
// 640 x 420 the box is 626 x 406 and the list 612 x 353. The 157 is two buttons of 75 and a gap of
// 7, so they start at (626 - 157) / 2 = 234 and, at width 75, 316. In a view too small for the
// box, the box keeps its last geometry and the children follow that.
void CRepGlobDevMappingView::layoutControls()
{
    const int w = width() - 14;
    const int h = height() - 14;
    if (w > 184 - 14 && h > 112 - 14)
        m_group->setGeometry(7, 7, std::max(w, 171), std::max(h, 99));
    const int W = m_group->width();
    const int H = m_group->height();
    m_list->setGeometry(7, 16, W - 14, H - 37 - 16);
    const int buttonWidth = std::max(75, std::max(m_print->sizeHint().width(), m_export->sizeHint().width()));
    m_print->setGeometry((W - 157) / 2, H - 30, buttonWidth, 23);
    m_export->setGeometry((W - 157) / 2 + buttonWidth + 7, H - 30, buttonWidth, 23);
}

// Lets RefreshData report an error and leave in one statement: the message comes first, then the
// unload request, and E_FAIL becomes the refresh result.
int CRepGlobDevMappingView::fail(const QString& message)
{
    forms::MsgBox::show(this, message, reportText(kTxtMappingReport, m_language), forms::MsgBox::Icon::Critical);
    raiseReqUnload();
    return E_FAIL;
}

QVariant CRepGlobDevMappingView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    LOG_CReport& log = reportModule().log();
    QString message;
    // Resets m_language to 0 before anything can fail, so the title of the error box has a defined
    // language.
    if (!beginReportRefresh(UserData, m_language, message))
        return fail(message);
    m_group->setTitle(reportText(kTxtMappingReport, m_language));
    m_print->setText(reportText(kTxtPrint, m_language));
    m_list->setHeaderLabels({reportText(kTxtType, m_language), reportText(kTxtPos, m_language),
                             reportText(kTxtIAddress, m_language), reportText(kTxtBitsize, m_language),
                             reportText(kTxtOAddress, m_language), reportText(kTxtBitsize, m_language)});
    const int widths[6] = {150, 34, 71, 59, 71, 59};
    for (int i = 0; i < 6; ++i)
        m_list->setColumnWidth(i, widths[i]);
    m_list->header()->moveSection(1, 0);   // "Pos" first
    m_list->header()->setSectionsClickable(false);

    const CastResult cast = CastDeviceNode(objDeviceNode, log);
    if (cast.status != 0)
        return fail(cast.message);
    ProcessDataGlobal global;
    // The text shown on failure comes from mappingDataMessage, not from build's own message.
    // Leaving here keeps the report, the tree rows and m_device of the previous refresh.
    if (MappingModel::build(objDeviceNode, m_model, message, log, &global) != 0)
        return fail(mappingDataMessage(global, objDevCom.get(), m_language != 1));
    m_report = MappingReport::of(m_model, m_language);
    fillList();
    keepRefreshArguments(objDeviceNode, objDevCom);
    m_device = objDevCom;
    // The print button's text may have changed with the language, and the button widths are taken
    // from the size hints.
    layoutControls();
    return S_OK;
}

// Turns the flat row sequence into a tree by remembering the last device and channel item. Rows
// must therefore come parent first: device, its channel, then that channel's variables. A channel
// or variable with no parent seen so far goes to the top level.
void CRepGlobDevMappingView::fillList()
{
    m_list->clear();
    QTreeWidgetItem* device = nullptr;
    QTreeWidgetItem* channel = nullptr;
    for (const ReportRow& r : m_report.rows) {
        QTreeWidgetItem* item = nullptr;
        switch (r.kind) {
        case ReportRow::Device:
        case ReportRow::Total:
            item = new QTreeWidgetItem(m_list);
            device = item;
            break;
        case ReportRow::Channel:
            item = new QTreeWidgetItem(device ? device : m_list->invisibleRootItem());
            channel = item;
            break;
        case ReportRow::Variable:
            item = new QTreeWidgetItem(channel ? channel : m_list->invisibleRootItem());
            break;
        }
        item->setText(0, r.type);
        item->setText(1, r.pos);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kIconRole, r.icon);
        // The four cells are input address, its bit size, output address, its bit size, and fill
        // columns 2 to 5. Even indexes are the addresses, which are right-aligned.
        for (int i = 0; i < 4; ++i) {
            item->setText(2 + i, r.cells[i]);
            if (i % 2 == 0)
                item->setTextAlignment(2 + i, Qt::AlignRight | Qt::AlignVCenter);
        }
        // A negative addressIcon means no icon. Otherwise it goes to the address that is present:
        // with an empty cells[0] to column 4 (output), else to column 2 (input).
        if (r.addressIcon >= 0)
            item->setData(r.cells[0].isEmpty() ? 4 : 2, kIconRole, r.addressIcon);
    }
    m_list->expandAll();
}

void CRepGlobDevMappingView::print()
{
    QPrinter printer;
    printer.setDocName(QStringLiteral("Mapping"));
    bool go = false;
    if (printHook()) {
        go = printHook()(printer);
    } else {
        go = choosePrinter(printer, this);
    }
    if (!go)
        return;
    // A print that fails is cancelled without a word; a print into a file that cannot be written
    // keeps the old file and names it.
    QString why;
    // The table is built once, before printing starts; the callback draws it on the device that
    // printPages hands over.
    const std::vector<PrintRow> rows = printTable(m_report, m_language);
    const bool printed = printPages(printer, [&](QPagedPaintDevice& device) { return printReport(rows, device); }, &why);
    if (!printed && why.isEmpty()) {
        printer.abort();
    } else if (!printed) {
        forms::MsgBox::show(this, why + QLatin1Char('\n') + QDir::toNativeSeparators(printer.outputFileName()),
                            reportText(kTxtMappingReport, m_language), forms::MsgBox::Icon::Critical);
    }
}

void CRepGlobDevMappingView::exportMapping()
{
    MappingExport::run(this, reportText(kTxtMappingReport, m_language), m_language, m_model, m_device.get());
}

} // namespace tvk::native
