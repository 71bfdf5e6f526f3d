#pragma once
// The live value list: one row per device, channel and variable, with the variable's address,
// size and current value in an input and an output column group. The values come from receivers
// that the polling engine feeds.
#include <memory>
#include <vector>
#include <QAbstractTableModel>
#include <QTreeView>

#include "native/support/pd/ProcessData.h"
#include "native/support/poll/Polling.h"

namespace tvk::native {

class COnlineValueListModel;

// Writes one variable's value into its row.
class OV_CValue : public DYN_CNotify {
public:
    OV_CValue(COnlineValueListModel& model, int type, int row, int column)
        : DYN_CNotify(type), m_model(model), m_row(row), m_column(column) {}
    void VDeliverValue(uint32_t cell) override;

private:
    COnlineValueListModel& m_model;
    int m_row;
    int m_column;
};

class COnlineValueListModel : public QAbstractTableModel {
public:
    enum Column { kType, kPos, kInAddress, kInValue, kInBits, kOutAddress, kOutValue, kOutBits, kColumns };
    static constexpr int kIconRole = Qt::UserRole + 1;
    static constexpr int kIndentRole = Qt::UserRole + 2;

    COnlineValueListModel(LOG_CReport& log, int language, QObject* parent = nullptr);

    // Adds the device's rows and registers a receiver per variable with the dispatcher; answers the
    // index of the device row (its channel and variable rows follow in document order).
    int ii_InsertDevice(const PD_CDevice& device, DYN_CDispatcher* dispatcher, int endian);

    // Display format of the value texts (1 hex, 2 decimal, 3 binary); the caller has the engine
    // deliver every value again.
    void setDisplayFormat(int format) { m_format = format; }
    int displayFormat() const { return m_format; }
    void setSelectedRow(int row);
    // A value-cell picture of its own for a row (-1: the one of the selection).
    void setValueIcon(int row, int icon);

    void setValueText(int row, int column, uint32_t cell, int type);
    // While the values cannot be read (false) the value texts stay as last read, in grey.
    void setValuesRead(bool read);
    bool valuesRead() const { return m_valuesRead; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString cells[kColumns];
        int icon = -1;
        int indent = 0;
        int itemData = -1;
        int valueIcon = -1;
    };
    LOG_CReport& m_log;
    int m_language;
    int m_format = 1;
    int m_selected = -1;
    bool m_valuesRead = true;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<OV_CValue>> m_receivers;
};

// The list window: a QTreeView named "PDList" over the model, with the column widths and order.
class COnlineValueListView : public QTreeView {
public:
    COnlineValueListView(COnlineValueListModel* model, QWidget* parent = nullptr);

    // The width the list needs to show every column beside its vertical scroll bar.
    int widthForColumns() const;
};

} // namespace tvk::native
