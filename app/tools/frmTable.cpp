#include "app/tools/frmTable.h"

#include <array>
#include <span>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "app/core/AppStrings.h"
#include "app/tools/RegisterTableModel.h"
#include "app/tools/ToolControls.h"
#include "app/tools/rules/RegisterTableRules.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Twips.h"
#include "viewkit/CellEntryDelegate.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/TypedEntries.h"

namespace tvk::tools {

using R = RegisterTableRules;

frmTable::frmTable(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmTable"));
    setWindowTitle(QString());
    QWidget* c = createContainer()->contents();
    m_frame = makeFrame(c, QStringLiteral("Frame1"), app::appString(405), 120, 60, 9000, 5600);
    m_grid = forms::makeControl<QTableView>(m_frame, QStringLiteral("tdbgData"), 120, 300, 8760, 5160);
    m_model = new RegisterTableModel(this);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->installEventFilter(this);
    // The columns follow the grid's room whatever changes it (the window maximised, the area resized).
    m_grid->viewport()->installEventFilter(this);
    // Enter, Tab and the arrows take the cell; refused, its text stays in the editor.
    m_grid->setItemDelegate(new CellEntryDelegate(m_grid));
    m_model->commit = [this](int row, uint16_t value) { return commitValue(row, value); };
    m_model->refuse = [this](const RegisterEntry& entry, const QString& cell) {
        tellUser(languageId(), entry.refusal(cell, languageId()), false);
        noteEntryRefused();   // the cell's editor keeps the text, the action stops
    };
    m_progress = forms::makeControl<QProgressBar>(c, QStringLiteral("ProgressBar1"), 120, 5760, 4000, 300);
    m_progress->setRange(0, 270);
    m_progress->setValue(1);
    createStateLine(c, 120, 6120, 6300, 900);
    m_refresh = makeButton(c, QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"), 6540, 5760);
    m_exit = makeButton(c, QStringLiteral("cmdExit"), app::appString(502), 7905, 5760);
    connect(m_refresh, &QPushButton::clicked, this, &frmTable::cmdRefresh_Click);
    connect(m_exit, &QPushButton::clicked, this, &frmTable::cmdExit_Click);
    // Exit closes as the window's close button does: its click or access key takes no cell.
    markClosingAction(m_exit);
    resize(forms::twipsSize(9500, 7420));
    ResizeScrolledWindow();
}

void frmTable::ResizeScrolledWindow()
{
    ToolWindow::ResizeScrolledWindow();
    if (!m_grid)
        return;
    // The grid takes the room the buttons leave.
    const int widthTw = std::max(4000, forms::pixelsToTwips(width()) - 360);
    const int heightTw = std::max(3000, forms::pixelsToTwips(height()) - 1980);
    forms::placeTwips(m_frame, 120, 60, widthTw, heightTw);
    forms::placeTwips(m_grid, 120, 300, widthTw - 240, heightTw - 420);
    const int below = 60 + heightTw + 100;
    forms::placeTwips(m_progress, 120, below, 4000, 300);
    forms::placeTwips(m_refresh, widthTw - 2690 + 120, below, 1300, 375);
    forms::placeTwips(m_exit, widthTw - 1300 + 120, below, 1300, 375);
    if (QWidget* state = findChild<QWidget*>(QStringLiteral("scrState")))
        forms::placeTwips(state, 120, below + 420, widthTw, 900);
    fitColumns();
    container()->ArrangeConstituentControls();
}

void frmTable::fitColumns()
{
    // Every column at least as wide as the widest text it shows (its heading, and the value of most
    // digits, so that no HEX or BIN value is cut); what the grid has beyond that goes to the columns
    // by their shares. A grid too narrow for them all scrolls sideways.
    const QFontMetrics fm = m_grid->fontMetrics();
    const int padding = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + fm.averageCharWidth();
    const QString widest[5] = {R::offsetText(R::kMaxRows - 1), R::hexText(0xFFFF), R::unsignedText(0xFFFF), R::bitsText(0xFFFF),
                               QString()};
    std::array<int, 5> need{};
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        need[static_cast<size_t>(c)] = std::max({fm.horizontalAdvance(widest[c]) + padding,
                                                 m_grid->horizontalHeader()->sectionSizeHint(c), 40});
        total += need[static_cast<size_t>(c)];
    }
    const int extra = std::max(0, m_grid->viewport()->width() - total);
    const int shares[5] = {10, 10, 10, 25, 45};
    for (int c = 0; c < 5; ++c)
        m_grid->setColumnWidth(c, need[static_cast<size_t>(c)] + extra * shares[c] / 100);
}

QVariant frmTable::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    const Params params = readParams(UserData);
    bool ok = false;
    m_table = params.UserData.trimmed().toInt(&ok);
    m_progress->setValue(2);
    int32_t pos = -1;
    clsConvertXml().GetDevicePos(objDeviceNode, pos);
    m_position = pos;
    m_progress->setValue(3);
    stopAwaitingAnswer();
    clearState();
    if (m_position >= 0 && ok) {
        m_count = determineCount();
        m_progress->setValue(4);
        loadRows();
    }
    m_progress->hide();
    return {};
}

int frmTable::determineCount()
{
    if (m_position >= 1)
        return R::kTerminalRows;
    if (m_table == family::kTableDirectory)
        return R::kDirectoryRows;
    int32_t length = 0;
    m_lengthRead = true;
    if (isOnline()) {
        if (const int32_t err = readCells(0, family::kTableDirectory, m_table, 1, &length); err != 0) {
            m_lengthRead = false;
            length = 0;
            clsConvertXml().GetTableLength(deviceNode(), m_table, length);
            // The length taken in its place is said, never passed over.
            const int rows = R::limitRows(length);
            showError(QStringLiteral("Die Länge der Tabelle wurde nicht gelesen (%1); die Tabelle zeigt die %2 Register der "
                                     "Gerätebeschreibung.")
                          .arg(describe(err))
                          .arg(rows),
                      QStringLiteral("The length of the table was not read (%1); the table shows the %2 registers of the "
                                     "device description.")
                          .arg(describe(err))
                          .arg(rows));
        }
    } else {
        std::array<int32_t, 256> directory{};
        clsConvertXml().GetTableValues(deviceNode(), family::kTableDirectory, m_table, 1, directory);
        length = m_table >= 0 && m_table < 256 ? directory[static_cast<size_t>(m_table)] : 0;
    }
    return R::limitRows(length);
}

void frmTable::loadRows()
{
    std::vector<int32_t> values(static_cast<size_t>(m_count), 0);
    std::vector<bool> read(static_cast<size_t>(m_count), false);
    if (m_count > 0) {
        if (isOnline()) {
            const int32_t err = readCells(m_position, m_table, 0, m_count, values.data());
            if (err == 0) {
                read.assign(read.size(), true);
            } else {
                showError(QStringLiteral("Die Register konnten nicht gelesen werden (%1).").arg(describe(err)),
                          QStringLiteral("The registers could not be read (%1).").arg(describe(err)));
            }
        } else {
            std::array<int32_t, 256> buffer{};
            clsConvertXml().GetTableValues(deviceNode(), m_table, 0, m_count, buffer);
            std::copy_n(buffer.begin(), m_count, values.begin());
            read.assign(read.size(), true);
        }
    }
    m_progress->setValue(m_progress->value() + 1);
    std::array<QString, 256> descriptions{};
    clsConvertXml().GetTableDesc(deviceNode(), m_table, 0, m_count, descriptions);
    QStringList texts;
    for (int r = 0; r < m_count; ++r)
        texts << descriptions[static_cast<size_t>(r)];
    m_progress->setValue(std::min(270, m_progress->value() + 1 + m_count));
    m_model->setRows(values, read, texts);
    ResizeScrolledWindow();
}

std::optional<std::optional<int32_t>> frmTable::commitValue(int row, uint16_t value)
{
    const int32_t cell = value;
    clsConvertXml().PutTableValues(deviceNode(), m_table, row, 1, std::span<const int32_t>(&cell, 1));
    if (!isOnline())
        return std::optional<int32_t>(value);
    const int32_t err = writeCells(m_position, m_table, row, 1, &cell);
    const bool answerLost = comErrAnswerLost(err);
    if (comErrNotSent(err)) {
        showError(QStringLiteral("Register %1: %2.").arg(row).arg(notSentText(err, 7)),
                  QStringLiteral("Register %1: %2.").arg(row).arg(notSentText(err, 9)));
        return std::nullopt;
    }
    if (err != 0 && !answerLost) {
        showError(QStringLiteral("Register %1 konnte nicht geschrieben werden (%2).").arg(row).arg(describe(err)),
                  QStringLiteral("Register %1 could not be written (%2).").arg(row).arg(describe(err)));
        return std::nullopt;
    }
    if (answerLost)
        showError(QStringLiteral("Register %1: %2.").arg(row).arg(answerLostText(err, 7)),
                  QStringLiteral("Register %1: %2.").arg(row).arg(answerLostText(err, 9)));
    int32_t back = 0;
    const int32_t readErr = readCells(m_position, m_table, row, 1, &back);
    if (readErr != 0) {
        showError(QStringLiteral("Register %1 konnte nicht zurückgelesen werden (%2).").arg(row).arg(describe(readErr)),
                  QStringLiteral("Register %1 could not be read back (%2).").arg(row).arg(describe(readErr)));
        if (answerLost)
            readBackWhenAnswering(m_position, m_table, [this] { loadRows(); });
        return std::optional<int32_t>();
    }
    if (answerLost)
        return std::optional<int32_t>(back);   // what the station holds, whatever it took
    if ((back & 0xFFFF) != value) {
        // Acknowledged yet not taken: a channel's user registers refuse a write without the code word.
        const bool userRegister = m_position >= 1 && row > family::kRegCodeWord;
        showError(QStringLiteral("Register %1: %2 wurde geschrieben, aber %3 zurückgelesen.%4")
                      .arg(row).arg(value).arg(back & 0xFFFF)
                      .arg(userRegister ? QStringLiteral(" Die Register R32..R63 eines Kanals nehmen einen Wert nur an, "
                                                         "solange R31 das Codewort enthält.")
                                        : QString()),
                  QStringLiteral("Register %1: %2 was written but %3 was read back.%4")
                      .arg(row).arg(value).arg(back & 0xFFFF)
                      .arg(userRegister ? QStringLiteral(" A channel's registers R32..R63 take a value only while R31 "
                                                         "holds the code word.")
                                        : QString()));
    }
    return std::optional<int32_t>(back);
}

void frmTable::cmdRefresh_Click()
{
    // A cell being typed is written before the table is read anew; refused, it stays in its editor
    // and nothing is read.
    if (!takeTypedEntries(this))
        return;
    stopAwaitingAnswer();
    clearState();
    m_progress->setValue(0);
    if (m_position >= 0) {
        // A length that was not read is read again: the rows follow the table the station holds.
        if (!m_lengthRead)
            m_count = determineCount();
        loadRows();
    }
}

void frmTable::cmdExit_Click()
{
    // Exit writes nothing that was typed and not transferred: the cell being typed is dropped, as
    // every other way of closing drops it.
    dropTypedEntries(this);
    unload();
}

bool frmTable::eventFilter(QObject* watched, QEvent* event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // Enter opens the cell editor, like F2.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // An open editor takes Enter itself (it commits the text); the key then only passes here.
            const QModelIndex current = m_grid->currentIndex();
            if (current.isValid() && !m_grid->indexWidget(current))
                m_grid->edit(current);
            return true;
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

} // namespace tvk::tools
