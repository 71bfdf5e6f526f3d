/*
 * Lists a station's devices beside the counts per order number and lets an order number be
 * corrected in place. RefreshData keeps the document in m_doc, reads it into m_parts and fills
 * both lists. A mouse release or Enter leads to startEdit, which opens the editor on m_editRow;
 * ending the edit goes through the delegate to commitEdit, which applies PartsList::rename and
 * then updates the lists. The row index ties this together: row n of the left list must be record
 * n of m_parts.
 */
#include "native/report/PartsListView.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "interfaces/HResult.h"
#include "native/report/ReportModule.h"
#include "native/support/list/DeviceIcons.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/CellEntryDelegate.h"
#include "viewkit/TypedEntries.h"

namespace tvk::native {

namespace {

// Ends an edit through the view's rules instead of storing the text as typed; a text the rules
// refuse stays in the editor.
class OrderNumberDelegate : public CellEntryDelegate {
public:
    explicit OrderNumberDelegate(CRepPartsListView* view) : CellEntryDelegate(view), m_view(view) {}
    // Does not write to the model itself: commitEdit sets the item's text, and in its normalised
    // form, once the rename has been accepted.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_view->commitEdit(index.row(), edit->text());
    }

private:
    CRepPartsListView* m_view;
};

QTreeWidget* makeList(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting must stay off, since commitEdit uses the row index as the index of the record.
    list->setSortingEnabled(false);
    return list;
}

} // namespace

CRepPartsListView::CRepPartsListView(QWidget* parent) : ViewBase(parent)
{
    reportModule().log().Put("Ctor: CRepPartsListView called\n");
    m_group = new QGroupBox(reportText(kTxtPartsList, 0), this);
    m_group->setObjectName(QStringLiteral("grpPartsList"));
    m_devices = makeList(m_group, QStringLiteral("SpecDevVw_0"));
    // The tree never starts an edit by itself; startEdit is the one way in, which keeps the choice
    // of row and column here.
    m_devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_devices->setItemDelegateForColumn(0, new OrderNumberDelegate(this));
    // Both filters are needed: key presses reach the tree itself, while mouse events go to its
    // viewport.
    m_devices->installEventFilter(this);
    m_devices->viewport()->installEventFilter(this);
    m_counts = makeList(m_group, QStringLiteral("SpecDevVw_1"));
    m_counts->setSelectionMode(QAbstractItemView::NoSelection);
    m_counts->setFocusPolicy(Qt::NoFocus);
    // The item is null when the list loses its current item. m_editRow then keeps its value, so an
    // edit request still has a row to open.
    connect(m_devices, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            m_editRow = m_devices->indexOfTopLevelItem(item);
    });
    resize(560, 360);
    layoutControls();
}

void CRepPartsListView::resizeEvent(QResizeEvent* event)
{
    ViewBase::resizeEvent(event);
    layoutControls();
}

// The 35 is a margin of 14 on each side and a gap of 7 between the lists. At width 560 each list
// is (560 - 35) / 2 = 262 wide; they start at 7 and 276 in the group box, which is 14 and 283 in
// the view.
void CRepPartsListView::layoutControls()
{
    const int W = width();
    const int H = height();
    m_group->setGeometry(7, 7, W - 14, H - 14);
    const int a = (W - 35) / 2;
    // Child coordinates of the group box.
    m_devices->setGeometry(14 - 7, 23 - 7, a, H - 14 - 23);
    m_counts->setGeometry(a + 21 - 7, 23 - 7, a, H - 14 - 23);
}

bool CRepPartsListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_devices->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The filter runs before the tree has seen the release. The zero timer opens the editor
        // after the tree has finished with it.
        QTimer::singleShot(0, this, &CRepPartsListView::startEdit);
    } else if (watched == m_devices && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_devices->isPersistentEditorOpen(m_devices->currentItem())) {
            startEdit();
            // Consumes the key, so the tree does not also act on it.
            return true;
        }
    }
    return ViewBase::eventFilter(watched, event);
}

// A row that no longer exists, for instance after a refresh with fewer devices, gives no item and
// the request is dropped. The editable flag has to be set first, because tree items lack it by
// default and editItem would do nothing.
void CRepPartsListView::startEdit()
{
    QTreeWidgetItem* item = m_devices->topLevelItem(m_editRow);
    if (!item)
        return;
    m_devices->setFocus();
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_devices->editItem(item, 0);
}

// Applies an entered text to the record and the document. Cancelled and Unchanged leave both lists
// as they are; WrongLength tells the user and marks the entry as refused.
PartsList::Rename CRepPartsListView::commitEdit(int row, const QString& text)
{
    QString stored;
    const PartsList::Rename r = m_parts.rename(row, text, m_doc, &stored);
    if (r == PartsList::Rename::WrongLength) {
        // Said with what is expected; the text stays in its editor to be corrected.
        const bool german = m_language == 1;
        const QString said = german
            ? QStringLiteral("Bestellnummer \"%1\": erwartet werden 11 Zeichen (wie QT1854-0000) oder 16 Zeichen "
                             "(wie QT3102-0000-0016). Es wurde nichts geändert.")
            : QStringLiteral("Order number \"%1\": 11 characters (like QT1854-0000) or 16 characters "
                             "(like QT3102-0000-0016) are expected. Nothing was changed.");
        tellUser(german ? 7 : 9, said.arg(text), false);
        noteEntryRefused();
    }
    if (r != PartsList::Rename::Renamed)
        return r;
    // Uses the normalised text for both label and icon. The item is updated in place, so the list
    // keeps its rows and selection.
    if (QTreeWidgetItem* item = m_devices->topLevelItem(row)) {
        item->setText(0, stored);
        item->setData(0, kIconRole, deviceIconOf(stored));
    }
    // A rename can remove one group and create another, so the counts are rebuilt: A, A, B with
    // the second A renamed to B goes from A 2, B 1 to A 1, B 2.
    fillCounts();
    return r;
}

int CRepPartsListView::fail(const QString& message)
{
    forms::MsgBox::show(this, message, reportText(kTxtPartsList, m_language), forms::MsgBox::Icon::Critical);
    raiseReqUnload();
    return E_FAIL;
}

QVariant CRepPartsListView::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    LOG_CReport& log = reportModule().log();
    QString message;
    if (!beginReportRefresh(UserData, m_language, message))
        return fail(message);
    m_group->setTitle(reportText(kTxtPartsList, m_language));
    m_devices->setHeaderLabels({reportText(kTxtType, m_language), reportText(kTxtPos, m_language)});
    m_counts->setHeaderLabels({reportText(kTxtType, m_language), reportText(kTxtItems, m_language)});
    m_devices->setColumnWidth(0, 150);
    m_devices->setColumnWidth(1, 34);
    m_counts->setColumnWidth(0, 150);
    m_counts->setColumnWidth(1, 46);
    for (QTreeWidget* list : {m_devices, m_counts}) {
        list->header()->moveSection(1, 0);
        list->header()->setSectionsClickable(false);
    }
    const CastResult cast = CastDeviceNode(objDeviceNode, log);
    if (cast.status != 0)
        return fail(cast.message);
    // Later renames write into this document, so it is kept as a member beside the records read
    // from it.
    m_doc = cast.document;
    m_parts.read(m_doc);
    m_devices->clear();
    // Items are added in record order, which makes the row index usable as a record index.
    for (const PartRecord& r : m_parts.records()) {
        auto* item = new QTreeWidgetItem(m_devices);
        item->setText(0, r.order);
        item->setData(0, kIconRole, deviceIconOf(r.order));
        item->setText(1, QString::number(r.position));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    fillCounts();
    keepRefreshArguments(objDeviceNode, objDevCom);
    return S_OK;
}

void CRepPartsListView::fillCounts()
{
    m_counts->clear();
    for (const auto& [order, count] : m_parts.counts()) {
        auto* item = new QTreeWidgetItem(m_counts);
        item->setText(0, order);
        item->setData(0, kIconRole, deviceIconOf(order));
        item->setText(1, QString::number(count));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
}

} // namespace tvk::native
