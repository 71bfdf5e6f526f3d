#pragma once
// The rows of one process-data grid: 256 registers of a process-image table, column 0 the
// register number, column 1 the value in the grid's format. The window reads only the rows that
// are visible and hands the values in; a row that has not been read shows an empty value, and a
// row whose last read failed shows its last value greyed.
//
// An editable model (the output grid) hands each accepted edit to its write function; a text that
// is no register word of the grid's format is handed to the refusal function with the register's
// name, and the cell keeps its value whenever a text gives no value (an emptied cell too).
#include <array>
#include <cstdint>
#include <functional>
#include <QAbstractTableModel>

#include "viewkit/RegisterEntry.h"

namespace tvk::tools {

class ProcessImageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRows = 256;

    explicit ProcessImageModel(bool editable, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setFormat(int format);
    int format() const { return m_format; }

    // Values of rows first..first + count - 1 as read (values past row 255 are skipped). Only the
    // rows whose text changes are signalled.
    void setValues(int first, int count, const int32_t* values);
    // The row whose cell the user is editing (-1: none). Its value goes on being stored but is not
    // signalled while the editor is open, so that the editor keeps what the user types until Enter
    // or Esc; when editing ends, a value that came in meanwhile shows.
    void setEditingRow(int row);
    int editingRow() const { return m_editingRow; }
    // The last read of these rows failed: they keep their values, greyed.
    void markStale(int first, int count);
    // Forget every value (another table is shown).
    void clear();

    int32_t value(int row) const { return m_cells[static_cast<size_t>(row)]; }
    bool isRead(int row) const { return m_state[static_cast<size_t>(row)] == State::Read; }
    // The text column 1 shows for a row.
    QString text(int row) const;

    // write(row, value) returns true when the value reached the device; refuse(entry, register) is
    // told of a text that is refused.
    std::function<bool(int row, uint16_t value)> write;
    std::function<void(const RegisterEntry& entry, const QString& reg)> refuse;

private:
    enum class State : uint8_t { NotRead, Read, Stale };
    // Signals rows first..last, leaving out the row being edited.
    void changed(int first, int last);

    bool m_editable;
    int m_format = 0;
    std::array<int32_t, kRows> m_cells{};
    std::array<State, kRows> m_state{};
    int m_editingRow = -1;
    bool m_editedRowChanged = false;
};

} // namespace tvk::tools
