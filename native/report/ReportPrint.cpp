/*
 * Turns a mapping report into a ruled table and draws it page by page. printTable makes the rows,
 * with the header at index 0; printReport measures them, lets paginate distribute the row indexes
 * over pages, and draws each page. The three rely on index 0 being the header, which paginate puts
 * at the start of every page. blockStart marks where a page may be broken to keep a device
 * together.
 */
#include "native/report/ReportPrint.h"

#include <algorithm>
#include <numeric>
#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include "native/report/ReportModule.h"

namespace tvk::native {

std::vector<PrintRow> printTable(const MappingReport& report, int language)
{
    std::vector<PrintRow> rows;
    PrintRow header;
    const int ids[6] = {kTxtPos, kTxtType, kTxtIAddress, kTxtBitsize, kTxtOAddress, kTxtBitsize};
    for (int i = 0; i < 6; ++i)
        header.cells[i].text = reportText(ids[i], language);
    rows.push_back(header);
    for (const ReportRow& r : report.rows) {
        PrintRow p;
        switch (r.kind) {
        case ReportRow::Device:
            p.cells[0] = {r.pos, true, 0};
            p.cells[1] = {r.type, false, 0};
            p.lineAbove = p.blockStart = true;
            break;
        case ReportRow::Channel:
            p.cells[1] = {r.type, false, 1};
            break;
        case ReportRow::Variable:
            p.cells[1] = {r.type, false, 2};
            for (int i = 0; i < 4; ++i)
                p.cells[2 + i] = {r.cells[i], i % 2 == 0, 0};
            break;
        // The label comes from the text table, not from the row. Cells 1 and 3 are the two bit
        // sizes and go to columns 3 and 5, below the sizes of the variables.
        case ReportRow::Total:
            p.cells[1] = {reportText(kTxtTotal, language), false, 0};
            p.cells[3] = {r.cells[1], false, 0};
            p.cells[5] = {r.cells[3], false, 0};
            p.lineAbove = p.blockStart = true;
            break;
        }
        rows.push_back(p);
    }
    return rows;
}

// Needs one height per row. With all heights 10, page height 50 and no padding, blocks of 3 and 2
// rows give {0,1,2,3} and {0,4,5}: after row 3 y is 40, and the second block needs 20.
std::vector<std::vector<int>> paginate(const std::vector<PrintRow>& rows, const std::vector<int>& heights,
                                       int pageHeight, int topPadding)
{
    std::vector<std::vector<int>> pages;
    if (rows.empty())
        return pages;
    const int headerHeight = heights[0];
    const int n = static_cast<int>(rows.size());
    int i = 1;
    // The first page starts with the header itself.
    std::vector<int> page{0};
    int y = topPadding + headerHeight;
    // Height from this row up to the next block start, or to the end of the table.
    auto blockHeight = [&](int from) {
        int h = heights[static_cast<size_t>(from)];
        for (int k = from + 1; k < n && !rows[static_cast<size_t>(k)].blockStart; ++k)
            h += heights[static_cast<size_t>(k)];
        return h;
    };
    while (i < n) {
        const bool firstOnPage = page.size() == 1;   // only the header so far
        // At a block start the whole block has to fit; inside a block, or right below the header,
        // the single row counts.
        const int need = rows[static_cast<size_t>(i)].blockStart && !firstOnPage ? blockHeight(i)
                                                                                  : heights[static_cast<size_t>(i)];
        // A block taller than the room below the header could not stay whole on any page, so it is
        // not moved; its later rows break one by one.
        const bool tooTall = need > pageHeight - headerHeight;
        if (y + need > pageHeight && !firstOnPage && !tooTall) {
            pages.push_back(page);
            page = {0};
            y = topPadding + headerHeight;
            // Looks at the same row again on the new page. There it is first and is placed
            // whatever its height, so the loop always advances.
            continue;
        }
        page.push_back(i);
        y += heights[static_cast<size_t>(i)];
        ++i;
    }
    pages.push_back(page);
    // The header is part of each page's rows at index 0; callers draw it first.
    return pages;
}

bool printReport(const std::vector<PrintRow>& rows, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int dpiX = device.logicalDpiX();
    QFont normal;
    normal.setStyleHint(QFont::SansSerif);
    // 12 points in device pixels, 100 at 600 dpi. A pixel size makes the QFontMetrics below, which
    // know nothing of the device, measure in the units the painter draws in.
    normal.setPixelSize(12 * dpiX / 72);
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    // One millimetre, as an inch has 254 tenths: 23 pixels at 600 dpi.
    const int padX = dpiX * 10 / 254;
    const int padY = 2;

    // Measure.
    std::vector<int> widths(6, 0);
    std::vector<int> heights(rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const QFontMetrics fm(r == 0 ? bold : normal);
        for (int c = 0; c < 6; ++c) {
            const PrintCell& cell = rows[r].cells[c];
            const QRect rect = fm.boundingRect(cell.text);
            // One indent level is as wide as the font is high; the drawing below must use the same
            // step, or indented text would leave its column.
            const int right = cell.indent * fm.height() + rect.width();
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], right + 2 * padX + 1);
            heights[r] = std::max(heights[r], fm.height() + 2 * padY + 1);
        }
    }
    const int tableWidth = 1 + std::accumulate(widths.begin(), widths.end(), 0);
    const int pageHeight = device.height();
    // The padding passed here must equal the y at which drawing starts on each page, otherwise the
    // page breaks would not match the drawn rows.
    const auto pages = paginate(rows, heights, pageHeight, padY + 1);
    for (size_t p = 0; p < pages.size(); ++p) {
        // The first page exists once the painter has begun, so a new one is requested from the
        // second on.
        if (p > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        int y = padY + 1;
        const int top = 1;
        painter.drawLine(1, top, tableWidth, top);
        for (int r : pages[p]) {
            const PrintRow& row = rows[static_cast<size_t>(r)];
            painter.setFont(r == 0 ? bold : normal);
            const QFontMetrics fm(painter.font());
            if (row.lineAbove)
                painter.drawLine(1, y, tableWidth, y);
            int x = 1;
            for (int c = 0; c < 6; ++c) {
                const PrintCell& cell = row.cells[c];
                const int w = widths[static_cast<size_t>(c)];
                int tx = x + padX + 1 + cell.indent * fm.height();
                if (cell.right)
                    tx = x + w - 2 * padX - 1 - fm.horizontalAdvance(cell.text) + padX + 1;
                // drawText takes the baseline, hence the ascent.
                painter.drawText(tx, y + padY + fm.ascent(), cell.text);
                x += w;
            }
            y += heights[static_cast<size_t>(r)];
            if (r == 0)
                painter.drawLine(1, y, tableWidth, y);
        }
        painter.drawLine(1, y, tableWidth, y);
        // The vertical lines come last, because y is the bottom of the table only after the page's
        // rows are drawn.
        int x = 1;
        painter.drawLine(x, 1, x, y);
        for (int w : widths) {
            x += w;
            painter.drawLine(x, 1, x, y);
        }
    }
    return painter.end();
}

} // namespace tvk::native
