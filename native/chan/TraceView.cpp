/*
 * Lists the process variables of a station's devices and charts the ones the user switches on.
 * RefreshData reads the station's data, creates one record per variable keyed by its list row,
 * registers it with the dispatcher, and starts polling last. Delivered values go into each
 * record's history, traced or not, while the dispatcher's callbacks refresh the chart and mark
 * failed reads. The row number ties list, records and icons together, so the numbering here must
 * match the model's.
 */
#include "native/chan/TraceView.h"

#include <QHeaderView>
#include <QSplitter>

#include "interfaces/HResult.h"
#include "native/chan/ChanModule.h"
#include "native/support/pd/ProcessData.h"
#include "platform/forms/MsgBox.h"

namespace tvk::native {

namespace {

constexpr int kTracePollMs = 1;
// The trace view's texts are always English.
constexpr int kLanguage = 0;

} // namespace

void TV_CVarRecord::VDeliverValue(uint32_t cell)
{
    const DYN_CMeasure& m = chanMeasure();
    // Delivered again while the reads fail, a value is the last one read: the gap stays.
    if (m.readFailing())
        return;
    history.addSample(m.thisCycle(), cell, m.previousCycle(), m.interval());
}

CTraceView::CTraceView(QWidget* parent) : ViewBase(parent), DYN_CDispatcher(chanMeasure())
{
    chanModule().log().Put("Ctor: CTraceView called\n");
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("TVS"));
    m_splitter->setChildrenCollapsible(false);
    m_model = std::make_unique<COnlineValueListModel>(chanModule().log(), 9);
    m_model->setDisplayFormat(kDecimal);
    m_list = new COnlineValueListView(m_model.get(), m_splitter);
    m_list->setObjectName(QStringLiteral("TraceList"));
    m_list->header()->setSectionsClickable(false);
    m_chart = new IO_CHistoryChart([] { return chanMeasure().now(); }, m_splitter);
    m_chart->setObjectName(QStringLiteral("TVScopeView"));
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_chart);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onListFocus(current.row()); });
    connect(m_list, &QAbstractItemView::clicked, this, &CTraceView::onListClick);
    // The view opens (and stays) wide enough for every column of its list.
    setMinimumWidth(m_list->widthForColumns());
    resize(std::max(640, minimumWidth()), 480);
    // The panes are laid out first because the split is computed from the splitter's height.
    layoutPanes();
    splitPanes();
}

// Child widgets are otherwise deleted by the base class destructor, which runs after the members,
// m_model among them, are gone.
CTraceView::~CTraceView()
{
    // The list goes before its model.
    delete m_list;
    m_list = nullptr;
}

// Shows the message, asks for the view to be unloaded and returns the failure code, so that
// RefreshData can leave with a single return.
QVariant CTraceView::fail(const QString& message)
{
    forms::MsgBox::show(this, message, chanText(kChTraceView, kLanguage), forms::MsgBox::Icon::Critical);
    raiseReqUnload();
    return E_FAIL;
}

QVariant CTraceView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    (void)UserData;
    LOG_CReport& log = chanModule().log();
    log.Put("CTraceView::RefreshData called\n");
    QString message;
    if (!log.CheckDirectory(message))
        return fail(message);
    CastResult cast;
    ProcessDataGlobal global;
    if (!readStationProcessData(objDeviceNode, objDevCom.get(), kLanguage, cast, global, message))
        return fail(message);
    const xml::Node devices = cast.document.selectSingleNode(QStringLiteral("/Station/Devices"));
    if (devices.isNull())
        return fail(QStringLiteral("<Devices>"));
    const xml::NodeList list = devices.selectNodes(QStringLiteral(".//Device"));
    if (list.empty())
        return fail(QStringLiteral("no <Device>"));

    int inserted = 0;
    bool first = true;
    for (const xml::Node& node : list) {
        if (first) {   // the coupler is not listed
            first = false;
            continue;
        }
        PD_CDevice device;
        // A device that cannot be parsed is skipped before it gets a row, so the numbering of the
        // others is not disturbed.
        if (PD_ParseDevice(node, device) != 0 || PD_ParseProcessData(node, device.channels, log) != 0)
            continue;
        // Counting goes on from the returned row: each channel takes one row, then each of its
        // variables one. From 0, a channel with two variables takes row 1 and its variables rows 2
        // and 3; the next channel is row 4.
        int row = m_model->ii_InsertDevice(device, this, global.endian);
        for (const PD_CChannel& c : device.channels) {
            ++row;
            for (const CVarType& v : c.variables) {
                ++row;
                auto record = std::make_unique<TV_CVarRecord>(v.type, row);
                addVariableOf(*this, record.get(), device.name, v, global.endian);
                m_model->setValueIcon(row, kUntouchedIcon);
                // The map takes ownership after the raw pointer was registered; moving the
                // unique_ptr leaves the record at the same address.
                m_records[row] = std::move(record);
            }
        }
        ++inserted;
    }
    if (inserted == 0)
        return fail(QStringLiteral("No <Device> to monitor found"));
    splitPanes();
    keepRefreshArguments(objDeviceNode, objDevCom);
    // Polling starts once all records are registered. A start that fails still ends in S_OK, with
    // the list filled.
    ignoreResult(RD_GoOnline(objDevCom, kTracePollMs), "a start that fails is written to the view's log");
    return S_OK;
}

const TV_CVarRecord* CTraceView::recordOfRow(int row) const
{
    const auto it = m_records.find(row);
    return it == m_records.end() ? nullptr : it->second.get();
}

// The record's slot is the state: 0 or more means traced, -1 means not. Rows without a record are
// ignored.
void CTraceView::toggleTrace(int row)
{
    const auto it = m_records.find(row);
    if (it == m_records.end())
        return;
    TV_CVarRecord& r = *it->second;
    if (r.slot >= 0) {
        m_chart->removeTrace(&r);
        r.slot = -1;
        m_model->setValueIcon(row, kOffIcon);
        return;
    }
    r.slot = m_chart->addTrace(&r);
    // Slot 2 gives icon 113 + 2 = 115. When the chart hands out no slot, the negative value keeps
    // the record untraced and the row gets the off icon.
    m_model->setValueIcon(row, r.slot >= 0 ? kTracedIcon + r.slot : kOffIcon);
}

void CTraceView::onListFocus(int row)
{
    if (row < 0)
        return;
    m_focusedRow = row;
    toggleTrace(row);
    // A mouse press that moves the current row arrives here first and its click follows on
    // release. The flag makes onListClick swallow that click, which would otherwise switch the
    // trace straight off again.
    m_justToggled = true;
}

void CTraceView::onListClick(const QModelIndex& index)
{
    if (m_justToggled) {
        m_justToggled = false;
        return;
    }
    // A click on the row that is already current changes no focus, so the toggle has to come from
    // here.
    if (index.isValid() && index.row() == m_focusedRow)
        toggleTrace(m_focusedRow);
}

void CTraceView::OnDataChanged(bool changed)
{
    m_chart->onDataChanged(changed, chanMeasure().thisCycle());
}

void CTraceView::OnUpdate()
{
    m_chart->onUpdate(chanMeasure().now());
}

void CTraceView::OnReadFailed(int code)
{
    // The list greys the values last read, each history ends at the last complete read, and the
    // chart says why once.
    const uint32_t lastRead = chanMeasure().thisCycle();
    // Untraced records get the gap too, since they collect samples as well and may be traced
    // later.
    for (const auto& [row, r] : m_records)
        r->history.addGap(lastRead);
    m_model->setValuesRead(false);
    m_chart->setNotice(notReadText(code, kLanguage));
    m_chart->update();
}

void CTraceView::OnReadAgain()
{
    m_model->setValuesRead(true);
    m_chart->setNotice(QString());
    m_chart->update();
}

// Only the outer geometry follows a resize. The split is not recomputed, so a divider the user has
// moved is not put back to the default.
void CTraceView::resizeEvent(QResizeEvent* event)
{
    ViewBase::resizeEvent(event);
    layoutPanes();
}

void CTraceView::splitPanes()
{
    const int available = std::max(m_splitter->height() - m_splitter->handleWidth(), 0);
    // With 470 pixels available and a view 700 wide, the lower pane gets min(235, 100) = 100 and
    // the list the remaining 370.
    const int lower = std::min(available / 2, width() / 7);
    m_splitter->setSizes({available - lower, lower});
}

void CTraceView::layoutPanes()
{
    m_splitter->setGeometry(0, 0, width(), std::max(height() - 4, 0));
}

} // namespace tvk::native
