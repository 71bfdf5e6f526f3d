/*
 * Shows a page of registers as rows that give one value in hex, unsigned and binary form beside
 * its address, zone and description. For each row m_values holds the accepted value, m_read what
 * the last read gave, and m_typed the column edited since. UltimaDataToView fills the rows,
 * checkCell turns an edit into a value and rewrites all three forms, and ViewToUltlimaData settles
 * open edits before it copies the values out. m_showing keeps the class's own writes from counting
 * as typing.
 */
#include "views/term/serialcomm/UltimaRegisters.h"

#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"

namespace tvk::term {

using ultima::Column;

namespace {

// Twips. Each left edge is the previous one plus its width (120 + 1335 = 1455), but only the first
// is used: the constructor adds up the real widths from there.
const int kColumnLeft[] = {120, 1455, 2775, 3975, 5790, 8205};
const int kColumnWidth[] = {1335, 1320, 1200, 1815, 2415, 3855};
const char* const kHeaders[] = {"TeSys Register", "HEX", "UINT", "BIN", "TeSys Zone", "Description"};
const char* const kArrays[] = {"grid", "gridHex", "gridUint", "gridBin", "gridZone", "gridDesc"};
constexpr int kHeaderTop = 120;
constexpr int kRowTop = 405;
constexpr int kRowHeight = 285;

const char* arrayOf(Column c)
{
    return c == Column::Hex ? "gridHex" : (c == Column::Unsigned ? "gridUint" : "gridBin");
}

} // namespace

UltimaRegisters::UltimaRegisters(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UltimaRegisters1"));
    // The columns keep their design widths where the widest text of the column fits, and grow
    // where it does not (the binary column in most fonts); the columns to the right move along.
    int left[6];
    int width[6];
    {
        QLineEdit probe;
        probe.resize(1, forms::twipsToPixels(kRowHeight));
        // One sample per column stands for its longest text. A longer zone or description text
        // added later needs a new sample here, or it may be cut off.
        const QString widest[6] = {ultima::addressText(655359), ultima::hexText(0xFFFF), QStringLiteral("65535"),
                                   ultima::binText(0), ultima::zoneOf(20000), ultima::descriptionOf(450)};
        int x = forms::twipsToPixels(kColumnLeft[0]);
        for (int c = 0; c < 6; ++c) {
            left[c] = x;
            width[c] = std::max(forms::twipsToPixels(kColumnWidth[c]), forms::lineEditWidthFor(&probe, widest[c]));
            x += width[c];
        }
    }
    for (int c = 0; c < 6; ++c) {
        auto* header = forms::makeControl<QLabel>(this, forms::controlName(QStringLiteral("col"), c), 0, kHeaderTop, 0,
                                                  255);
        header->setGeometry(left[c], header->y(), width[c], header->height());
        header->setText(QLatin1String(kHeaders[c]));
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < 6; ++c) {
            auto* edit = forms::makeControl<QLineEdit>(this, forms::controlName(QLatin1String(kArrays[c]), r), 0,
                                                       kRowTop + kRowHeight * r, 0, kRowHeight);
            edit->setGeometry(left[c], edit->y(), width[c], edit->height());
            const bool editable = c >= 1 && c <= 3;
            edit->setEnabled(editable);
            if (editable) {
                edit->installEventFilter(this);
                const Column column = c == 1 ? Column::Hex : (c == 2 ? Column::Unsigned : Column::Binary);
                connect(edit, &QLineEdit::editingFinished, this, [this, column, r] { checkCell(column, r); });
                // textChanged also fires for setText, hence the test. When several columns of a
                // row are edited, the last one counts.
                connect(edit, &QLineEdit::textChanged, this, [this, column, r] {
                    if (!m_showing)
                        m_typed[static_cast<size_t>(r)] = column;
                });
            }
        }
        // Without the guard these initial texts would mark every row as edited.
        m_showing = true;
        cell("grid", r)->setText(QStringLiteral("0"));
        cell("gridHex", r)->setText(QStringLiteral("0x0000"));
        cell("gridUint", r)->setText(QStringLiteral("0"));
        cell("gridBin", r)->setText(QStringLiteral("0000 0000 0000 0000"));
        m_showing = false;
        cell("gridZone", r)->setText(QStringLiteral("-"));
        cell("gridDesc", r)->setText(QStringLiteral("-"));
    }
    // Tab order row by row: hex, unsigned, binary.
    QWidget* previous = nullptr;
    // setTabOrder links two widgets at a time, so previous carries the binary cell of one row over
    // to the hex cell of the next.
    for (int r = 0; r < kRows; ++r) {
        for (const char* a : {"gridHex", "gridUint", "gridBin"}) {
            if (previous)
                setTabOrder(previous, cell(a, r));
            previous = cell(a, r);
        }
    }
    resize(left[5] + width[5] + forms::twipsToPixels(120), forms::twipsToPixels(kRowTop + kRowHeight * kRows + 120));
}

QLineEdit* UltimaRegisters::cell(const char* array, int row) const
{
    return forms::findControl<QLineEdit>(const_cast<UltimaRegisters*>(this), QLatin1String(array), row);
}

// The edit mark is cleared with the new value, so the row counts as settled. On return m_showing
// is false whatever it was before, so a caller must not rely on its own guard after this call.
void UltimaRegisters::showRow(int row, int32_t value)
{
    m_showing = true;
    m_values[static_cast<size_t>(row)] = value;
    m_typed[static_cast<size_t>(row)].reset();
    cell("gridHex", row)->setText(ultima::hexText(value));
    cell("gridUint", row)->setText(QString::number(value));
    cell("gridBin", row)->setText(ultima::binText(value));
    m_showing = false;
}

// A page covers ten addresses: page 45, row 3 is address 453. Rows past dataLen or past the end of
// the table keep what they showed.
void UltimaRegisters::UltimaDataToView(int32_t page, std::span<const int32_t> tableData, int startOffset, int dataLen)
{
    for (int i = 0; i < dataLen && i < kRows; ++i) {
        const size_t index = static_cast<size_t>(startOffset + i);
        if (index >= tableData.size())
            break;
        showAddress(i, page * 10 + i);
        showRow(i, tableData[index]);
        m_read[static_cast<size_t>(i)] = tableData[index];
    }
}

// Blanks the value cells but still shows the addresses. Dropping m_read is what lets checkCell
// leave an emptied cell of such a row blank.
void UltimaRegisters::showNotRead(int32_t page, int dataLen)
{
    m_showing = true;
    for (int i = 0; i < dataLen && i < kRows; ++i) {
        showAddress(i, page * 10 + i);
        m_typed[static_cast<size_t>(i)].reset();
        m_read[static_cast<size_t>(i)].reset();
        for (const char* column : {"gridHex", "gridUint", "gridBin"})
            cell(column, i)->clear();
    }
    m_showing = false;
}

void UltimaRegisters::showAddress(int row, int address)
{
    cell("grid", row)->setText(ultima::addressText(address));
    // A negative address changes only the address text; zone and description stay as they were.
    if (address >= 0) {
        cell("gridZone", row)->setText(ultima::zoneOf(address));
        cell("gridDesc", row)->setText(ultima::descriptionOf(address));
    }
}

bool UltimaRegisters::ViewToUltlimaData(std::span<int32_t> tableData, int startOffset, int dataLen)
{
    // All edits are checked before the first value is copied, so a refused entry leaves the table
    // untouched. The check is needed because a cell that still has the focus may not have sent
    // editingFinished yet.
    for (int i = 0; i < dataLen && i < kRows; ++i) {
        if (const auto typed = m_typed[static_cast<size_t>(i)]; typed && !checkCell(*typed, i))
            return false;
    }
    for (int i = 0; i < dataLen && i < kRows; ++i) {
        const size_t index = static_cast<size_t>(startOffset + i);
        if (index >= tableData.size())
            break;
        tableData[index] = m_values[static_cast<size_t>(i)];
    }
    return true;
}

bool UltimaRegisters::checkCell(Column column, int row)
{
    // The message box below takes the focus from the cell, which can fire editingFinished again.
    // The nested call returns at once, so the same entry is not refused twice.
    if (m_checking || row < 0 || row >= kRows)
        return true;
    m_checking = true;
    QLineEdit* edit = cell(arrayOf(column), row);
    const RegisterEntry entry = ultima::readEntry(column, edit->text());
    bool taken = true;
    if (entry.ok()) {
        // Rewrites the whole row from one entry: 255 typed as unsigned also appears in the hex and
        // binary cells.
        showRow(row, static_cast<int32_t>(entry.value()));
    } else if (entry.empty()) {
        // An emptied cell is no entry: the row shows what the last read showed in it again, not a
        // number typed since; a row of a page not read stays blank.
        if (const auto read = m_read[static_cast<size_t>(row)]) {
            showRow(row, *read);
        } else {
            m_showing = true;
            edit->clear();
            m_typed[static_cast<size_t>(row)].reset();
            m_showing = false;
        }
    } else {
        taken = false;
        if (entry.outcome() == RegisterEntry::Outcome::OutOfRange) {
            const QString what = QStringLiteral("%1 %2").arg(QLatin1String(kHeaders[0]), cell("grid", row)->text());
            forms::MsgBox::show(this, entry.refusal(what, m_languageId), QString(), forms::MsgBox::Icon::Information);
        } else {
            forms::MsgBox::show(this, QStringLiteral("Invalid Entry\r\rOriginal value will be recovered !"), QString(),
                                forms::MsgBox::Icon::Information);
        }
        // Refused: the row keeps its value.
        showRow(row, m_values[static_cast<size_t>(row)]);
    }
    m_checking = false;
    return taken;
}

// Watches only the editable cells, where the constructor installed it. The event is passed on, so
// the cell still handles its own focus.
bool UltimaRegisters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        emit gotFocus();
    return QWidget::eventFilter(watched, event);
}

} // namespace tvk::term
