// The network-variable list of the LON view with its editors, and the project: new, open, save,
// the XIF file, help and about.
#include "ext/lon/view/QT6251.h"

#include <algorithm>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ext/lon/model/NvImage.h"
#include "ext/lon/model/ProjectFile.h"
#include "ext/lon/model/XifWriter.h"
#include "ext/lon/view/AboutBox.h"
#include "ext/lon/view/ToolIcons.h"
#include "interfaces/DevErr.h"
#include "interfaces/HResult.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/ReportLine.h"
#include "platform/forms/TextFit.h"
#include "viewkit/Captions.h"
#include "viewkit/TypedEntries.h"
#include "viewkit/TypedName.h"

namespace tvk::lon {

namespace {

// The captions that name the two name editors in a refusal.
const QString kNvNameField = QStringLiteral("Nv Name");
const QString kProjectNameField = QStringLiteral("PROJECTNAME:");
// Fixed text shown in front of the model byte. onNew blanks its label, so showProjectHeader and
// toggleModelEditor both set it again.
const QString kPrefixText = QStringLiteral("8F F9 C2 46 00 02 04");

} // namespace

// ---- Variables and project -------------------------------------------------------------------

QString QT6251::typeText(const NvRecord& record) const
{
    // snvtIndex is a position in the loaded type list, not the type's own number; the number comes
    // from the entry and goes in the brackets. A record whose index has no entry is shown as "?".
    const SnvtEntry* e = m_snvt.at(record.snvtIndex);
    return e ? QStringLiteral("%1 (%2)").arg(e->name).arg(e->number) : QStringLiteral("?");
}

// Appends at the end, so rows match record positions only when records are added in project order,
// as rebuildList does. The tree owns the item through its constructor.
void QT6251::AddNvItem(const NvRecord& record)
{
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(1, QString::number(record.id));
    item->setText(2, NameToText(record.name));
    item->setText(3, typeText(record));
    item->setText(4, record.isOutput() ? QStringLiteral("out") : QStringLiteral("in"));
}

// Rewrites the columns the variable editor can change; the id in column 1 stays as AddNvItem set
// it. A row without an item or without a record is passed over.
void QT6251::updateRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item || row >= m_project.count)
        return;
    const NvRecord& r = m_project.records[static_cast<size_t>(row)];
    item->setText(2, NameToText(r.name));
    item->setText(3, typeText(r));
    item->setText(4, r.isOutput() ? QStringLiteral("out") : QStringLiteral("in"));
}

// Builds the rows anew from the records in use and makes the last one current. Clearing deletes
// all items, so item pointers taken earlier are dead afterwards; callers end the variable editor
// first, because it is placed over a row and remembers that row's number.
void QT6251::rebuildList()
{
    m_list->clear();
    for (const NvRecord& r : m_project.used())
        AddNvItem(r);
    if (m_project.count > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(m_project.count - 1));
        m_list->scrollToItem(m_list->currentItem());
    }
    updateCount();
}

void QT6251::updateCount()
{
    m_lblCount->setText(QStringLiteral("NV COUNT: %1 OF 62").arg(m_project.count));
}

// Falls back to the last record when no row is selected, which gives -1 for an empty project.
// BeginNvEdit turns -1 away, and onDelete checks the count before asking.
int QT6251::currentRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (item && item->isSelected())
        return m_list->indexOfTopLevelItem(item);
    return m_project.count - 1;
}

// The open edit is ended first, since an insertion shifts the records behind m_editRow. A refused
// name stops the command with nothing inserted.
void QT6251::onAdd()
{
    if (!EndNvEdit())
        return;
    QTreeWidgetItem* selected = m_list->currentItem();
    // -1 stands for "no row selected" and puts the new record at the end. With row 2 selected the
    // new record lands in row 3; with none selected and five records it becomes row 5, the last of
    // six.
    const int after = (selected && selected->isSelected()) ? m_list->indexOfTopLevelItem(selected) : -1;
    // If the insertion is refused, the list stays as it is and the editor below opens on the
    // current row.
    if (m_project.insertNew(after, kDefaultSnvtIndex)) {
        const int row = after < 0 ? m_project.count - 1 : after + 1;
        rebuildList();
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->scrollToItem(m_list->currentItem());
    }
    BeginNvEdit(currentRow());
}

// With no row selected this removes the last record, by way of the fallback in currentRow.
void QT6251::onDelete()
{
    if (!EndNvEdit())
        return;
    if (m_project.count > 0) {
        const int row = currentRow();
        m_project.remove(row);
        rebuildList();
        // The record that followed moves up into the freed row and is selected: deleting row 2 of
        // five leaves row 2 on the former row 3. After deleting the last row there is no current
        // item, so a further Delete takes the new last record and Add appends.
        if (row < m_project.count)
            m_list->setCurrentItem(m_list->topLevelItem(row));
        else
            m_list->setCurrentItem(nullptr);
    }
    updateCount();
    m_list->setFocus();
}

// Lays three editors over the cells of one row; EndNvEdit takes their values back. An earlier
// variable edit must be closed before the call, as onAdd does, because the editor pointers are
// overwritten here. The project editors are closed last in the test, so an invalid row leaves them
// alone and a refused project name keeps this editor from opening.
void QT6251::BeginNvEdit(int row)
{
    if (row < 0 || row >= m_project.count || !closeProjectEditors())
        return;
    const NvRecord& r = m_project.records[static_cast<size_t>(row)];
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    auto place = [&](QWidget* w, int column) {
        // The rectangle is in viewport coordinates, which is why the editors are children of the
        // viewport and not of the tree itself.
        const QRect cell = m_list->visualItemRect(item);
        // The direction list is wider than its column so that "out" stays readable.
        w->setGeometry(m_list->header()->sectionViewportPosition(column), cell.top(),
                       std::max(m_list->columnWidth(column), 60), 20);
        w->show();
        w->setFocus();
    };
    m_editRow = row;
    m_edName = new QLineEdit(NameToText(r.name), m_list->viewport());
    m_edName->setObjectName(QStringLiteral("edNvName"));
    place(m_edName, 2);
    m_cboType = new QComboBox(m_list->viewport());
    m_cboType->setObjectName(QStringLiteral("cboNvType"));
    // The entries must stay in list order: EndNvEdit stores the chosen position directly as
    // snvtIndex, so sorting this box would assign wrong types.
    for (const SnvtEntry& e : m_snvt.entries())
        m_cboType->addItem(QStringLiteral("%1 (%2)").arg(e.name).arg(e.number));
    if (m_snvt.at(r.snvtIndex))
        m_cboType->setCurrentIndex(static_cast<int>(r.snvtIndex));
    else
        m_cboType->setCurrentIndex(-1);   // an unknown type stays as it is unless one is chosen
    place(m_cboType, 3);
    m_cboDir = new QComboBox(m_list->viewport());
    m_cboDir->setObjectName(QStringLiteral("cboNvDir"));
    m_cboDir->addItems({QStringLiteral("in"), QStringLiteral("out")});
    m_cboDir->setCurrentIndex(r.isOutput() ? 1 : 0);
    place(m_cboDir, 4);
}

// Focus and selection are set after the message, so the user can type over the refused text at
// once.
bool QT6251::refuseName(QLineEdit* editor, const QString& field)
{
    const TypedName name = TypedName::read(editor->text(), kNameLength);
    if (name.ok())
        return false;
    LogMessage(name.refusal(field, lang::English), 0x0010);
    editor->setFocus();
    editor->selectAll();
    return true;
}

bool QT6251::EndNvEdit()
{
    if (m_editRow < 0 || !m_edName)
        return true;
    // If the row no longer has a record, the typed values are dropped and the editor just closes.
    // The name is checked before any field is written, so a refusal leaves the record untouched.
    if (m_editRow < m_project.count) {
        // The name is taken whole or not at all: a refused one stays in its editor as typed.
        if (refuseName(m_edName, kNvNameField))
            return false;
        NvRecord& r = m_project.records[static_cast<size_t>(m_editRow)];
        r.name = TextToName(m_edName->text());
        // Position -1 means no type was chosen for an unknown one. Cast to uint32_t it would
        // become 4294967295, so the stored index is kept instead.
        if (m_cboType->currentIndex() >= 0)
            r.snvtIndex = static_cast<uint32_t>(m_cboType->currentIndex());
        r.direction = m_cboDir->currentIndex() == 1 ? 1 : 0;
        updateRow(m_editRow);
    }
    dropNvEdit();
    return true;
}

// The widgets are hidden at once but deleted only when control returns to the event loop, so a
// signal handler of theirs that is still running does not lose its sender. The cleared pointers
// and row -1 tell EndNvEdit that nothing is open.
void QT6251::dropNvEdit()
{
    if (!m_edName)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{m_edName, m_cboType, m_cboDir}) {
        w->hide();
        w->deleteLater();
    }
    m_edName = nullptr;
    m_cboType = nullptr;
    m_cboDir = nullptr;
    m_editRow = -1;
}

// Makes plain labels clickable. They are recognised by object name, so renaming one in the form
// cuts it off from its editor. Any mouse button counts, and the press is consumed.
bool QT6251::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const QString name = watched->objectName();
        if (name == QLatin1String("lblProjectName") || name == QLatin1String("lblProjectNameCaption")) {
            toggleNameEditor();
            return true;
        }
        if (name == QLatin1String("lblModel") || name == QLatin1String("lblProgIdCaption")
            || name == QLatin1String("lblProgIdPrefix")) {
            toggleModelEditor();
            return true;
        }
    }
    return ViewBase::eventFilter(watched, event);
}

void QT6251::toggleNameEditor()
{
    if (!EndNvEdit())
        return;
    // A second click closes the editor and takes the name; a name that is refused leaves it open.
    if (m_edProjectName) {
        closeProjectEditors();
        return;
    }
    // The name editor is not open here, so this can only close the model list; the two are never
    // open together.
    if (!closeProjectEditors())
        return;
    m_edProjectName = new QLineEdit(m_project.nameText(), m_lblProjectName->parentWidget());
    m_edProjectName->setObjectName(QStringLiteral("edProjectName"));
    m_edProjectName->setGeometry(m_lblProjectName->geometry().adjusted(0, -2, 0, 2));
    m_edProjectName->show();
    m_edProjectName->setFocus();
}

void QT6251::toggleModelEditor()
{
    if (!EndNvEdit())
        return;
    if (m_cboModel) {
        closeProjectEditors();
        return;
    }
    if (!closeProjectEditors())
        return;
    m_lblPrefix->setText(kPrefixText);
    m_cboModel = new QComboBox(m_lblModel->parentWidget());
    m_cboModel->setObjectName(QStringLiteral("cboModel"));
    // One entry per byte value in ascending order, so position and model value are the same:
    // position 31 reads "1F". closeProjectEditors relies on this when it casts the position to a
    // byte.
    for (int i = 0; i < 256; ++i)
        m_cboModel->addItem(hex2(i));
    m_cboModel->setCurrentIndex(m_project.model());
    m_cboModel->setGeometry(m_lblModel->x(), m_lblModel->y() - 2, 50, 22);
    m_cboModel->show();
    m_cboModel->setFocus();
}

// The name is dealt with first, so a refusal returns before the model is touched.
bool QT6251::closeProjectEditors()
{
    if (m_edProjectName) {
        if (refuseName(m_edProjectName, kProjectNameField))
            return false;
        m_project.name = TextToName(m_edProjectName->text());
        m_lblProjectName->setText(m_project.nameText());
        m_edProjectName->hide();
        m_edProjectName->deleteLater();
        m_edProjectName = nullptr;
    }
    if (m_cboModel) {
        m_project.setModel(static_cast<uint8_t>(m_cboModel->currentIndex()));
        m_lblModel->setText(hex2(m_project.model()));
        m_cboModel->hide();
        m_cboModel->deleteLater();
        m_cboModel = nullptr;
    }
    return true;
}

void QT6251::showProjectHeader()
{
    m_lblProjectName->setText(m_project.nameText());
    m_lblPrefix->setText(kPrefixText);
    m_lblModel->setText(hex2(m_project.model()));
}

// Open editors are closed before the reset, so a refused name also stops New and the project is
// kept. The header labels are left blank until a project is opened or an editor fills them.
void QT6251::onNew()
{
    if (!EndNvEdit() || !closeProjectEditors())
        return;
    m_list->clear();
    m_project = LonProject{};
    m_lblProjectName->clear();
    m_lblPrefix->clear();
    m_lblModel->clear();
    updateCount();
}

QString QT6251::chooseFile(bool save, const QString& filter)
{
    if (m_chooseFile)
        return m_chooseFile(save, filter);
    // The filter text alone decides which title the dialog gets, so a changed XIF filter must
    // still contain "*.xif".
    const bool xif = filter.contains(QLatin1String("*.xif"));
    const int32_t language = LanguageHelper::current();
    const QString title = xif ? lang::pick(language, QStringLiteral("XIF-Datei speichern"), QStringLiteral("Save XIF File"))
        : save                ? lang::pick(language, QStringLiteral("LON-Konfiguration speichern"), QStringLiteral("Save LON Configuration"))
                              : lang::pick(language, QStringLiteral("LON-Konfiguration öffnen"), QStringLiteral("Open LON Configuration"));
    return save ? forms::getSaveFileName(this, title, QString(), filter) : forms::getOpenFileName(this, title, filter);
}

void QT6251::onOpen()
{
    // The editors must be gone before loading, as m_editRow would otherwise point into the records
    // of the new project.
    if (!EndNvEdit() || !closeProjectEditors())
        return;
    const QString path = chooseFile(false, QStringLiteral("Halvren Lon Config ( *.hlc ) (*.hlc)"));
    if (path.isEmpty()) {
        LogMessage(errorText(kErrNoFile));
        return;
    }
    const OpenResult r = openProjectFile(path, m_project);
    if (r == OpenResult::Ok) {
        rebuildList();
        showProjectHeader();
    } else if (r != OpenResult::BadCount) {
        LogMessage(openResultText(r), 0, r == OpenResult::Unreadable);
    }
}

void QT6251::onSave()
{
    // Closing the editors first brings what is still being typed into the saved file, and lets a
    // name just entered pass the check below.
    if (!EndNvEdit() || !closeProjectEditors())
        return;
    if (m_project.nameText().isEmpty()) {
        LogMessage(errorText(kErrNoName));
        return;
    }
    const QString chosen = chooseFile(true, QStringLiteral("Halvren Lon Config ( *.hlc ) (*.hlc)"));
    if (chosen.isEmpty()) {
        LogMessage(errorText(kErrNotSaved));
        return;
    }
    const QString path = projectSavePath(chosen);
    QString why;
    if (!saveProjectFile(path, m_project, &why)) {
        LogMessage(notWrittenText(path, why));
        return;
    }
    // The readable export is written only after the project file succeeded. If it fails, that is
    // logged and the project file stays.
    if (!writeTextFile(textExportPath(chosen), textExport(m_project, m_snvt, path, QDateTime::currentDateTime()), &why))
        LogMessage(notWrittenText(textExportPath(chosen), why));
}

void QT6251::onXif()
{
    if (refuseWhileBusy())
        return;
    // Checked before the editors are closed, so without a type list nothing typed is taken over.
    // The flags ask for the message box with the error icon.
    if (m_paths.flags & ViewPaths::SnvtNotFound) {
        LogMessage(errorText(kErrNoSnvtList), 0x0011);
        return;
    }
    if (!EndNvEdit() || !closeProjectEditors())
        return;
    if (m_project.count == 0) {
        LogMessage(errorText(kErrProjectEmpty));
        return;
    }
    const QString chosen = chooseFile(true, QStringLiteral("Halvren QT6251 - XIF File ( *.xif ) (*.xif)"));
    if (chosen.isEmpty()) {
        LogMessage(errorText(kErrCancelled));
        return;
    }
    const QString name = QFileInfo(chosen).fileName();
    QString why;
    if (!writeTextFile(xifSavePath(chosen), xifText(m_project, m_snvt, name, QDateTime::currentDateTime()), &why)) {
        LogMessage(notWrittenText(xifSavePath(chosen), why));
        return;
    }
    LogMessage(QStringLiteral("XIF File: %1 successful generated and saved!").arg(name));
}

void QT6251::onHelp()
{
    if (m_paths.flags & ViewPaths::HelpNotFound) {
        LogMessage(errorText(kErrNoHelp), 0x0010);
        return;
    }
    // The window is not modal: show returns at once and the view stays usable. It deletes itself
    // on closing, together with the browser and layout it owns, and each call opens another one.
    auto* help = new QDialog(this);
    help->setObjectName(QStringLiteral("frmLonHelp"));
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(QStringLiteral("QT6251"));
    auto* browser = new QTextBrowser(help);
    browser->setObjectName(QStringLiteral("txtHelp"));
    browser->setSource(QUrl::fromLocalFile(m_paths.help));
    auto* layout = new QVBoxLayout(help);
    layout->addWidget(browser);
    help->resize(640, 480);
    help->show();
}

void QT6251::onAbout()
{
    AboutBox::run(this);
}

} // namespace tvk::lon
