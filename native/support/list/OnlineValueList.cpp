/*
 * Holds a flat table of device, channel and variable rows and shows it in a tree view whose levels
 * are drawn by indentation alone. Inserting a device appends its rows and hands the dispatcher one
 * receiver per variable that has an address and a size. A delivered value goes from the receiver
 * to setValueText, which formats it into the cell and tells the view. Receivers remember plain row
 * numbers, which stay right because rows are only ever appended.
 */
#include "native/support/list/OnlineValueList.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

#include "native/support/list/DeviceIcons.h"
#include "native/support/pd/LeaveZeros.h"
#include "native/support/pd/VarTables.h"
#include "interfaces/Language.h"

namespace tvk::native {

void OV_CValue::VDeliverValue(uint32_t cell)
{
    m_model.setValueText(m_row, m_column, cell, type());
}

COnlineValueListModel::COnlineValueListModel(LOG_CReport& log, int language, QObject* parent)
    : QAbstractTableModel(parent), m_log(log), m_language(language)
{
}

// Collects the rows locally first, because beginInsertRows must be told the exact range before the
// model changes. Receivers are registered last, when the rows they write to exist. Without a
// dispatcher the rows are still added, but get no live values.
int COnlineValueListModel::ii_InsertDevice(const PD_CDevice& device, DYN_CDispatcher* dispatcher, int endian)
{
    const bool german = lang::isGerman(m_language);
    std::vector<Row> rows;
    Row d;
    d.cells[kType] = device.name;
    d.cells[kPos] = QString::number(device.position);
    d.icon = deviceIconOf(device.name);
    rows.push_back(d);
    struct Pending {
        int row;
        const CVarType* var;
    };
    std::vector<Pending> pending;
    const int base = static_cast<int>(m_rows.size());
    for (const PD_CChannel& c : device.channels) {
        Row ch;
        ch.cells[kType] = (german ? QStringLiteral("Kanal ") : QStringLiteral("Channel ")) + QString::number(c.number + 1);
        ch.icon = 16;
        ch.indent = 1;
        // The high word 0xffff marks a channel row and the low word holds its number: channel 2
        // gives 0xffff0002. A variable row carries its index there instead, so index 3 in channel
        // 2 gives 0x00030002.
        ch.itemData = static_cast<int>(0xffff0000u | (static_cast<uint32_t>(c.number) & 0xffffu));
        rows.push_back(ch);
        for (size_t i = 0; i < c.variables.size(); ++i) {
            const CVarType& v = c.variables[i];
            Row r;
            r.cells[kType] = v.name;
            r.icon = v.output == 1 ? 14 : 12;
            r.indent = 2;
            r.itemData = static_cast<int>((static_cast<uint32_t>(i) << 16) | (static_cast<uint32_t>(c.number) & 0xffffu));
            const bool out = v.output == 1;
            // The offset counts bits: 19 is shown as "2.3". A negative offset leaves the address
            // cell empty.
            if (v.offset >= 0)
                r.cells[out ? kOutAddress : kInAddress] = QStringLiteral("%1.%2").arg(v.offset / 8).arg(v.offset % 8);
            r.cells[out ? kOutBits : kInBits] = QString::number(bitSizeOf(v.type));
            // Must run before the push_back below, while rows.size() is still the index this row
            // will get: with base 10 and three rows collected, the variable lands in row 13.
            pending.push_back({base + static_cast<int>(rows.size()), &v});
            rows.push_back(r);
        }
    }
    // The last index is inclusive. The device row is always present, so the range is never empty.
    beginInsertRows({}, base, base + static_cast<int>(rows.size()) - 1);
    for (Row& r : rows)
        m_rows.push_back(std::move(r));
    endInsertRows();
    if (!dispatcher)
        return base;
    for (const Pending& p : pending) {
        const CVarType& v = *p.var;
        const int bits = bitSizeOf(v.type);
        // Such a variable keeps its row, but its value cell stays empty.
        if (v.offset < 0 || bits <= 0)
            continue;
        auto receiver = std::make_unique<OV_CValue>(*this, v.type, p.row, v.output == 1 ? kOutValue : kInValue);
        const auto onLeave = zeroedOnLeave(device.name, v) ? DYN_CDispatcher::OnLeave::Zero : DYN_CDispatcher::OnLeave::Keep;
        // The bit offset is split into 16-bit words: offset 35 with 1 bit becomes word 2, bit 3,
        // length one word. The dispatcher gets a bare pointer, so an accepted receiver is kept
        // alive in m_receivers; a refused one is destroyed at the end of the loop pass.
        if (dispatcher->AddVariable(receiver.get(), v.offset / 16, v.offset % 16, (bits + 15) / 16, bits, v.table, endian,
                                    onLeave))
            m_receivers.push_back(std::move(receiver));
    }
    return base;
}

void COnlineValueListModel::setSelectedRow(int row)
{
    const int old = m_selected;
    m_selected = row;
    // Both rows are announced, since the value picture depends on m_selected. The range test skips
    // -1 (no selection).
    for (int r : {old, row})
        if (r >= 0 && r < rowCount())
            emit dataChanged(index(r, kInValue), index(r, kOutValue));
}

void COnlineValueListModel::setValueIcon(int row, int icon)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[static_cast<size_t>(row)].valueIcon = icon;
    emit dataChanged(index(row, kInValue), index(row, kOutValue));
}

void COnlineValueListModel::setValueText(int row, int column, uint32_t cell, int type)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    // The format is applied on delivery and only the text is stored, so a later format change does
    // not touch this cell until its value is delivered again.
    m_rows[static_cast<size_t>(row)].cells[column] = DYN_CValue::GetValStr(cell, type, m_format, m_log);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void COnlineValueListModel::setValuesRead(bool read)
{
    if (read == m_valuesRead)
        return;
    m_valuesRead = read;
    if (!m_rows.empty())
        emit dataChanged(index(0, kInValue), index(rowCount() - 1, kOutValue), {Qt::ForegroundRole});
}

int COnlineValueListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, which is what keeps the tree view flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int COnlineValueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant COnlineValueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const Row& r = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == kType ? QString(r.indent * 4, QLatin1Char(' ')) + r.cells[kType] : r.cells[index.column()];
    case kIconRole:
        if (index.column() == kType)
            return r.icon;
        // A picture set for the row wins over the selection; only at -1 does the selected row
        // differ from the others.
        if (index.column() == kInValue || index.column() == kOutValue)
            return r.valueIcon >= 0 ? r.valueIcon : index.row() == m_selected ? 118 : 95;
        return {};
    case Qt::ForegroundRole:
        if (!m_valuesRead && (index.column() == kInValue || index.column() == kOutValue))
            return QBrush(QColor(Qt::gray));
        return {};
    case kIndentRole:
        return r.indent;
    case Qt::UserRole:
        return r.itemData;
    case Qt::TextAlignmentRole: {
        const int c = index.column();
        if (c == kPos || c == kInAddress || c == kOutAddress)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == kInValue || c == kOutValue)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant COnlineValueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const bool german = lang::isGerman(m_language);
    static const char* en[kColumns] = {"Type", "Pos", "I-Address", "Value", "Bitsize", "O-Address", "Value", "Bitsize"};
    static const char* de[kColumns] = {"Typ", "Pos", "E-Adresse", "Wert", "Bitlänge", "A-Adresse", "Wert", "Bitlänge"};
    return QString::fromUtf8(german ? de[section] : en[section]);
}

COnlineValueListView::COnlineValueListView(COnlineValueListModel* model, QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("PDList"));
    // The model has to be set before the widths and the section move below, because the header has
    // no sections without it.
    setModel(model);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    const int widths[COnlineValueListModel::kColumns] = {150, 34, 71, 114, 59, 71, 114, 59};
    // Each column at least as wide as its header's text in the list's language, as the style draws it.
    for (int i = 0; i < COnlineValueListModel::kColumns; ++i) {
        QStyleOptionHeader option;
        option.initFrom(header());
        option.text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        option.fontMetrics = header()->fontMetrics();
        const QSize needed = header()->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header());
        setColumnWidth(i, std::max(widths[i], needed.width()));
    }
    // Moves only the visual place: "Pos" appears first, while its logical index, used by the model
    // and the widths, stays 1.
    header()->moveSection(COnlineValueListModel::kPos, 0);
}

int COnlineValueListView::widthForColumns() const
{
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < header()->count(); ++i)
        width += header()->sectionSize(i);
    return width;
}

} // namespace tvk::native
