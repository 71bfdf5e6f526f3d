#pragma once
// The print dialog of the native views: the printer, the pages and the copies; a print to a file
// is offered in the folder the program's file dialogs open in.
class QPrinter;
class QWidget;

namespace tvk::native {

// Shows the print dialog for the printer; true when the user chose to print.
bool choosePrinter(QPrinter& printer, QWidget* parent);

} // namespace tvk::native
