#include "native/support/PrintDialog.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/files/WholeFile.h"
#include "platform/forms/FileDialogs.h"

namespace tvk::native {

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    // The dialog would offer its file beside the current folder (or in the home folder); it
    // proposes the document's name in the folder the file dialogs save to instead.
    forms::keepDialogsToThemselves();
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (printer.outputFileName().isEmpty()) {
        if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(forms::printFileProposal(printer.docName()));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    forms::rememberChosenFile(printer.outputFileName());
    return true;
}

bool printPages(QPrinter& printer, const PagePainter& paint, QString* error)
{
    if (error)
        error->clear();
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (target.isEmpty())
        return paint(printer);
    // The printer's own file output writes straight into the file and does not tell when a write
    // fails; the same pages are painted into a PDF in memory with the printer's page, resolution
    // and names, and written whole.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setResolution(printer.resolution());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        if (!paint(pdf))
            return false;
    }
    return files::writeWholeFile(target, bytes, error);
}

} // namespace tvk::native
