#pragma once
// The twelve variables of one device, read with their queries on a new address; the levels and
// fade settings (rows 0..6) are edited with a slider or a text and stored with DTR and the row's
// STORE THE DTR AS ... command (the actual level with direct arc power). After a save the row shows
// what the device holds: the value stored, the value it had when nothing was sent, or "?" when the
// command may have gone out without being confirmed.
#include <array>

#include "views/dali/subviews/ValueListPage.h"

namespace tvk::dali {

// The fade rate of a code 1..15 in steps per second ("44.7"), else empty.
QString FadeRateText(int32_t code);
// The fade time of a code 0..15 in seconds ("0.5"), else empty.
QString FadeTimeText(int32_t code);

class configVariables : public ValueListPage {
    Q_OBJECT
public:
    explicit configVariables(QWidget* parent = nullptr);

    static constexpr int kRows = 12;
    // The fixed key of a row ("ACTUAL DIM LEVEL", ...).
    static QString keyOf(int row);

    void ReadVariables();
    int value(int row) const { return m_nValues.at(static_cast<size_t>(row)); }

protected:
    void addressChanged() override;
    void rowClicked(int row) override { lstViewVariables_ItemClick(row); }

private:
    void lstViewVariables_ItemClick(int row);
    void sliValue_Change();
    void txtValue_Change();
    void btnSaveVariable_Click();
    // Reads and decodes one row: its value and its two texts.
    void readRow(int row);
    // The two texts of a row from its value; a value not known (-1) shows the row's "?" texts.
    void showValue(int row);
    void showHeld();
    // The converted value of an editable row (percent, steps per second, seconds).
    static QString converted(int row, int value);

    std::array<int32_t, kRows> m_nValues{};
};

} // namespace tvk::dali
