#pragma once
// The motor-management register grid: up to 30 registers of the outside device, a row each, with
// the device address, the value as hexadecimal, unsigned and binary text (each editable), and the
// address's zone and description. An entry is checked when its cell is left: a refused one is
// put back from the row's value after a message, an accepted one rewrites the row's three values.
// The grid holds no data of its own: its host hands it the register image and takes it back.
#include <cstdint>
#include <span>
#include <QWidget>

#include "views/term/serialcomm/UltimaRules.h"

class QLineEdit;

namespace tvk::term {

class UltimaRegisters : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 30;

    explicit UltimaRegisters(QWidget* parent = nullptr);

    // Rows 0 to dataLen - 1 show tableData[startOffset ..] as the addresses page × 10 + row.
    void UltimaDataToView(int32_t page, std::span<const int32_t> tableData, int startOffset, int dataLen);
    // tableData[startOffset + row] = the row's unsigned value, for rows 0 to dataLen - 1.
    void ViewToUltlimaData(std::span<int32_t> tableData, int startOffset, int dataLen) const;

    // The check of a value cell (also run when the cell loses the focus).
    void checkCell(ultima::Column column, int row);

signals:
    // A cell of the grid received the focus.
    void gotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* cell(const char* array, int row) const;
    void showRow(int row, int32_t value);

    bool m_checking = false;
};

} // namespace tvk::term
