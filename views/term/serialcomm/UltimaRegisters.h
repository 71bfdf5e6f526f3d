#pragma once
// The motor-management register grid: up to 30 registers of the outside device, a row each, with
// the device address, the value as hexadecimal, unsigned and binary text (each editable), and the
// address's zone and description. An entry is checked when its cell is left, and again when the
// host takes the grid's values: an accepted one rewrites the row's three values; a refused one
// (no number of the column's format, or beyond the register's 0 to 65535: never cut to 16 bits)
// is told and the row keeps its value; an emptied cell is no entry: the row shows the value the
// last read showed in it again (a row of a page not read stays blank).
// The grid holds no register data of its own: its host hands it the register image and takes it
// back.
#include <array>
#include <cstdint>
#include <optional>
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
    // Rows 0 to dataLen - 1 show the addresses page × 10 + row without a value: the page was not read.
    void showNotRead(int32_t page, int dataLen);
    // tableData[startOffset + row] = the row's value, for rows 0 to dataLen - 1, after the check of
    // every cell typed into and not yet checked. False when one of them is refused (the user has
    // been told): tableData is then unchanged.
    bool ViewToUltlimaData(std::span<int32_t> tableData, int startOffset, int dataLen);

    // The check of a value cell (also run when the cell loses the focus); false when refused.
    bool checkCell(ultima::Column column, int row);
    // The language of the messages (7 German, 9 English).
    void setLanguageId(int32_t languageId) { m_languageId = languageId; }

signals:
    // A cell of the grid received the focus.
    void gotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* cell(const char* array, int row) const;
    void showRow(int row, int32_t value);
    void showAddress(int row, int address);

    bool m_checking = false;
    bool m_showing = false;
    int32_t m_languageId = 7;
    std::array<int32_t, kRows> m_values{};                       // the value of each row
    std::array<std::optional<int32_t>, kRows> m_read{};          // the value the last read showed in it
    std::array<std::optional<ultima::Column>, kRows> m_typed{};  // the cell typed into last, not yet checked
};

} // namespace tvk::term
