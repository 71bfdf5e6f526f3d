#include "native/support/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/forms/FileDialogs.h"

namespace tvk::native {

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    // The dialog offers a file beside the current folder; for the time it is open that is the
    // folder the file dialogs open in.
    const forms::ScopedDialogFolder folder;
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    forms::rememberChosenFile(printer.outputFileName());
    return true;
}

} // namespace tvk::native
