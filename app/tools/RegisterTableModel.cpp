/*
 * Shows one register per row, its word as hexadecimal, unsigned and binary text beside the offset
 * and description. setRows replaces the whole table and setValue updates one row. An edit in a
 * number column is parsed by the rules and passed to commit, and the row then shows what commit
 * returns, not what was typed.
 */
#include "app/tools/RegisterTableModel.h"

#include "app/core/AppStrings.h"
#include "app/tools/rules/RegisterTableRules.h"

namespace tvk::tools {

using R = RegisterTableRules;

RegisterTableModel::RegisterTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int RegisterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_values.size());
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QString RegisterTableModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto r = static_cast<size_t>(row);
    // Offset and description do not depend on a read, so they are answered before the unread test
    // puts ? into the number columns.
    switch (column) {
    case R::Offset: return R::offsetText(row);
    case R::Description: return r < static_cast<size_t>(m_descriptions.size()) ? m_descriptions[row] : QString();
    default: break;
    }
    if (!m_read[r])
        return QStringLiteral("?");
    switch (column) {
    case R::Hex: return R::hexText(m_values[r]);
    case R::Unsigned: return R::unsignedText(m_values[r]);
    default: return R::bitsText(m_values[r]);
    }
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), index.column());
    return {};
}

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case R::Offset: return app::appString(703);
    case R::Hex: return QStringLiteral("HEX");
    case R::Unsigned: return QStringLiteral("UINT");
    case R::Bits: return QStringLiteral("BIN");
    default: return app::appString(704);
    }
}

Qt::ItemFlags RegisterTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The editable columns are taken as one range from Hex to Bits, the same range that setValue
    // signals.
    if (index.column() >= R::Hex && index.column() <= R::Bits)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RegisterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const std::optional<RegisterEntry> entry = R::readCell(index.column(), value.toString());
    if (!entry || entry->empty())
        return false;
    if (entry->refused()) {
        if (refuse)
            refuse(*entry, R::cellName(index.row(), index.column()));
        return false;
    }
    if (!commit)
        return false;
    // The result has two layers. An empty outer value means the edit was not taken and the row
    // stays as it was; an empty inner one means it was taken but no value came back, so the row
    // turns to ?.
    const std::optional<std::optional<int32_t>> shown = commit(index.row(), entry->word());
    if (!shown)
        return false;
    setValue(index.row(), *shown);
    return true;
}

void RegisterTableModel::setRows(const std::vector<int32_t>& values, const std::vector<bool>& read,
                                 const QStringList& descriptions)
{
    beginResetModel();
    m_values = values;
    m_read = read;
    // text() indexes values and flags by the same row, so both need one length; values beyond the
    // end of read count as unread. A shorter description list is allowed and gives empty texts.
    m_read.resize(m_values.size(), false);
    m_descriptions = descriptions;
    endResetModel();
}

void RegisterTableModel::setValue(int row, std::optional<int32_t> value)
{
    // row must lie within the table. Without a value the old word stays stored, hidden behind the
    // ?.
    const auto r = static_cast<size_t>(row);
    m_read[r] = value.has_value();
    if (value)
        m_values[r] = *value & 0xFFFF;
    emit dataChanged(index(row, R::Hex), index(row, R::Bits));
}

} // namespace tvk::tools
