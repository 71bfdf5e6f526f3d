#include "native/support/PrintDialog.h"

#include <QBuffer>
#include <QLineEdit>
#include <QToolButton>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include "platform/files/WholeFile.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"

namespace tvk::native {

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    // The dialog would offer its file beside the current folder (or in the home folder); it
    // proposes the document's name in the folder the file dialogs save to instead.
    forms::keepDialogsToThemselves();
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (file && printer.outputFileName().isEmpty())
        file->setText(forms::printFileProposal(printer.docName()));
    // The file field shows its whole path: it grows for it (the dialog with it) as far as 700
    // pixels, less on a screen that leaves the dialog's other parts no room beside it, and its
    // tooltip always holds the whole path.
    if (file) {
        const auto fit = [file] {
            const int screenWidth = file->screen() ? file->screen()->availableGeometry().width() : 1280;
            const int cap = std::max(300, std::min(700, screenWidth - 300));
            file->setMinimumWidth(std::min(forms::lineEditWidthFor(file, file->text()), cap));
            file->setToolTip(file->text());
        };
        fit();
        QObject::connect(file, &QLineEdit::textChanged, &dialog, fit);
    }
    // The output file is chosen in a file dialog of the program's own, not in the one the print
    // dialog would build (which keeps its places in Qt's settings and cuts its columns).
    if (auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser")); browse && file) {
        QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, file] {
            const QString title = lang::pick(LanguageHelper::current(), QStringLiteral("Druck in PDF-Datei speichern"),
                                             QStringLiteral("Save Print as PDF File"));
            const QString chosen = forms::getSaveFileName(&dialog, title, file->text(), QStringLiteral("PDF (*.pdf)"));
            if (!chosen.isEmpty())
                file->setText(chosen);
        });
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
