/*
 * Shows a station's channels in a list, with a chart and a value box for the one selected
 * variable. RefreshData reads the parameters and the device, builds one record per variable,
 * registers the records with the polling engine and goes online last. The engine then delivers
 * cells to the records, which fill their histories and, for the selected one, the value box.
 * Selection runs through selectVariable, whether it comes from RefreshData or from the list. Read
 * failures and recoveries switch the list, the value box and the chart's notice together.
 */
#include "native/chan/IoChView.h"

#include <algorithm>
#include <cstdlib>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include "interfaces/HResult.h"
#include "native/chan/ChanModule.h"
#include "native/chan/SettingsDialog.h"
#include "native/chan/ValueBox.h"
#include "platform/forms/MsgBox.h"
#include "interfaces/Language.h"

namespace tvk::native {

namespace {

constexpr int kChannelPollMs = 1;

// The channel number of UserData as the C conversion "%i" reads it: decimal, 0x hexadecimal or 0
// octal, with an optional sign; 0 when no number is there.
int scanChannelNumber(const QString& text)
{
    // Base 0 lets the prefix choose: "16" gives 16, "0x10" gives 16 and "010" gives 8. Text after
    // the number is ignored, so "12abc" gives 12.
    const QByteArray bytes = text.trimmed().toLatin1();
    return static_cast<int>(std::strtol(bytes.constData(), nullptr, 0));
}

} // namespace

IO_CVarRecord::IO_CVarRecord(CIoChView& view, const CVarType& var, int channelNo, int indexNo, bool isMain)
    : DYN_CNotify(var.type), HistoryTrace(var.type), channel(channelNo), index(indexNo), main(isMain),
      output(var.output == 1), m_view(view)
{
}

void IO_CVarRecord::VDeliverValue(uint32_t cell)
{
    const DYN_CMeasure& m = chanMeasure();
    // Delivered again while the reads fail (a new format, another selection), a value is the last
    // one read: the history keeps its gap and the value box stays empty.
    if (m.readFailing())
        return;
    // Every record keeps its history, selected or not, so a variable chosen later shows its past
    // at once.
    history.addSample(m.thisCycle(), cell, m.previousCycle(), m.interval());
    if (inValueBox)
        m_view.recordDelivered(*this, cell);
}

CIoChView::CIoChView(QWidget* parent) : ViewBase(parent), DYN_CDispatcher(chanMeasure())
{
    chanModule().log().Put("Ctor: CIoChView called\n");
    m_processBox = new QGroupBox(QStringLiteral("IDS_PROCESSDATA"), this);
    m_processBox->setObjectName(QStringLiteral("grpProcessData"));
    m_historyBox = new QGroupBox(QStringLiteral("IDS_HISTORY"), this);
    m_historyBox->setObjectName(QStringLiteral("grpHistory"));
    // The chart's clock is the engine's, the same time base as the sample ticks; with another
    // clock the traces would be shifted in the window.
    m_chart = new IO_CHistoryChart([] { return chanMeasure().now(); }, m_historyBox);
    m_chart->setObjectName(QStringLiteral("ScopeChart"));
    m_valueBox = new IO_CValueBox(this);
    m_settings = new QPushButton(QStringLiteral("IDS_SETTINGS_AMP"), this);
    m_settings->setObjectName(QStringLiteral("cmdSettings"));
    connect(m_settings, &QPushButton::clicked, this, &CIoChView::openSettings);
    chanModule().SetMsgBoxOwner(this);
    resize(640, 480);
    layoutControls();
    // Key presses are looked at before the control with the focus gets them.
    qApp->installEventFilter(this);
}

bool CIoChView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees events of all its objects, so the type is
    // checked before the cast to QWidget.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return ViewBase::eventFilter(watched, event);
    auto* target = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plainL = key->key() == Qt::Key_L
                        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // isAncestorOf stops at window borders, so an L typed in a dialog opened from this view is
    // left alone. Shift+L still counts as plain.
    const bool inView = target == this || isAncestorOf(target);
    if (plainL && inView && !m_valueBox->isEdit(target)) {
        chanModule().log().ShowDialog(this);
        return true;
    }
    return ViewBase::eventFilter(watched, event);
}

CIoChView::~CIoChView()
{
    // The list goes before its model; the records before the engine lets the dispatcher go
    // (nothing is delivered in between).
    delete m_list;
    m_list = nullptr;
    m_selected = nullptr;
}

// Common exit for the failures of RefreshData: the message is shown before the unload is
// requested, and the returned E_FAIL becomes the result of RefreshData.
QVariant CIoChView::fail(const QString& message)
{
    // The box is named by the view it comes from.
    forms::MsgBox::show(this, message, chanText(kChProcessData, m_language), forms::MsgBox::Icon::Critical);
    raiseReqUnload();
    chanModule().log().Put("CIoChView::RefreshData failed\n");
    return E_FAIL;
}

void CIoChView::applyLanguage()
{
    m_processBox->setTitle(processDataCaption(chanDisplayFormat(), m_language));
    m_historyBox->setTitle(chanText(kChHistory, m_language));
    m_settings->setText(chanText(kChSettingsAmp, m_language));
    m_valueBox->setLanguage(m_language);
}

// The order matters: the language is read before anything that reports in it, the station's global
// data before the rows and variables that need its endian value, and all records exist before
// polling starts.
QVariant CIoChView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    LOG_CReport& log = chanModule().log();
    log.Put("IoChView::RefreshData called\n");
    QString message;
    if (!log.CheckDirectory(message))
        return fail(message);
    CUserDataXml params;
    if (params.Load(UserData, message) != 0)
        return fail(message);
    const xml::Node root = params.root();
    if (root.nodeName() == QLatin1String("Params")) {
        for (const xml::Node& child : root.childElements()) {
            if (child.nodeName() == QLatin1String("LanguageId")) {
                m_language = lang::isGerman(child.text().trimmed().toInt()) ? 1 : 0;
                m_languageSet = true;
                applyLanguage();
            } else if (child.nodeName() == QLatin1String("UserData")) {
                m_channel = scanChannelNumber(child.text());
                // The first UserData ends the search, so a LanguageId counts only when it comes
                // before it.
                break;
            }
        }
    }
    CastResult cast;
    ProcessDataGlobal global;
    if (!readStationProcessData(objDeviceNode, objDevCom.get(), m_language, cast, global, message))
        return fail(message);

    PD_CDevice device;
    if (PD_ParseDevice(objDeviceNode, device) != 0 || PD_ParseProcessData(objDeviceNode, device.channels, log) != 0)
        return fail(chanText(kChInvalidDevice, m_language));
    m_model = std::make_unique<COnlineValueListModel>(log, m_language == 1 ? 7 : 9);
    m_model->setDisplayFormat(chanDisplayFormat());
    const int deviceRow = m_model->ii_InsertDevice(device, this, global.endian);
    m_list = new COnlineValueListView(m_model.get(), m_processBox);
    m_list->header()->setVisible(m_languageSet);
    // A child created after its parent has been shown stays hidden until it is shown explicitly.
    m_list->show();
    // The view is wide enough for every column of its list, within the frame around it.
    setMinimumWidth(m_list->widthForColumns() + 28);
    if (width() < minimumWidth())
        resize(minimumWidth(), height());
    layoutControls();
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onListFocus(current.row()); });
    m_channels = device.channels;

    const int count = static_cast<int>(m_channels.size());
    // m_channel is a position in the list, not a channel number. With four channels, 9 becomes 3;
    // with none it becomes -1, which the range check below sends to the other branch.
    if (m_channel >= count)
        m_channel = count - 1;

    // One record per variable, registered with the engine; outputs get their writer.
    int row = deviceRow;
    // Rows are counted in the order of the list: the device, then each channel heading followed by
    // its variables. With the device in row 0 and two variables in the first channel, that heading
    // is row 1, the variables are 2 and 3, and the next heading is row 4. selectVariable marks the
    // wrong line if this count and the model's order differ.
    for (const PD_CChannel& c : m_channels) {
        ++row;
        // The main variable is recognised by its address further down, so the loops must go over
        // references; with copies no record would be marked as main.
        const CVarType* main = PD_FirstProcessVariable(c, log);
        for (size_t i = 0; i < c.variables.size(); ++i) {
            ++row;
            const CVarType& v = c.variables[i];
            auto record = std::make_unique<IO_CVarRecord>(*this, v, c.number, static_cast<int>(i), &v == main);
            record->row = row;
            // Inputs are registered as well; only an output keeps the index of its entry, which is
            // the last one right after it was added. A variable that cannot be polled still gets a
            // record, but no writer.
            if (addVariableOf(*this, record.get(), device.name, v, global.endian) && record->output)
                record->writer = static_cast<int>(entries().size()) - 1;
            // Records are held by pointer, so the addresses given to the engine and the chart stay
            // valid while the vector grows.
            m_records.push_back(std::move(record));
        }
    }

    if (m_channel >= 0 && m_channel < count)
        selectVariable(m_channels[static_cast<size_t>(m_channel)].number, -1);
    else
        selectVariable(m_channel, -1);
    layoutControls();
    keepRefreshArguments(objDeviceNode, objDevCom);
    // A failed start does not change the result: the view stays open with its list and S_OK is
    // returned.
    ignoreResult(RD_GoOnline(objDevCom, kChannelPollMs), "a start that fails is written to the view's log");
    return S_OK;
}

// A negative index stands for the channel's main variable. When nothing matches, the old selection
// is still dropped and the value box is left without a variable.
void CIoChView::selectVariable(int channel, int index)
{
    if (index < 0) {
        for (const auto& r : m_records)
            if (r->channel == channel && r->main) {
                index = r->index;
                break;
            }
    }
    IO_CVarRecord* found = nullptr;
    for (const auto& r : m_records)
        if (r->channel == channel && r->index == index) {
            found = r.get();
            break;
        }
    // The old trace leaves before the new one is added, so the new one gets the highest slot, 5,
    // again and the pen colour stays the same from selection to selection.
    if (m_selected) {
        m_selected->inValueBox = false;
        m_chart->removeTrace(m_selected);
    }
    m_selected = found;
    if (!found) {
        m_valueBox->setVariable(-1, false, {});
        return;
    }
    found->inValueBox = true;
    m_chart->addTrace(found);
    IO_CVarRecord* record = found;
    // The writer index is checked again at the time of the write, since the box calls this long
    // after the selection. Either way done is passed on or called, so the box can learn the
    // outcome.
    m_valueBox->setVariable(found->traceType, found->writer >= 0, [this, record](uint32_t cell, Done done) {
        if (record->writer < 0 || record->writer >= static_cast<int>(entries().size())) {
            done(kNotWritable);
            return;
        }
        WriteValue(entries()[static_cast<size_t>(record->writer)], cell, std::move(done));
    });
    // A value already read is shown at once instead of waiting for the next delivery. Before the
    // first read neither branch applies.
    if (found->history.current())
        m_valueBox->refresh(found->history.latestValue(), false);
    else if (chanMeasure().readFailing())
        m_valueBox->markNotRead();
    if (m_model && m_list) {
        m_model->setSelectedRow(found->row);
        // setCurrentIndex emits currentChanged, which leads back into onListFocus; the flag stops
        // that from selecting a second time.
        m_selecting = true;
        m_list->setCurrentIndex(m_model->index(found->row, 0));
        m_list->scrollTo(m_model->index(found->row, 0));
        m_selecting = false;
        // A key or a click that led here (onto a channel's heading) marks its own row once this
        // returns: the row shown is marked again after it, so that the mark stays on the current row.
        QMetaObject::invokeMethod(
            m_list,
            [list = QPointer<QTreeView>(m_list), row = QPersistentModelIndex(m_model->index(found->row, 0))] {
                // This runs later from the event loop: the list may be gone, the row removed or
                // another row current by then, and in those cases nothing is marked.
                if (list && row.isValid() && list->currentIndex() == QModelIndex(row))
                    list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            },
            Qt::QueuedConnection);
    }
}

void CIoChView::onListFocus(int row)
{
    if (m_selecting || !m_model || row < 0)
        return;
    // The model packs both numbers into one value, the channel in the low 16 bits and the variable
    // in the high 16: 0x00020003 is variable 2 of channel 3. 0xFFFF in a half means that the row
    // has none.
    const auto data = static_cast<uint32_t>(m_model->data(m_model->index(row, 0), Qt::UserRole).toInt());
    int channel = static_cast<int>(data & 0xFFFFu);
    int index = static_cast<int>(data >> 16);
    // A row without a channel falls back to the channel the view was opened with, translated from
    // its position to its number.
    if ((data & 0xFFFFu) == 0xFFFFu)
        channel = m_channel >= 0 && m_channel < static_cast<int>(m_channels.size())
                      ? m_channels[static_cast<size_t>(m_channel)].number
                      : m_channel;
    if ((data >> 16) == 0xFFFFu)
        index = -1;
    selectVariable(channel, index);
    layoutControls();
    if (online())
        chanMeasure().DeliverAll();
}

void CIoChView::recordDelivered(IO_CVarRecord& record, uint32_t cell)
{
    // Only the selected record may write to the value box, otherwise another variable's value
    // would appear in it.
    if (&record == m_selected)
        m_valueBox->refresh(cell, false);
}

void CIoChView::OnDataChanged(bool changed)
{
    m_chart->onDataChanged(changed, chanMeasure().thisCycle());
}

void CIoChView::OnUpdate()
{
    m_chart->onUpdate(chanMeasure().now());
}

void CIoChView::OnReadFailed(int code)
{
    // The values shown are the last read: the list greys them, the value box empties, each history
    // ends at the last complete read, and the chart says why once.
    const uint32_t lastRead = chanMeasure().thisCycle();
    // addGap ignores a history that is already in a gap, so a repeated failure keeps the first gap
    // start while the notice can still change to the new code.
    for (const auto& r : m_records)
        r->history.addGap(lastRead);
    if (m_model)
        m_model->setValuesRead(false);
    if (m_selected)
        m_valueBox->markNotRead();
    m_chart->setNotice(notReadText(code, m_language));
    m_chart->update();
}

void CIoChView::OnReadAgain()
{
    // Every value was delivered again (the value box and the histories have them).
    if (m_model)
        m_model->setValuesRead(true);
    m_chart->setNotice(QString());
    m_chart->update();
}

// The format belongs to the module, so a view that runs RefreshData later starts with it too.
// Delivering all values again adds no samples, because addSample drops unchanged ones.
void CIoChView::setDisplayFormat(int format)
{
    setChanDisplayFormat(format);
    if (m_model)
        m_model->setDisplayFormat(format);
    m_processBox->setTitle(processDataCaption(format, m_language));
    if (online())
        chanMeasure().DeliverAll();
}

void CIoChView::openSettings()
{
    IO_CSettingsDialog dialog(chanDisplayFormat(), m_language, this);
    if (dialog.run(this) == QDialog::Accepted && dialog.format() != chanDisplayFormat())
        setDisplayFormat(dialog.format());
}

void CIoChView::resizeEvent(QResizeEvent* event)
{
    ViewBase::resizeEvent(event);
    layoutControls();
}

// Stacks the process box, the history box and the value box with gaps of 7. It must run again
// after anything that changes the value box's size or creates the list, which does not exist
// before RefreshData.
void CIoChView::layoutControls()
{
    const int W = width();
    const int H = height();
    const QSize box = m_valueBox->layoutControls();
    const int V = box.height();
    // The chart's height follows the width, so its grid covers a similar time at any size, but it
    // takes at most half of the free height. For 640 x 480 and V = 100: min(176, 87) + 23 gives C
    // = 110, the process box ends at 249 and the value box at 473, 7 above the bottom. In a low
    // window the limits 25 and 77 win and the lower controls run past the edge.
    const int C = std::max(std::min((H - V - 28) / 2, (W - 28) / 7), 25) + 23;
    const int processBottom = 7 + std::max(H - C - V - 28, 77);
    m_processBox->setGeometry(7, 7, W - 14, processBottom - 7);
    if (m_list)
        m_list->setGeometry(7, 16, m_processBox->width() - 14, m_processBox->height() - 23);
    m_historyBox->setGeometry(7, processBottom + 7, W - 14, C);
    m_chart->setGeometry(7, 16, m_historyBox->width() - 14, m_historyBox->height() - 23);
    const int valueTop = processBottom + 7 + C + 7;
    m_valueBox->setGeometry(7, valueTop, box.width(), V);
    // The button grows with its caption, whose length depends on the language.
    const int settingsWidth = std::max(75, m_settings->sizeHint().width());
    m_settings->setGeometry(7 + box.width() + 14, valueTop + 6, settingsWidth, 23);
}

} // namespace tvk::native
