/*
 * Builds the editor, the list and the read bar, and gives the derived pages the row operations
 * they fill the list with. The derived page sets the captions, connects the slider, box and
 * buttons, and holds the numbers behind the rows; the list here holds texts. An item's position is
 * the row number that links the two. A click goes out through rowClicked, whereas selectRow leaves
 * loading the editor to its caller.
 */
#include "views/dali/subviews/ValueListPage.h"

#include <QHeaderView>

#include "platform/forms/Twips.h"
#include "views/dali/protocol/DaliStrings.h"
#include "views/dali/subviews/DaliWidgets.h"

namespace tvk::dali {

namespace {
constexpr int kColumnWidths[] = {2750, 1000, 1200};   // twips
}

ValueListPage::ValueListPage(const char* listName, const QStringList& rows, int firstHeaderId, const char* saveName,
                             QWidget* parent)
    : DaliSubView(parent)
{
    fraVariables = make<CaptionFrame>(this, "fraVariables", 0, 0, 5415, 1455);
    lblCaption = make<QLabel>(fraVariables, "lblCaption", 120, 330, 1335, 255);
    txtValue = make<QLineEdit>(fraVariables, "txtValue", 1500, 300, 555, 315);
    txtValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtValue->setText(QStringLiteral("0"));
    // Binding reads the text at once, so the "0" has to be in the box before this line; the box
    // then starts with 0 as its last number taken.
    m_valueBox.emplace(txtValue, 0, 255);
    lblValueUnit = make<QLabel>(fraVariables, "lblValueUnit", 2100, 330, 915, 255);
    lblValueSub = make<QLabel>(fraVariables, "lblValueSub", 3060, 330, 855, 255);
    lblValueSub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblValueSub->setText(QStringLiteral("0"));
    lblValueSubUnit = make<QLabel>(fraVariables, "lblValueSubUnit", 3960, 330, 1335, 255);
    sliValue = make<QSlider>(fraVariables, "sliValue", 120, 660, 5175, 375);
    sliValue->setOrientation(Qt::Horizontal);
    sliValue->setTickPosition(QSlider::TicksBelow);
    sliValue->setTickInterval(10);
    sliValue->setRange(0, 255);
    sliValue->setSingleStep(1);
    sliValue->setPageStep(25);
    btnSave = make<QPushButton>(fraVariables, saveName, 3120, 1020, 2175, 375);
    btnSave->setText(daliText(5063));

    m_list = make<QTreeWidget>(this, listName, 0, 1560, 5415, 3915);
    m_list->setRootIsDecorated(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({daliText(firstHeaderId), daliText(5051), QString()});
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, forms::twipsToPixels(kColumnWidths[c]));
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // Items go in by the order of rows and are not sorted: position 3 has to stay the row the
    // derived page keeps under index 3.
    for (const QString& text : rows) {
        auto* item = new QTreeWidgetItem(m_list, {text, QString(), QString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    fitColumns();
    prgState = make<QProgressBar>(this, "prgState", 0, 5640, 3735, 255);
    prgState->setRange(0, static_cast<int>(rows.size()));
    prgState->setValue(0);
    prgState->setTextVisible(false);
    btnRefreshList = make<QPushButton>(this, "btnRefreshList", 3960, 5580, 1455, 375);
    btnRefreshList->setText(daliText(5020));

    // itemClicked comes from a click of the mouse, not from a selection made in code, so selectRow
    // does not end up in rowClicked.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int row = m_list->indexOfTopLevelItem(item);
        if (row >= 0)
            rowClicked(row);
    });
}

int ValueListPage::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

QString ValueListPage::rowName(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->text(0) : QString();
}

void ValueListPage::selectRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->setCurrentItem(item);
    if (item)
        item->setSelected(true);
}

void ValueListPage::setRowTexts(int row, const QString& value, const QString& subValue)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    item->setText(1, value);
    item->setText(2, subValue);
}

// A row the read does not get to keeps these blanks, which sets it apart from the question marks
// of a device that gave no answer.
void ValueListPage::blankRows()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        setRowTexts(row, QStringLiteral(" "), QStringLiteral(" "));
}

// Takes the larger of the design width and the widest text with its margins. A text of 100 pixels
// needs 108: a design width of 90 grows to 108, one of 120 stays. It has to run again after a
// read, as the new texts may be wider.
void ValueListPage::fitColumns()
{
    for (int c = 0; c < 3; ++c) {
        const QFontMetrics metrics = m_list->fontMetrics();
        int need = metrics.horizontalAdvance(m_list->headerItem()->text(c));
        for (int r = 0; r < m_list->topLevelItemCount(); ++r)
            need = std::max(need, metrics.horizontalAdvance(m_list->topLevelItem(r)->text(c)));
        need += 8;   // the cell's margins
        m_list->setColumnWidth(c, std::max(forms::twipsToPixels(kColumnWidths[c]), need));
    }
}

// The reads let events run between queries, so the controls that could start a second read, a save
// or an edit have to be out of use meanwhile.
QList<QWidget*> ValueListPage::readControls() const
{
    return {btnRefreshList, btnSave, sliValue, txtValue};
}

} // namespace tvk::dali
