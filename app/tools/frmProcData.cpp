/*
 * Shows the input and output registers of one of four process images in two grids and writes an
 * edited output cell back to the controller. A single-shot timer drives the refresh: a tick clears
 * both grids if another image was chosen, reads the rows in view of each grid and only then starts
 * the timer again. The reads run off the window's thread, so the window can be used or even
 * destroyed meanwhile, and a false result passed up from the read tells the tick to touch nothing
 * more. Exit sets a flag that the next tick acts on before it reads.
 */
#include "app/tools/frmProcData.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "app/core/AppStrings.h"
#include "app/core/modLogger.h"
#include "app/tools/ProcessImageModel.h"
#include "app/tools/ToolControls.h"
#include "app/tools/rules/ProcessDataFormats.h"
#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/CellEntryDelegate.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/TypedEntries.h"

namespace tvk::tools {

using forms::controlName;

namespace {

// The position in names() is the format number the models receive. The selection made here
// precedes the signal connections in fInitView, so it does not reach a model.
QComboBox* makeFormatSelector(QWidget* parent, const QString& name, int left, int top)
{
    auto* combo = forms::makeControl<QComboBox>(parent, name, left, top, 2800, 330);
    combo->addItems(ProcessDataFormats::names());
    combo->setCurrentIndex(0);
    return combo;
}

// The output grid's cell editor: tells the model which row is being edited while the editor is
// open, so that the refreshes leave that row's editor alone.
class OutputCellDelegate : public CellEntryDelegate {
public:
    OutputCellDelegate(ProcessImageModel* model, QObject* parent) : CellEntryDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_model->setEditingRow(index.row());
        return CellEntryDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // -1 stands for no row being edited, which lets the refreshes reach the row again.
        m_model->setEditingRow(-1);
        CellEntryDelegate::destroyEditor(editor, index);
    }

private:
    ProcessImageModel* m_model;
};

} // namespace

frmProcData::frmProcData(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmProcData"));
    createContainer();
    fInitView();
    resize(forms::twipsSize(9200, 7700));
    // Single shot, so a slow station stretches the interval between refreshes instead of queuing
    // further ticks.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &frmProcData::Timer1_Timer);
}

void frmProcData::fInitView()
{
    QWidget* c = contents();
    // The captions come from the program's string table in both languages.
    setWindowTitle(app::appString(790));
    m_image = forms::makeControl<QComboBox>(c, QStringLiteral("cboProcImage"), 120, 120, 2800, 330);
    // The entry's position, not its caption, selects the table: "2" sits at index 1 and gives the
    // base table plus 1.
    for (int n = 1; n <= 4; ++n)
        m_image->addItem(app::appString(790) + QStringLiteral(" %1").arg(n));
    m_image->setCurrentIndex(0);

    QGroupBox* in = makeFrame(c, QStringLiteral("fraProcDataInput"), app::appString(791), 120, 600, 4380, 5600);
    makeLabel(in, controlName(QStringLiteral("Label1"), 0), app::appString(793), 150, 330, 1200, 285);
    m_inFormat = makeFormatSelector(in, QStringLiteral("comboDataTyp2"), 1400, 300);
    m_inGrid = forms::makeControl<QTableView>(in, QStringLiteral("tdbgInData"), 150, 780, 4080, 4650);
    QGroupBox* out = makeFrame(c, QStringLiteral("fraProcDataOutput"), app::appString(792), 4620, 600, 4380, 5600);
    makeLabel(out, controlName(QStringLiteral("Label1"), 1), app::appString(793), 150, 330, 1200, 285);
    m_outFormat = makeFormatSelector(out, QStringLiteral("comboDataTyp1"), 1400, 300);
    m_outGrid = forms::makeControl<QTableView>(out, QStringLiteral("tdbgOutData"), 150, 780, 4080, 4650);

    m_inModel = new ProcessImageModel(false, this);
    m_outModel = new ProcessImageModel(true, this);
    m_inGrid->setModel(m_inModel);
    m_outGrid->setModel(m_outModel);
    m_inGrid->setAccessibleName(app::appString(791));
    m_outGrid->setAccessibleName(app::appString(792));
    // Needs the models set above, because a column width can only be set once the header has
    // columns.
    fInitGrid(m_inGrid);
    fInitGrid(m_outGrid);
    m_inGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    m_outGrid->installEventFilter(this);
    // The view does not take ownership of a column delegate; the grid owns it here as its parent
    // object.
    m_outGrid->setItemDelegateForColumn(1, new OutputCellDelegate(m_outModel, m_outGrid));

    // Called by the model to send one edited cell; the row is the register's offset in the output
    // table. True is returned only for a write reported without error. The lost and unsent cases
    // are tested before the general one, whose message would call them failed writes.
    m_outModel->write = [this](int row, uint16_t value) {
        if (!isOnline())
            return false;
        // Widened without sign, so 65535 goes out as 65535 and not as -1.
        const int32_t cell = value;
        const int32_t err = writeCells(0, outputTable(), row, 1, &cell);
        if (comErrAnswerLost(err)) {
            // The register may hold the new value or the old: grey until the next read shows it.
            showError(QStringLiteral("Register %1 der Tabelle %2: %3.").arg(row).arg(outputTable()).arg(answerLostText(err, 7)),
                      QStringLiteral("Register %1 of table %2: %3.").arg(row).arg(outputTable()).arg(answerLostText(err, 9)));
            m_outModel->markStale(row, 1);
            return false;
        }
        // Nothing reached the controller, so unlike after a lost answer the row is not marked
        // stale.
        if (comErrNotSent(err)) {
            showError(QStringLiteral("Register %1 der Tabelle %2: %3.").arg(row).arg(outputTable()).arg(notSentText(err, 7)),
                      QStringLiteral("Register %1 of table %2: %3.").arg(row).arg(outputTable()).arg(notSentText(err, 9)));
            return false;
        }
        if (err != 0) {
            showError(QStringLiteral("Das Schreiben von Register %1 der Tabelle %2 ist fehlgeschlagen (%3).")
                          .arg(row).arg(outputTable()).arg(describe(err)),
                      QStringLiteral("Writing register %1 of table %2 failed (%3).")
                          .arg(row).arg(outputTable()).arg(describe(err)));
            return false;
        }
        return true;
    };
    m_outModel->refuse = [this](const RegisterEntry& entry, const QString& reg) {
        tellUser(languageId(), entry.refusal(reg, languageId()), false);
        noteEntryRefused();   // the cell's editor keeps the text, the action stops
    };

    // Each selector acts on its own grid, so inputs and outputs can be shown in different formats
    // at the same time.
    connect(m_inFormat, &QComboBox::currentIndexChanged, this, [this](int i) { m_inModel->setFormat(i); });
    connect(m_outFormat, &QComboBox::currentIndexChanged, this, [this](int i) { m_outModel->setFormat(i); });

    createStateLine(c, 120, 6300, 7400, 900);
    QPushButton* exit = makeButton(c, QStringLiteral("cmdExit"), app::appString(502), 7700, 6300);
    connect(exit, &QPushButton::clicked, this, &frmProcData::cmdExit_Click);
    // Exit closes as the window's close button does: its click or access key takes no cell.
    markClosingAction(exit);
    createContainer()->ArrangeConstituentControls();
}

void frmProcData::fInitGrid(QTableView* grid)
{
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths are shares of the grid: at 400 pixels the columns get 60 and 260, and 80 stay free.
    grid->setColumnWidth(0, grid->width() * 15 / 100);
    grid->setColumnWidth(1, grid->width() * 65 / 100);
}

// Applies the column shares to the new size, which also replaces widths the user has dragged. The
// check covers a resize that arrives before the grids are built.
void frmProcData::resizeEvent(QResizeEvent* event)
{
    ToolWindow::resizeEvent(event);
    if (m_inGrid) {
        fInitGrid(m_inGrid);
        fInitGrid(m_outGrid);
    }
}

QVariant frmProcData::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    show();
    // Offline there is nothing to write to.
    if (!isOnline())
        m_outGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Withdraws an exit still pending, which the first tick would otherwise carry out instead of
    // reading.
    m_exit = false;
    m_timer.start(kFirstTickMs);
    return {};
}

// The images' tables are numbered consecutively: index 2 gives the base table plus 2. A selector
// without a selection (-1) counts as the first image.
int frmProcData::inputTable() const
{
    return family::kInputImageTable + std::max(0, m_image->currentIndex());
}

int frmProcData::outputTable() const
{
    return family::kOutputImageTable + std::max(0, m_image->currentIndex());
}

void frmProcData::processImageChanged()
{
    // The rows of another table: nothing of the former one stays shown.
    if (m_image->currentIndex() == m_shownImage)
        return;
    m_shownImage = m_image->currentIndex();
    m_inModel->clear();
    m_outModel->clear();
}

void frmProcData::Timer1_Timer()
{
    m_timer.stop();
    // Tested before any read, so closing does not wait for another round trip to the station.
    if (m_exit) {
        unload();
        return;
    }
    processImageChanged();
    if (!UploadProcData())
        return;   // the window went while a read was out
    m_timer.start(kRefreshMs);
}

// Reads only the rows in view. The result is false only when the window was destroyed during the
// read; a failed read returns true and sets failed, which is never reset here, so one flag serves
// both grids.
bool frmProcData::refreshGrid(QTableView* grid, ProcessImageModel* model, int table, bool& failed)
{
    int first = grid->rowAt(0);
    if (first < 0)
        first = 0;
    int last = grid->rowAt(grid->viewport()->height() - 1);
    // rowAt gives -1 when the rows end above the lower edge; the read then runs to the table's
    // last row. With first 10 and last 29, 20 registers are read from offset 10.
    if (last < 0)
        last = ProcessImageModel::kRows - 1;
    const int rows = last - first + 1;
    // Offline counts as no failure: the grid and the state line stay as they are.
    if (!isOnline() || rows <= 0)
        return true;
    // The read runs beside the window: a station that stalls waits out its time-out there while the
    // window goes on; the refresh timer never waits for the line on the window's thread.
    struct Read {
        int32_t code = kNoDevice;
        std::vector<int32_t> cells;
    };
    const DevComPtr dev = devCom();
    const QPointer<frmProcData> self(this);
    // Captures copies and not the window, which may be gone before the read returns.
    const Read read = wait::offWindowThreadResult([dev, table, first, rows] {
        Read r;
        // The buffer must hold all requested rows before the call, which fills it through a bare
        // pointer.
        r.cells.assign(static_cast<size_t>(rows), 0);
        try {
            r.code = dev->VbRegSyncReadReq(0, table, first, rows, r.cells.data());
        } catch (const ComError& e) {
            // An exception carrying number 0 would pass for success below, so it is turned into
            // kNoDevice.
            r.code = e.number() != 0 ? e.number() : kNoDevice;
        }
        return r;
    });
    // Must precede any use of the model, which belongs to the window and goes with it.
    if (!self)
        return false;
    if (read.code == 0) {
        model->setValues(first, rows, read.cells.data());
        return true;
    }
    failed = true;
    model->markStale(first, rows);
    app::modLogger::writeLog(QStringLiteral("ProcData Error: Err/Table/FirstRow/RowSize %1 %2 %3 %4\r")
                                 .arg(read.code).arg(table).arg(first).arg(rows));
    return true;
}

// The output grid is not touched if the window went during the input read. One failed read is
// enough for the message, although the other grid may have been updated.
bool frmProcData::UploadProcData()
{
    bool failed = false;
    if (!refreshGrid(m_inGrid, m_inModel, inputTable(), failed) || !refreshGrid(m_outGrid, m_outModel, outputTable(), failed))
        return false;
    if (failed) {
        setState(QStringLiteral("Prozessdaten konnten nicht gelesen werden; grau: zuletzt gelesene Werte."),
                 QStringLiteral("Process data could not be read; grey: the values last read."));
        m_readFailureShown = true;
    } else if (m_readFailureShown) {
        // Clears the line only after a failure shown from here, so an ordinary good refresh leaves
        // other messages standing.
        clearState();
        m_readFailureShown = false;
    }
    return true;
}

void frmProcData::cmdExit_Click()
{
    // Exit writes nothing that was typed and not transferred: the output cell being typed is
    // dropped, as every other way of closing drops it.
    dropTypedEntries(this);
    m_exit = true;
    // A running timer brings the tick that closes the window. It is idle while a tick waits for a
    // read; starting it with 0 lets the exit go ahead without waiting for that read.
    if (!m_timer.isActive())
        m_timer.start(0);
}

bool frmProcData::eventFilter(QObject* watched, QEvent* event)
{
    // Enter opens and closes the cell editor, like F2.
    if (watched == m_outGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The same triggers RefreshData removes offline, so Enter cannot open an editor there
        // either.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && m_outGrid->editTriggers() != QAbstractItemView::NoEditTriggers) {
            // An open editor takes Enter itself (it commits the text); the key then only passes here.
            const QModelIndex current = m_outGrid->currentIndex();
            if (current.isValid() && !m_outGrid->indexWidget(current))
                m_outGrid->edit(current);
            // Enter is consumed even without a current cell, so the grid's own handling never sees
            // it.
            return true;
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

void frmProcData::changeEvent(QEvent* event)
{
    ToolWindow::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test. If the user
    // returns to a window whose exit is still pending, it shows a message and closes without
    // waiting for the tick.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_exit) {
        forms::MsgBox::show(this, app::appString(798));
        unload();
    }
}

} // namespace tvk::tools
