/*
 * Presents one master object as a property sheet: a tree of rows on the left, a stack of pages on
 * the right. RefreshData and CreatePages are the two ways in; each sets its mode on the shared
 * master first and then has the sheet built, once. A page's object name ties the parts together:
 * its tree row carries that name, and showPage finds the page by it, raises it and calls its
 * onSetActive. When a page asks for more room, an event filter on the stack makes the sheet and
 * its window grow.
 */
#include "ext/iolink/view/GxExtPPControl.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "ext/iolink/master/NumberText.h"
#include "ext/iolink/view/GeneralPage.h"
#include "ext/iolink/view/ParameterPage.h"
#include "ext/iolink/view/SettingsPage.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"
#include "viewkit/ReportLine.h"

namespace tvk::iolink {

GxExtPP::GxExtPP(QWidget* parent)
    : ViewBase(parent)
{
    setObjectName(QStringLiteral("GxExtPP"));
    m_master.messageOwner = this;
}

// The sheet is deleted by hand because the base class would delete its child widgets only after
// the member m_master is gone, while the pages still refer to it.
GxExtPP::~GxExtPP()
{
    // A close writes nothing: changes that a port write left unwritten are dropped, and said so.
    if (const QString dropped = droppedChangesText(m_master, LanguageHelper::current()); !dropped.isEmpty())
        for (const QString& line : dropped.split(u'\n'))
            reportLine(line);
    // The pages borrow the master object: they go before it.
    delete m_sheet;
}

QString droppedChangesText(const CGxExtPP& master, int32_t languageId)
{
    // Host mode wins when both flags are set: the text is then empty.
    if (!master.registerMode || master.hostMode)
        return {};
    // The ports whose changes closing drops, by how far their last write got.
    QStringList notWritten;
    QStringList inPart;
    QStringList unconfirmed;   // every register sent, the answer of the last lost
    // Only ports still marked as changed are named, each in exactly one group; index 0 is Port1.
    for (size_t n = 0; n < master.ports.size(); ++n) {
        if (!(master.ports[n].portSetting & port::portChanged))
            continue;
        const QString name = QStringLiteral("Port%1").arg(n + 1);
        switch (master.portWriteStopped(static_cast<int>(n))) {
        case CGxExtPP::PortWrite::None: notWritten << name; break;
        case CGxExtPP::PortWrite::Part: inPart << name; break;
        case CGxExtPP::PortWrite::AllSentLastUnanswered: unconfirmed << name; break;
        }
    }
    // Position 3 with ports 0 and 3 in one group gives "Pos 3" and "Port1, Port4" in that group's
    // sentence.
    const auto line = [&](const QStringList& ports, const char* german, const char* english) {
        return lang::pick(languageId, QString::fromUtf8(german), QString::fromUtf8(english))
            .arg(master.position)
            .arg(ports.join(QStringLiteral(", ")));
    };
    QStringList lines;
    if (!notWritten.isEmpty())
        lines << line(notWritten,
                      "IO-Link-Master Pos %1: die Änderungen von %2 waren noch nicht ins QT6004 geschrieben; sie wurden "
                      "beim Schließen verworfen, das QT6004 behält, was es hält.",
                      "IO-Link master Pos %1: the changes of %2 were not yet written to the QT6004; closing dropped them, "
                      "the QT6004 keeps what it holds.");
    if (!inPart.isEmpty())
        lines << line(inPart,
                      "IO-Link-Master Pos %1: die Änderungen von %2 wurden nur zum Teil ins QT6004 geschrieben; der Rest "
                      "wurde beim Schließen verworfen.",
                      "IO-Link master Pos %1: the changes of %2 were written to the QT6004 only in part; closing dropped "
                      "the rest.");
    if (!unconfirmed.isEmpty())
        lines << line(unconfirmed,
                      "IO-Link-Master Pos %1: die Register von %2 wurden alle geschrieben, nur die Antwort auf das letzte "
                      "fehlt: das QT6004 hält die Änderungen vielleicht.",
                      "IO-Link master Pos %1: every register of %2 was written, only the answer to the last is missing: "
                      "the QT6004 may hold the changes.");
    return lines.join(u'\n');
}

// A null node is accepted and still builds the sheet, without touching position or device object;
// a node that is not an element is refused before anything is built. A later call finds the sheet
// standing and only updates the master that the pages share.
QVariant GxExtPP::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    m_master.registerMode = true;
    bool positioned = false;
    if (!objDeviceNode.isNull()) {
        if (!objDeviceNode.isElement())
            return QVariant(static_cast<int>(E_POINTER));
        if (objDeviceNode.hasAttribute(QStringLiteral("Pos"))) {
            // Only the low 16 bits count, read as signed: 65537 becomes 1, 40000 becomes -25536.
            m_master.position = static_cast<int16_t>(ParseNumberText(objDeviceNode.attribute(QStringLiteral("Pos"))) & 0xFFFF);
            positioned = true;
        }
    }
    // Without a position there is no terminal whose registers could be reached.
    if (positioned)
        m_master.deviceObject = objDevCom;
    keepRefreshArguments(objDeviceNode, objDevCom);
    buildSheet();
    return QVariant(static_cast<int>(S_OK));
}

int32_t GxExtPP::GetTitle(QString* title)
{
    if (!title)
        return E_POINTER;
    *title = QStringLiteral("IO-Link");
    return S_OK;
}

int32_t GxExtPP::CreatePages(const QVariant&, IGxSmTreeItem* item, const QVariant&, const QVariant&, const QVariant&,
                             const QVariant&)
{
    // Both are set before the sheet is built, since building it ends by activating the first page.
    m_master.hostTreeItem = item;
    m_master.hostMode = true;
    buildSheet();
    return S_OK;
}

void GxExtPP::buildSheet()
{
    if (m_sheet)
        return;
    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("Halvren IO-Link Master"));
    m_sheet->setWindowTitle(QStringLiteral("Halvren IO-Link Master"));
    auto* layout = new QHBoxLayout(m_sheet);
    m_tree = new QTreeWidget(m_sheet);
    m_tree->setObjectName(QStringLiteral("treePages"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(130);
    m_stack = new QStackedWidget(m_sheet);
    m_stack->setObjectName(QStringLiteral("stkPages"));
    m_stack->installEventFilter(this);
    layout->addWidget(m_tree);
    layout->addWidget(m_stack);

    m_pages.push_back(new dlgIOLinkGen(m_master, m_stack));
    // All Settings pages come before the Parameter pages, so Settings is the first child of each
    // port's row and the one that row opens.
    for (int p = 0; p < 4; ++p)
        m_pages.push_back(new dlgIOLinkSettings(m_master, p, m_stack));
    for (int p = 0; p < 4; ++p)
        m_pages.push_back(new dlgIOLinkParameter(m_master, p, m_stack));
    std::map<QString, QTreeWidgetItem*> portNodes;
    for (PageBase* page : m_pages) {
        m_stack->addWidget(page);
        const QString caption = page->objectName();
        QTreeWidgetItem* item;
        if (caption.contains(QLatin1String("::"))) {
            const QString portName = caption.section(QStringLiteral("::"), 0, 0);
            // The reference points into the map, so the row created below is stored there:
            // "Port2::Settings" creates the row Port2, and "Port2::Parameter" later finds it.
            QTreeWidgetItem*& parent = portNodes[portName];
            if (!parent) {
                parent = new QTreeWidgetItem(m_tree, {portName});
                // An empty name marks a row without a page of its own; the selection handler then
                // takes its first child's.
                parent->setData(0, Qt::UserRole, QString());
            }
            item = new QTreeWidgetItem(parent, {caption.section(QStringLiteral("::"), 1)});
        } else {
            item = new QTreeWidgetItem(m_tree, {caption});
        }
        item->setData(0, Qt::UserRole, caption);
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        QString caption = item->data(0, Qt::UserRole).toString();
        if (caption.isEmpty() && item->childCount() > 0)
            caption = item->child(0)->data(0, Qt::UserRole).toString();
        showPage(caption);
    });
    m_sheet->adjustSize();
    m_sheet->move(0, 0);
    m_sheet->show();
    resize(m_sheet->size());
    setMinimumSize(m_sheet->size());
    // This selection shows the first page through the handler connected above, so the connection
    // has to exist by now.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Compares the whole object name; an unknown caption gives null, as does a call before the sheet
// is built, when the list is still empty.
PageBase* GxExtPP::page(const QString& caption) const
{
    for (PageBase* p : m_pages)
        if (p->objectName() == caption)
            return p;
    return nullptr;
}

void GxExtPP::showPage(const QString& caption)
{
    PageBase* p = page(caption);
    if (!p)
        return;
    if (m_stack->currentWidget() != p)
        m_stack->setCurrentWidget(p);
    // The tree follows the page shown, except that a port's row, which shows its first page, stays
    // current: Up and Down walk through the rows both ways.
    QTreeWidgetItem* current = m_tree->currentItem();
    // With Port2 current and "Port2::Settings" shown, the matching row is a child of the current
    // one and the selection stays; with General current it moves to that child.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == caption && current != *it && (!current || (*it)->parent() != current)) {
            // Without the blocker the new selection would call showPage again and activate the
            // page twice.
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(*it);
        }
    // Runs even if the page was already on top, so showing it again also refreshes it.
    p->onSetActive();
}

bool GxExtPP::eventFilter(QObject* watched, QEvent* event)
{
    // A page asks for other room as it fills (its names are known only then): the sheet follows
    // once the page has asked.
    if (watched == m_stack && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, [this] { fitSheet(); }, Qt::QueuedConnection);
    return ViewBase::eventFilter(watched, event);
}

void GxExtPP::fitSheet()
{
    // A page that asked for more room as it filled (the parameter page for its names) widens the
    // sheet, and the view's window grows by as much, as far as the main window's area has room.
    if (!m_sheet)
        return;
    // The sheet never shrinks: at 600 x 400 with a hint of 750 x 380 it becomes 750 x 400, and the
    // window is to grow by 150 x 0. When nothing is missing the method ends, so layout requests
    // caused by its own resizing die out.
    const QSize wanted = m_sheet->sizeHint().expandedTo(m_sheet->size());
    if (wanted == m_sheet->size())
        return;
    const QSize grow = wanted - m_sheet->size();
    m_sheet->resize(wanted);
    setMinimumSize(wanted);
    resize(size().expandedTo(wanted));
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        if (!sub)
            continue;
        QSize bigger = sub->size() + grow;
        // A window 700 wide at x 200 in an area 1000 wide that should grow by 150 gets 800, not
        // 850; one already reaching past the edge keeps its size.
        if (const QWidget* area = sub->parentWidget())
            bigger = bigger.boundedTo(area->size() - QSize(sub->x(), sub->y())).expandedTo(sub->size());
        sub->resize(bigger);
        break;
    }
}

int32_t extensionObj::GetPageProgId(int32_t kind, int32_t variant, QString* progId)
{
    // The arguments are checked before the pointer, so a wrong kind or variant gives E_INVALIDARG
    // even with a null progId.
    if (kind != 0 || variant != 0)
        return E_INVALIDARG;
    if (!progId)
        return E_POINTER;
    *progId = kPageProgId + QStringLiteral(".1");
    return S_OK;
}

int32_t extensionObj::HasPages(int32_t flag, int32_t* answer)
{
    if (!answer)
        return E_POINTER;
    *answer = flag == 0 ? 1 : 0;
    return S_OK;
}

} // namespace tvk::iolink
