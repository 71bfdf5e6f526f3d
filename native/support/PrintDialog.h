#pragma once
// The print dialog of the native views: the printer, the pages and the copies; a print to a file
// proposes the document's name as a PDF in the folder the program's file dialogs save to.
#include <functional>
#include <QString>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace tvk::native {

// Shows the print dialog for the printer; true when the user chose to print.
bool choosePrinter(QPrinter& printer, QWidget* parent);

// Paints all pages onto the device and ends its painter; false when painting failed.
using PagePainter = std::function<bool(QPagedPaintDevice& device)>;

// Prints through paint. A printer that prints into a file (PDF) gets its pages painted into memory
// first, and the file is replaced whole once every page was painted: a print that fails leaves an
// old file of that name as it was. False when painting failed (error empty) or the file could not
// be written (error: the system's text).
bool printPages(QPrinter& printer, const PagePainter& paint, QString* error);

} // namespace tvk::native
