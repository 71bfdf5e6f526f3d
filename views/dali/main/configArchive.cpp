// The archive page of the DALI main view: upload, download, save and load of the two grids.
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Twips.h"
#include "viewkit/ScrolledWindow.h"
#include "views/dali/main/configMain.h"
#include "views/dali/protocol/DaliStrings.h"

namespace tvk::dali {

namespace {

// The writing library's version in the archive.
QString archiveVersion(const DaliVariant& v)
{
    return v.firmwareAddressing ? QStringLiteral("1.2.40") : QStringLiteral("2.0.0");
}

// The error number of a file that cannot be written.
constexpr int kErrorFileAccess = 75;

} // namespace

ArchiveGrids configMain::gridsFromView() const
{
    ArchiveGrids g;
    for (int a = 0; a < 64; ++a)
        for (int n = 0; n < 16; ++n) {
            const QTableWidgetItem* s = gridScenes->item(a, n);
            const QTableWidgetItem* gr = gridGroups->item(a, n);
            g.scenes[a][n] = s ? s->text() : QString();
            g.groups[a][n] = gr ? gr->text() : QString();
        }
    return g;
}

void configMain::gridsToView(const ArchiveGrids& g)
{
    for (int a = 0; a < 64; ++a)
        for (int n = 0; n < 16; ++n) {
            gridScenes->setItem(a, n, new QTableWidgetItem(g.scenes[a][n]));
            gridGroups->setItem(a, n, new QTableWidgetItem(g.groups[a][n]));
        }
}

void configMain::lockArchive(bool locked)
{
    tabMain->setEnabled(!locked);
    tabArchiv->setEnabled(!locked);
    cmdArchivOptions->setEnabled(!locked);
    chkArchivOpticalSelectionFeedback->setEnabled(!locked);
    chkArchivOpticalSelectionFeedback->setVisible(!locked);
    prgArchiv->setVisible(locked);
    prgArchiv->setValue(0);
}

void configMain::archiveUpload()
{
    if (m_busy || refuseInDsiMode())
        return;
    lockArchive(true);
    prgArchiv->setRange(0, kUploadSteps);
    m_busy = true;
    ArchiveGrids g = gridsFromView();
    const int16_t result = uploadArchive(m_link, g, [this](int done) {
        prgArchiv->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    m_busy = false;
    // An upload that the station stopped shows nothing of it: the grids stay as they were, so that
    // no row stands for the line's state that was never read whole.
    if (result == kOk)
        gridsToView(g);
    lockArchive(false);
    if (result != kOk)
        forms::MsgBox::show(this, stationSilentText(result), daliText(5113), forms::MsgBox::Icon::Critical);
}

void configMain::archiveDownload()
{
    if (m_busy || refuseInDsiMode())
        return;
    const ArchiveGrids grids = gridsFromView();
    // A cell the line cannot take (a number beyond a byte, a text that is no number) ends the
    // command before anything is sent.
    if (const std::optional<ArchiveCellFault> fault = archiveCellFault(grids, ArchiveUse::Download)) {
        refuseCell(*fault, 5131);
        return;
    }
    lockArchive(true);
    prgArchiv->setRange(0, kDownloadSteps);
    m_busy = true;
    int16_t stoppedBy = kOk;
    bool afterSend = false;
    downloadArchive(m_link, grids, [this](int step) {
        prgArchiv->setValue(step);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }, nullptr, &stoppedBy, &afterSend);
    m_busy = false;
    lockArchive(false);
    if (stoppedBy != kOk)
        forms::MsgBox::show(this, afterSend ? stationSilentAfterSendText(stoppedBy) : stationSilentText(stoppedBy),
                            daliText(5113), forms::MsgBox::Icon::Critical);
}

bool configMain::archiveSave(const QString& path)
{
    const ArchiveGrids grids = gridsFromView();
    // A cell the file cannot take (a number beyond its range, a text that is no number) ends the
    // command; no file is written.
    if (const std::optional<ArchiveCellFault> fault = archiveCellFault(grids, ArchiveUse::Save)) {
        refuseCell(*fault, 5133);
        return false;
    }
    lockArchive(true);
    QString error;
    const bool ok = saveArchive(path, grids, archiveVersion(m_variant), &error);
    lockArchive(false);
    if (!ok)
        archiveError(QStringLiteral("mnuArchivOptionsSave_Click"), error, kErrorFileAccess);
    return ok;
}

void configMain::refuseCell(const ArchiveCellFault& fault, int commandCaption)
{
    // A cell typed wrong is no failure of the program: an ordinary box under the command's name says
    // which cell, what it holds and what it takes.
    forms::MsgBox::show(this, fault.text(!english()), daliText(commandCaption), forms::MsgBox::Icon::Exclamation);
}

void configMain::archiveError(const QString& procedure, const QString& description, int number)
{
    forms::MsgBox::show(this, errorBoxText(procedure, description, m_variant.library, number), daliText(5113),
                        forms::MsgBox::Icon::Critical);
}

bool configMain::archiveLoad(const QString& path)
{
    lockArchive(true);
    ArchiveGrids g = gridsFromView();
    QString error;
    const bool ok = loadArchive(path, g, &error);
    if (ok)
        gridsToView(g);
    lockArchive(false);
    // The box names the file, as every reader's message does: the reason alone does not say which
    // of several archives failed.
    if (!ok)
        forms::MsgBox::show(this,
                            QStringLiteral("Your XML Document failed to load due to the following error.\n") + error
                                + QStringLiteral("\nDocument URL: ") + QDir::toNativeSeparators(path),
                            daliText(5113), forms::MsgBox::Icon::Critical);
    return ok;
}

void configMain::cmdArchivOptions_Click()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuArchivOptions"));
    QAction* load = menu.addAction(daliText(5132));
    load->setObjectName(QStringLiteral("mnuArchivOptionsLoad"));
    QAction* save = menu.addAction(daliText(5133));
    save->setObjectName(QStringLiteral("mnuArchivOptionsSave"));
    menu.addSeparator();
    QAction* download = menu.addAction(daliText(5131));
    download->setObjectName(QStringLiteral("mnuArchivOptionsDownload"));
    QAction* upload = menu.addAction(daliText(5130));
    upload->setObjectName(QStringLiteral("mnuArchivOptionsUpload"));
    // Under the options button: its place in the contents, moved as far as they are scrolled and
    // as far as the button rose in a short window.
    const ScrolledWindow* sw = scrolledWindow();
    const QPoint at = mapToGlobal(QPoint(forms::twipsToPixels(qRound(sw->GetXOffset()) + 400),
                                         forms::twipsToPixels(qRound(sw->GetYOffset()) + 8560) - sw->roomGiving().given()));
    QAction* chosen = menu.exec(at);
    const QString filter = QStringLiteral("XML File (*.xml)");
    // The dialogs open where the program's file dialogs open, never in the current folder by chance.
    if (chosen == load) {
        const QString path = forms::getOpenFileName(this, daliText(5132), filter);
        if (!path.isEmpty())
            archiveLoad(path);
    } else if (chosen == save) {
        QFileDialog dialog(this, daliText(5133), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        forms::openInDialogFolder(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString path = dialog.selectedFiles().first();
        forms::rememberChosenFile(path);
        archiveSave(path);
    } else if (chosen == download) {
        archiveDownload();
    } else if (chosen == upload) {
        archiveUpload();
    }
}

} // namespace tvk::dali
