#pragma once
// The rows of the register table view: register r in row r with its number, its value as HEX,
// UINT and BIN text, and its description. A row whose value could not be read shows "?" in the
// value columns. An edit of a value column is handed to the commit function, which writes it and
// returns the value to show (or nothing to keep the row as it is). A text that does not fit a
// register word is handed to the refusal function with the cell's name; an emptied cell keeps its
// value and nothing is written.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QAbstractTableModel>
#include <QStringList>

#include "viewkit/RegisterEntry.h"

namespace tvk::tools {

class RegisterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // New rows: values (read[r] false: not read) and descriptions.
    void setRows(const std::vector<int32_t>& values, const std::vector<bool>& read, const QStringList& descriptions);
    void setValue(int row, std::optional<int32_t> value);

    int32_t value(int row) const { return m_values[static_cast<size_t>(row)]; }
    bool isRead(int row) const { return m_read[static_cast<size_t>(row)]; }
    QString text(int row, int column) const;

    std::function<std::optional<std::optional<int32_t>>(int row, uint16_t value)> commit;
    std::function<void(const RegisterEntry& entry, const QString& cell)> refuse;

private:
    std::vector<int32_t> m_values;
    std::vector<bool> m_read;
    QStringList m_descriptions;
};

} // namespace tvk::tools
