/*
 * Holds 256 register words with a read state each and turns them into text only when a view asks.
 * Values come in through setValues or an accepted edit, markStale and clear change the states, and
 * each of these reports through changed(), which holds back the row under edit. setEditingRow must
 * be called when an editor opens and when it closes, since the held-back signal is sent from
 * there.
 */
#include "app/tools/ProcessImageModel.h"

#include <algorithm>
#include <QBrush>
#include <QColor>

#include "app/tools/rules/ProcessDataFormats.h"

namespace tvk::tools {

ProcessImageModel::ProcessImageModel(bool editable, QObject* parent) : QAbstractTableModel(parent), m_editable(editable)
{
    m_state.fill(State::NotRead);
}

int ProcessImageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int ProcessImageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString ProcessImageModel::text(int row) const
{
    if (row < 0 || row >= kRows || m_state[static_cast<size_t>(row)] == State::NotRead)
        return QString();
    return ProcessDataFormats::format(m_format, m_cells[static_cast<size_t>(row)]);
}

QVariant ProcessImageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? QVariant(row) : QVariant(text(row));
    if (role == Qt::ForegroundRole && index.column() == 1 && m_state[static_cast<size_t>(row)] == State::Stale)
        return QBrush(QColor(Qt::gray));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant ProcessImageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section == 0 ? QStringLiteral("Offset") : QStringLiteral("Data");
    return {};
}

Qt::ItemFlags ProcessImageModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ProcessImageModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || role != Qt::EditRole || index.column() != 1)
        return false;
    const std::optional<RegisterEntry> entry = ProcessDataFormats::read(m_format, value.toString());
    if (!entry || entry->empty())
        return false;   // the cell keeps its value
    if (entry->refused()) {
        if (refuse)
            refuse(*entry, QStringLiteral("R%1").arg(index.row()));
        return false;
    }
    // The device comes first: the cell takes the new word only after write reports success, so a
    // failed or unset write leaves the old value showing.
    if (!write || !write(index.row(), entry->word()))
        return false;
    const auto row = static_cast<size_t>(index.row());
    m_cells[row] = entry->word();
    m_state[row] = State::Read;
    changed(index.row(), index.row());
    return true;
}

void ProcessImageModel::setFormat(int format)
{
    if (format == m_format)
        return;
    // The cells hold plain words, so a new format needs no new read, only a signal for the rows.
    m_format = format;
    changed(0, kRows - 1);
}

void ProcessImageModel::setValues(int first, int count, const int32_t* values)
{
    const int last = std::min(first + count, kRows) - 1;
    // Adjacent changed rows go out as one signal. With rows 10 to 14 read and only 11 and 12
    // different, run becomes 11 at row 11, and row 13 sends 11 to 12; a run still open at the end
    // is sent after the loop.
    int run = -1;   // the first row of the run of changed rows that ends before `row`
    for (int row = std::max(first, 0); row <= last; ++row) {
        const auto r = static_cast<size_t>(row);
        // Kept to 16 bits: -1 is stored as 65535.
        const int32_t value = values[row - first] & 0xFFFF;
        // An unread or stale row counts as different even when its value is equal, since its blank
        // or grey look must go.
        const bool differs = m_cells[r] != value || m_state[r] != State::Read;
        m_cells[r] = value;
        m_state[r] = State::Read;
        if (differs && run < 0) {
            run = row;
        } else if (!differs && run >= 0) {
            changed(run, row - 1);
            run = -1;
        }
    }
    if (run >= 0)
        changed(run, last);
}

void ProcessImageModel::setEditingRow(int row)
{
    const int ended = m_editingRow;
    m_editingRow = row;
    // m_editingRow already holds the new row here, else changed() would hold the ended row back
    // again. Naming the same row again keeps the mark for later.
    if (ended >= 0 && ended != row && m_editedRowChanged) {
        m_editedRowChanged = false;
        changed(ended, ended);
    }
}

void ProcessImageModel::markStale(int first, int count)
{
    const int last = std::min(first + count, kRows) - 1;
    for (int row = std::max(first, 0); row <= last; ++row) {
        State& s = m_state[static_cast<size_t>(row)];
        // Unread rows stay unread, as they have no value to grey.
        if (s == State::Read)
            s = State::Stale;
    }
    changed(first, last);
}

void ProcessImageModel::clear()
{
    m_cells.fill(0);
    m_state.fill(State::NotRead);
    changed(0, kRows - 1);
}

void ProcessImageModel::changed(int first, int last)
{
    if (last < first)
        return;
    if (m_editingRow < first || m_editingRow > last) {
        emit dataChanged(index(first, 1), index(last, 1));
        return;
    }
    // A signal would put the row's value into the open editor over what the user types.
    m_editedRowChanged = true;
    // With row 5 under edit, a change of rows 0 to 255 goes out as 0 to 4 and 6 to 255. An edited
    // row at one end leaves a single part, and an edited row alone sends nothing.
    if (m_editingRow > first)
        emit dataChanged(index(first, 1), index(m_editingRow - 1, 1));
    if (m_editingRow < last)
        emit dataChanged(index(m_editingRow + 1, 1), index(last, 1));
}

} // namespace tvk::tools
