#pragma once
// The printed mapping report: a table of six columns whose header row is repeated on every page
// and whose device blocks are kept together on one page when they fit.
#include <vector>
#include <QString>

#include "native/report/MappingModel.h"

class QPagedPaintDevice;
class QPainter;

namespace tvk::native {

struct PrintCell {
    QString text;
    bool right = false;
    int indent = 0;
};

struct PrintRow {
    PrintCell cells[6];
    bool lineAbove = false;
    bool blockStart = false;
};

// Row 0 is the header; then the devices, channels and variables; the last row the totals.
std::vector<PrintRow> printTable(const MappingReport& report, int language);

// The rows of each page (row indexes into the table, without the repeated header). heights: the
// height of every row; pageHeight: the printable height.
std::vector<std::vector<int>> paginate(const std::vector<PrintRow>& rows, const std::vector<int>& heights,
                                       int pageHeight, int topPadding);

// Prints the table to the device (a printer or a PDF writer); false when painting fails.
bool printReport(const std::vector<PrintRow>& rows, QPagedPaintDevice& device);

} // namespace tvk::native
