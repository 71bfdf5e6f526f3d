/*
 * Shows a LON terminal and works on it: its identification, its eight project slots, the network
 * variables of one project, and a log. The constructor builds the form and resets it; RefreshData
 * then creates the register access and reads the identification and the slot table. READ and WRITE
 * arm the transfer task and start a timer, and onTimer advances the task one step per tick, with
 * hooks that feed the progress bars, the log, the project and the slot table. The table in m_slots
 * is shared by drawing, commands and transfers, and its known flag decides what is offered online.
 * Handlers that act on the terminal first ask refuseWhileBusy, so that a running transfer is not
 * disturbed.
 */
#include "ext/lon/view/QT6251.h"

#include <algorithm>
#include <optional>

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

const QString kWait = QStringLiteral("sorry, please wait until the running task is finished!");

QPushButton* button(QWidget* parent, const QString& name, const QString& text, QRect geometry)
{
    auto* b = new QPushButton(text, parent);
    // The object name is more than a label: EnableEditing and the connection of cmdEdit look their
    // buttons up by it, and a changed name would make findChild return null there.
    b->setObjectName(name);
    b->setGeometry(geometry);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

QGroupBox* group(QWidget* parent, const QString& name, QRect geometry)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    g->setGeometry(geometry);
    return g;
}

// The slot icons: green active, yellow holding a project, grey empty.
QPixmap slotIcon(const QColor& colour, bool framed)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(colour);
    // The framed icon gets a black pen two pixels wide; the others are outlined in their own
    // colour at two thirds of its brightness.
    p.setPen(framed ? QPen(Qt::black, 2) : QPen(colour.darker(150)));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    return pm;
}

} // namespace

QT6251::QT6251(QWidget* parent)
    : ViewBase(parent)
{
    setObjectName(QStringLiteral("QT6251"));
    buildForm();
    // Comes after buildForm because the reset writes into the labels, icons and buttons created
    // there.
    OnInitView();
}

QT6251::~QT6251()
{
    // A transfer that is still running ends with the view: its timer stops with it, and the code
    // word it put into R31 must not stay behind.
    m_timer->stop();
    // A code word whose clearing at the end of the last transfer was not answered as done is
    // cleared again here; a clearing that still fails is told in the program's report. The view
    // is going: nothing of it runs while the terminal answers.
    if (m_regs)
        m_regs->setOffWindow(false);
    if (m_regs && (transferBusy() || m_task.codeWordOpen())) {
        const int32_t closed = m_task.abandon(*m_regs);
        if (closed != 0)
            reportLine(QStringLiteral("LON terminal Pos %1: %2").arg(m_regs->position()).arg(codeWordLeftText(closed)));
    }
}

// Creates the controls at fixed coordinates and connects their signals, without contents from a
// terminal or project. The order of creation matters in places: the event filter and the button
// lookups below reach just what exists by then.
void QT6251::buildForm()
{
    setMinimumSize(602, 486);
    resize(602, 486);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);

    QGroupBox* term = group(this, QStringLiteral("fraTerminal"), {8, 4, 290, 116});
    label(term, QStringLiteral("lblFirmwareCaption"), QStringLiteral("FW-VERSION:"), {10, 14, 90, 18});
    m_lblFirmware = label(term, QStringLiteral("lblFirmware"), QString(), {100, 14, 180, 18});
    m_lblProgId = label(term, QStringLiteral("lblProgId"), QStringLiteral("PROG ID:"), {10, 32, 275, 18});
    m_lblNeuronId = label(term, QStringLiteral("lblNeuronId"), QStringLiteral("NEURON ID:"), {10, 50, 275, 18});
    m_lblNeuronId->hide();
    connect(button(term, QStringLiteral("cmdResetNeuron"), QStringLiteral("RESET NEURON"), {10, 68, 132, 22}),
            &QPushButton::clicked, this, [this] { if (!refuseWhileBusy()) runCommand(kCmdResetNeuron, 0, false); });
    connect(button(term, QStringLiteral("cmdSendService"), QStringLiteral("SEND  SERVICE"), {146, 68, 132, 22}),
            &QPushButton::clicked, this, [this] { if (!refuseWhileBusy()) runCommand(kCmdServicePin, 0, false); });
    // Blocked while a transfer runs: it empties the slots the transfer works on.
    connect(button(term, QStringLiteral("cmdFactorySettings"), QStringLiteral("FACTORY SETTINGS"), {10, 92, 132, 22}),
            &QPushButton::clicked, this, [this] { onFactorySettings(); });
    button(term, QStringLiteral("cmdNa"), QStringLiteral("N/A"), {146, 92, 132, 22})->setEnabled(false);

    QGroupBox* slotsBox = group(this, QStringLiteral("fraSlots"), {304, 4, 290, 116});
    m_slotPanel = new QWidget(slotsBox);
    m_slotPanel->setObjectName(QStringLiteral("picSlots"));
    m_slotPanel->setGeometry(10, 14, 160, 22);
    for (int i = 0; i < kSlotCount; ++i) {
        // The icons stand 19 pixels apart: slot 0 starts at x = 2, slot 7 at 2 + 19 * 7 = 135 and
        // ends at 151, inside the panel's width of 160. More slots would need a wider panel.
        m_slotIcons[static_cast<size_t>(i)] = label(m_slotPanel, QStringLiteral("imgSlot_%1").arg(i), QString(), {2 + 19 * i, 3, 16, 16});
    }
    connect(button(slotsBox, QStringLiteral("cmdPrevSlot"), QStringLiteral("<<<"), {174, 12, 34, 24}), &QPushButton::clicked,
            this, [this] { selectSlot(-1); });
    connect(button(slotsBox, QStringLiteral("cmdNextSlot"), QStringLiteral(">>>"), {210, 12, 34, 24}), &QPushButton::clicked,
            this, [this] { selectSlot(1); });
    // Off while the slot table is not known: the slot it would make active may hold no project.
    m_cmdSetActive = button(slotsBox, QStringLiteral("cmdSetActive"), QStringLiteral("SET ACTIVE PROJECT"), {10, 84, 130, 26});
    connect(m_cmdSetActive, &QPushButton::clicked, this, [this] {
        if (refuseWhileBusy())
            return;
        // An unknown table stops the command only online. Offline the click goes on to runCommand,
        // which logs that the terminal is not connected.
        if (online() && !m_slots.known) {
            LogMessage(QStringLiteral("sorry, the slot table was not read from the terminal; READ SLOTS reads it."));
            return;
        }
        // The slot number is the command's parameter. The last argument asks for the slot table to
        // be read again, so that the green icon follows what the terminal names as active.
        runCommand(kCmdSetActive, static_cast<uint16_t>(m_selectedSlot), true);
    });
    m_lblSlot = label(slotsBox, QStringLiteral("lblSlot"), QString(), {10, 38, 270, 18});
    m_lblSlot->setFrameShape(QFrame::Box);
    m_cmdRead = button(slotsBox, QStringLiteral("cmdRead"), QStringLiteral("READ"), {10, 58, 60, 24});
    m_cmdWrite = button(slotsBox, QStringLiteral("cmdWrite"), QStringLiteral("WRITE"), {150, 58, 60, 24});
    m_prgUpload = new QProgressBar(slotsBox);
    m_prgUpload->setObjectName(QStringLiteral("prgUpload"));
    m_prgUpload->setGeometry(74, 62, 70, 14);
    m_prgUpload->setTextVisible(false);
    m_prgDownload = new QProgressBar(slotsBox);
    m_prgDownload->setObjectName(QStringLiteral("prgDownload"));
    m_prgDownload->setGeometry(214, 62, 70, 14);
    m_prgDownload->setTextVisible(false);
    // Offered while the slot table is not known (a read that failed, also the one after a download):
    // it reads the table again.
    m_cmdReadSlots = button(slotsBox, QStringLiteral("cmdReadSlots"),
                            lang::pick(LanguageHelper::current(), QStringLiteral("SLOTS LESEN"), QStringLiteral("READ SLOTS")),
                            {146, 84, 134, 26});
    // Hidden until DrawSlots finds the view online with an unknown table; DrawSlots also hides it
    // again.
    m_cmdReadSlots->hide();
    connect(m_cmdReadSlots, &QPushButton::clicked, this, [this] {
        if (!refuseWhileBusy())
            RefreshSlots();
    });
    // The percent labels share their place with READ SLOTS: x 146 to 196 and 230 to 280 against
    // 146 to 280. That button shows while the table is unknown online, when DrawSlots keeps READ
    // and WRITE disabled, so no click starts a transfer that would need the labels.
    m_lblUpload = label(slotsBox, QStringLiteral("lblUploadPercent"), QStringLiteral("0%"), {146, 86, 50, 18});
    m_lblDownload = label(slotsBox, QStringLiteral("lblDownloadPercent"), QStringLiteral("0%"), {230, 86, 50, 18});
    for (QWidget* w : std::initializer_list<QWidget*>{m_prgUpload, m_prgDownload, m_lblUpload, m_lblDownload})
        w->hide();
    connect(m_cmdRead, &QPushButton::clicked, this, &QT6251::onRead);
    connect(m_cmdWrite, &QPushButton::clicked, this, &QT6251::onWrite);

    QGroupBox* nv = group(this, QStringLiteral("fraNv"), {8, 124, 586, 252});
    label(nv, QStringLiteral("lblProjectNameCaption"), QStringLiteral("PROJECTNAME:"), {10, 14, 94, 18});
    m_lblProjectName = label(nv, QStringLiteral("lblProjectName"), QString(), {106, 14, 150, 18});
    label(nv, QStringLiteral("lblProgIdCaption"), QStringLiteral("PROG ID:"), {260, 14, 60, 18});
    m_lblPrefix = label(nv, QStringLiteral("lblProgIdPrefix"), QString(), {320, 14, 130, 18});
    m_lblModel = label(nv, QStringLiteral("lblModel"), QString(), {452, 14, 30, 18});
    // Runs before lblNvCount is created, so the filter goes to the five labels of the header line.
    // A label created above this loop joins them, one created below does not.
    for (QLabel* l : nv->findChildren<QLabel*>())
        l->installEventFilter(this);
    m_list = new QTreeWidget(nv);
    m_list->setObjectName(QStringLiteral("lvNv"));
    m_list->setGeometry(10, 36, 566, 176);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QString(), QStringLiteral("Id"), QStringLiteral("Nv Name"), QStringLiteral("Snvt Type"),
                             QStringLiteral("Dir"), QString(), QString()});
    const int widths[] = {0, 30, 120, 160, 40, 5, 5};
    for (int i = 0; i < 7; ++i)
        m_list->setColumnWidth(i, widths[i]);
    m_list->setColumnHidden(0, true);
    // The header editors are closed only after EndNvEdit has succeeded; an entry that is refused
    // keeps its editor open and nothing else changes.
    connect(m_list, &QTreeWidget::itemClicked, this, [this] {
        if (EndNvEdit())
            closeProjectEditors();
    });
    // A new edit begins only once the running one has ended, so a refused entry is not lost to the
    // row that was double-clicked.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (EndNvEdit())
            BeginNvEdit(currentRow());
    });
    m_lblCount = label(nv, QStringLiteral("lblNvCount"), QStringLiteral("NV COUNT: 0 OF 62"), {10, 218, 140, 22});
    // One row per tool button: object name, tool tip and handler. A null handler means that the
    // button is connected separately, as cmdEdit is below the loop because its click has a
    // condition.
    struct Tool {
        const char* name;
        const char* text;
        void (QT6251::*slot)();
    };
    const Tool tools[] = {{"cmdNew", "New", &QT6251::onNew},       {"cmdOpen", "Open", &QT6251::onOpen},
                          {"cmdSave", "Save", &QT6251::onSave},    {"cmdAdd", "Add", &QT6251::onAdd},
                          {"cmdDelete", "Delete", &QT6251::onDelete}, {"cmdEdit", "Edit", nullptr},
                          {"cmdXif", "XIF", &QT6251::onXif},       {"cmdHelp", "Help", &QT6251::onHelp},
                          {"cmdAbout", "About", &QT6251::onAbout}};
    // Nine buttons, 44 wide and 46 apart: the first starts at 160, the last at 160 + 8 * 46 = 528
    // and ends at 572, inside the group's width of 586. A tenth would not fit.
    int x = 160;
    for (const Tool& t : tools) {
        QPushButton* b = button(nv, QLatin1String(t.name), QString(), {x, 216, 44, 26});
        b->setIcon(toolIcon(b->objectName()));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(QLatin1String(t.text));
        b->setAccessibleName(QLatin1String(t.text));
        x += 46;
        if (t.slot)
            connect(b, &QPushButton::clicked, this, t.slot);
    }
    // Must follow the loop that creates the button. With neither a current item nor a row in
    // m_editRow the click does nothing.
    connect(findChild<QPushButton*>(QStringLiteral("cmdEdit")), &QPushButton::clicked, this, [this] {
        if ((m_list->currentItem() || m_editRow >= 0) && EndNvEdit())
            BeginNvEdit(currentRow());
    });

    QGroupBox* logBox = group(this, QStringLiteral("fraLog"), {8, 380, 586, 100});
    m_log = new QListWidget(logBox);
    m_log->setObjectName(QStringLiteral("lstLog"));
    m_log->setGeometry(8, 10, 570, 84);

    // The form names Arial; whatever font the desktop answers for it, every caption is shown whole.
    if (forms::growToText(this) > 0)
        setMinimumSize(size());

    // A name, type or model being typed is taken (or refused, staying in its editor) before any action.
    setEntryTaker(this, [this] { return EndNvEdit() && closeProjectEditors(); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrTransfer"));
    // An interval of 0 fires whenever the event loop has no other events waiting, so transfer
    // steps follow each other quickly while the window still handles input and painting.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &QT6251::onTimer);
}

void QT6251::OnInitView()
{
    // Set before DrawSlots below, which uses it as an index into the slot words and to choose the
    // framed icon.
    m_selectedSlot = 0;
    m_paths = ViewPaths::resolve();
    if (m_paths.flags & ViewPaths::SnvtNotFound) {
        messageBox(errorText(kErrNoSnvtList), true);
        // With an empty list the count is 0, so the last line of this method switches editing off,
        // and READ and WRITE with it.
        m_snvt.setEntries({});
    } else {
        m_snvt.load(m_paths.snvtList);
    }
    m_lblProjectName->clear();
    m_lblPrefix->clear();
    m_lblModel->clear();
    // A fresh table is not known and has active = -1, so no icon is drawn green and the slot line
    // says that the slot was not read.
    m_slots = SlotTable{};
    DrawSlots();
    m_project = LonProject{};
    updateCount();
    // Stands last because it depends on the SNVT list loaded above; it also sets m_editing, which
    // later calls of DrawSlots combine with the state of the slot table.
    EnableEditing(m_snvt.count() > 0);
}

// Switches the project tools, the list, READ and WRITE together. Help and About are not in the
// list of names and stay usable without an SNVT list.
void QT6251::EnableEditing(bool on)
{
    for (const char* name : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdOpen", "cmdSave", "cmdXif", "cmdNew"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(on);
    m_editing = on;
    // The same condition as in DrawSlots, and the two must agree, since whichever runs last sets
    // the buttons. Offline READ and WRITE stay enabled, and their handlers log that there is no
    // connection.
    const bool unknown = online() && !m_slots.known;
    m_cmdRead->setEnabled(on && !unknown);
    m_cmdWrite->setEnabled(on && !unknown);
    m_list->setEnabled(on);
}

QVariant QT6251::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    (void)UserData;
    // E_POINTER is returned for a null node, a null device or a missing position, in each case
    // before anything is kept or sent.
    if (!objDeviceNode || !objDevCom)
        return static_cast<int32_t>(E_POINTER);
    // A node without a position would send every request to the coupler: stay offline.
    const xml::Node pos = objDeviceNode.selectSingleNode(QStringLiteral("./@Pos"));
    const QString text = pos ? pos.nodeValue().trimmed() : QString();
    // Takes the leading digits of the position, at most six, so that the number fits an int: "12
    // (a)" gives 12, "1234567" gives 123456, and "a12" gives no digits and is refused below.
    int digits = 0;
    while (digits < text.size() && digits < 6 && text.at(digits).isDigit())
        ++digits;
    if (digits == 0) {
        LogMessage(QStringLiteral("sorry, the device has no bus position; the terminal is not read."), 0x0010);
        return static_cast<int32_t>(E_POINTER);
    }
    keepRefreshArguments(objDeviceNode, objDevCom);
    m_regs = std::make_unique<LonRegisters>(objDevCom, text.left(digits).toInt());
    LonIdentity id;
    const LonRegisters::IdentStep failed = m_regs->readIdentity(id);
    if (failed != LonRegisters::IdentStep::None) {
        // A failed program ID read shows the exclamation icon, the other steps the critical one.
        // Code 0 leaves the "(Err. n)" suffix out of the text.
        connectionMessage(0, failed != LonRegisters::IdentStep::ProgramId);
        DrawSlots();   // the slots were not read: not shown as empty, nothing builds on them
        // The failure has already been shown to the user, so the caller gets S_OK here as well.
        return static_cast<int32_t>(S_OK);
    }
    showIdentity(id);
    RefreshSlots();
    return static_cast<int32_t>(S_OK);
}

void QT6251::showIdentity(const LonIdentity& id)
{
    // Kept for later: onRead and onWrite derive the number of register pairs of a transfer from
    // it.
    m_firmware = id.firmware;
    // The high byte decides: 0xB102 counts as current and appears in black as "B102", while 0xB0FF
    // appears in red as "B0FF (!)" and brings up the message box and the log line below.
    const bool current = firmwareCurrent(id.firmware);
    m_lblFirmware->setText(current ? QString::asprintf("%.4X", id.firmware) : QString::asprintf("%.4X (!)", id.firmware));
    QPalette pal = m_lblFirmware->palette();
    pal.setColor(QPalette::WindowText, current ? Qt::black : Qt::red);
    m_lblFirmware->setPalette(pal);
    if (!current) {
        messageBox(QStringLiteral("ATTENTION: To enable all features a Firmwareupdate is required!\n (Version B1FF or newer)"), false);
        LogMessage(QStringLiteral("ATTENTION: TO ENABLE ALL FEATURES A FIRMWARE-UPDATE IS REQUIRED! (Version B1FF or newer)"));
    }
    QStringList idBytes;
    for (uint8_t b : id.programId)
        idBytes << hex2(b);
    m_lblProgId->setText(QStringLiteral("PROG ID: ") + idBytes.join(QLatin1Char(' ')));
    QStringList neuron;
    for (uint8_t b : id.neuronId)
        neuron << hex2(b);
    m_lblNeuronId->setText(QStringLiteral("NEURON ID: ") + neuron.join(QLatin1Char(' ')));
    // The text is set in any case, but the label stays hidden for older firmware and for B1FF and
    // B1FE, which count as current otherwise.
    m_lblNeuronId->setVisible(neuronIdShown(id.firmware));
}

QStringList QT6251::logLines() const
{
    QStringList out;
    for (int i = 0; i < m_log->count(); ++i)
        out << m_log->item(i)->text();
    return out;
}

// Appends a line to the log and, depending on flags, shows the same text in a box without the time
// stamp. Bit 0x0010 or 0x0400 opens the box and bit 0x0001 picks the critical icon: 0 only logs,
// 0x0010 shows an exclamation, 0x0011 a critical message. Bit 0x0001 alone opens no box.
void QT6251::LogMessage(const QString& text, int flags, bool stamped)
{
    const QString line = stamped ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss: ")) + text : text;
    m_log->addItem(line);
    m_log->scrollToBottom();
    if (flags & 0x0410)
        messageBox(text, flags & 0x0001);
}

void QT6251::messageBox(const QString& text, bool errorIcon)
{
    // Titled by the terminal it is about ("QT6251-0000"), the view's terminal before one is known.
    const QString name = deviceNode() ? deviceNode().attribute(QStringLiteral("Name")).trimmed() : QString();
    forms::MsgBox::show(this, text, name.isEmpty() ? QStringLiteral("QT6251") : name,
                        errorIcon ? forms::MsgBox::Icon::Critical : forms::MsgBox::Icon::Exclamation);
}

void QT6251::connectionMessage(int code, bool errorIcon)
{
    QString text = QStringLiteral("Connection to fieldbus device failed.\nTry to reconnect via Tarvik \"Reboot\".");
    if (code != 0)
        text += QStringLiteral(" (Err. %1)").arg(code);
    messageBox(text, errorIcon);
}

// Chooses between three ways to tell an error. A lost answer gives a log line and a box with the
// same text. A connection error such as 4 gives the connection box with "(Err. 4)" and then a log
// line. Another code such as 7 is logged, with a box only when errorIcon is set.
void QT6251::reportError(int code, bool errorIcon, int32_t deviceCode)
{
    // One answer lost is no failed connection: the view's line says what became of the step, and a box
    // says the same.
    if (comErrAnswerLost(deviceCode)) {
        LogMessage(transferErrorText(code, deviceCode), errorIcon ? 0x0011 : 0x0010);
        return;
    }
    if (isConnectionError(code))
        connectionMessage(code, true);
    LogMessage(transferErrorText(code, deviceCode), errorIcon ? 0x0011 : 0);
}

// True means that the caller has to return at once; the line asking the user to wait is already in
// the log by then.
bool QT6251::refuseWhileBusy()
{
    if (!transferBusy())
        return false;
    LogMessage(kWait);
    return true;
}

// ---- Slots and commands ----------------------------------------------------------------------

int QT6251::RefreshSlots()
{
    // Offline the table stays as it is and no message appears; the caller learns of it from the
    // return value alone.
    if (!online())
        return kErrSlotRead;
    bool pageFailed = false;
    const int result = m_regs->readSlots(m_slots, pageFailed);
    // A failed page select and a failed read share one box. The drawing below runs after a failure
    // too, so that an unknown table is shown as unknown and READ SLOTS is offered.
    if (pageFailed || result != 0)
        connectionMessage(0, false);
    DrawSlots();
    return result;
}

void QT6251::DrawSlots()
{
    for (int i = 0; i < kSlotCount; ++i) {
        // Active wins over holding a project, so an active slot is green whatever its word says.
        // Otherwise a word from 0x0400 to 0x04FF gives yellow and any other grey; an active value
        // of -1 matches no slot.
        const QColor colour = i == m_slots.active ? QColor(0x30, 0xB0, 0x40)
                              : m_slots.holdsProject(i) ? QColor(0xF0, 0xD0, 0x30)
                                                        : QColor(0xA0, 0xA0, 0xA0);
        m_slotIcons[static_cast<size_t>(i)]->setPixmap(slotIcon(colour, i == m_selectedSlot));
    }
    const uint16_t w = m_slots.words[static_cast<size_t>(m_selectedSlot)];
    // Online, slots that could not be read are not shown as empty, and nothing builds on them.
    const bool unknown = online() && !m_slots.known;
    m_cmdRead->setEnabled(m_editing && !unknown);
    m_cmdWrite->setEnabled(m_editing && !unknown);
    m_cmdSetActive->setEnabled(!unknown);
    m_cmdReadSlots->setVisible(unknown);
    // A slot table not read (offline, not yet, or lost) is no empty one: no slot is said to hold no
    // project, also while the opening's read is still under way.
    if (!m_slots.known) {
        m_lblSlot->setText(QStringLiteral(" Slot %1: not read from the terminal").arg(m_selectedSlot));
        return;
    }
    // The slot's word supplies the last two bytes of the text, high byte first: 0x0401 appears as
    // "8F F9 C2 46 00 02 04 01".
    m_lblSlot->setText(m_slots.holdsProject(m_selectedSlot)
                           ? QStringLiteral(" Slot %1: 8F F9 C2 46 00 02 %2 %3").arg(m_selectedSlot).arg(hex2(w >> 8), hex2(w))
                           : QStringLiteral(" Slot %1: no Project available").arg(m_selectedSlot));
}

void QT6251::selectSlot(int delta)
{
    if (refuseWhileBusy())
        return;
    // Adding kSlotCount keeps the left side of % from going negative: from slot 0 one step back
    // gives (0 - 1 + 8) % 8 = 7, and from slot 7 one step on gives 16 % 8 = 0.
    m_selectedSlot = (m_selectedSlot + delta + kSlotCount) % kSlotCount;
    DrawSlots();
}

QString QT6251::factorySettingsQuestion()
{
    // The number comes from kSlotCount, so the text follows a change of the slot count: with 8
    // slots it reads "1 to 7", leaving out slot 0.
    return QStringLiteral("Restore the factory settings of the LON terminal?\n\n"
                          "Every project downloaded into its memory slots 1 to %1 is deleted, and the terminal runs "
                          "the project of slot 0 again.")
        .arg(kSlotCount - 1);
}

void QT6251::onFactorySettings()
{
    if (refuseWhileBusy())
        return;
    // The projects of the slots are lost: asked first, No sends nothing. Offline there is nothing to ask.
    if (online()
        && forms::MsgBox::show(this, factorySettingsQuestion(), QStringLiteral("FACTORY SETTINGS"),
                               forms::MsgBox::Icon::Exclamation, forms::MsgBox::Buttons::YesNo,
                               forms::MsgBox::Default::Second)
            != forms::MsgBox::Result::Yes)
        return;
    // Also reached offline without a question, where runCommand logs the missing connection.
    runCommand(kCmdFactorySettings, 0, true);
}

// Sends one command and shows the connection box when it or its page select failed. With
// refreshAfter set, the slot table is read again after a success, after kCmdFactorySettings
// whatever the outcome, and after a lost answer to a command that really went out. A failed page
// select before kCmdSetActive therefore leads to no new read.
void QT6251::runCommand(uint16_t command, uint16_t parameter, bool refreshAfter)
{
    if (!online()) {
        LogMessage(QStringLiteral("sorry, the terminal is not connected."));
        return;
    }
    int32_t pageError = 0;
    const int32_t result = m_regs->command(command, parameter, pageError);
    // A page select not taken sent no command, whichever command it was.
    const bool failed = result != 0 || pageError != 0;
    if (failed)
        connectionMessage(0, false);
    // A command whose answer was lost may have been carried out: the table is read again too.
    if (refreshAfter && (!failed || command == kCmdFactorySettings || (pageError == 0 && comErrAnswerLost(result))))
        RefreshSlots();
}

void QT6251::onRead()
{
    // The busy check stands first, so a running transfer is left alone before any open editor is
    // touched. An entry that is refused stops the upload as well.
    if (refuseWhileBusy() || !takeTypedEntries(this))
        return;
    if (!online()) {
        LogMessage(QStringLiteral("sorry, the terminal is not connected."));
        return;
    }
    LogMessage(QStringLiteral("Start uploading from slot %1 ...").arg(m_selectedSlot), 0, false);
    // The task gets its own copy of the slot number and the pair count. Arming it sends nothing;
    // the requests begin with the timer's first tick.
    m_task.startUpload(m_selectedSlot, transferPairs(m_firmware));
    m_timer->start();
}

void QT6251::onWrite()
{
    // The project as the user sees it: names and the model still being typed are taken first.
    if (refuseWhileBusy() || !takeTypedEntries(this))
        return;
    // The project is checked before the connection, so an empty or nameless project and unknown
    // types are reported offline too.
    if (m_project.count == 0 || m_project.nameText().isEmpty()) {
        LogMessage(errorText(kErrProjectEmpty));
        return;
    }
    if (!allTypesKnown(m_project, m_snvt)) {
        LogMessage(QStringLiteral("sorry, a network variable has a type that is not in the SNVT list (\"?\")."));
        return;
    }
    if (!online()) {
        LogMessage(QStringLiteral("sorry, the terminal is not connected."));
        return;
    }
    const int pairs = transferPairs(m_firmware);
    // The image is built straight into the task's buffer, which the busy check above keeps from
    // happening under a running transfer. With 576 pairs the names are part of the image, with 320
    // they are not; the upload side uses the same comparison.
    BuildImage(m_project, m_snvt, m_task.buffer(), pairs == 576);
    LogMessage(QStringLiteral("Start downloading to slot %1 ...").arg(m_selectedSlot), 0, false);
    // Whether the target slot is the active one is judged by the table as last read, and fixed
    // here for the whole transfer.
    m_task.startDownload(m_selectedSlot, pairs, m_slots.active == m_selectedSlot);
    m_timer->start();
}

void QT6251::onTimer()
{
    // The closing tick of a transfer: the task has stopped, and this step clears its busy mark.
    // The timer stops after that, so no ticks run while nothing is being transferred.
    if (m_task.state() == 0) {
        ignoreResult(m_task.stepOnce(*m_regs, m_slots, {}), "the idle step only marks the task not busy; it sends nothing");
        m_cmdRead->show();
        m_cmdWrite->show();
        m_timer->stop();
        return;
    }
    // One step at a time: while its requests run off the window's thread the timer is held, and
    // it goes on once the step is done.
    if (m_stepping)
        return;
    // The flag turns away a tick that arrives while this method still waits, for example through
    // the event loop of a message box opened further down.
    m_stepping = true;
    m_timer->stop();
    // Resumes the timer on whatever way the method is left, after the messages at its end. Busy is
    // tested besides the state because a stopped task has state 0 but is still busy: it needs one
    // more tick for the branch above to release it.
    struct Resume {
        QT6251* view;
        ~Resume()
        {
            view->m_stepping = false;
            if (view->m_task.busy() || view->m_task.state() != 0)
                view->m_timer->start();
        }
    } resume{this};
    // This flag and codeWordLeft are filled by hooks during the step and reported after it, so
    // that no message box opens in the middle of the task's work.
    bool slotsNotRead = false;
    std::optional<int32_t> codeWordLeft;
    TransferTask::Hooks hooks;
    bool dumpShown = false;
    // Hides the button of the running direction and shows its bar and percentage. The value is
    // rounded to whole percent: 80 of 320 pairs give " 25%", 1 of 320 gives " 0%".
    hooks.progress = [&](bool upload, int k, int n) {
        (m_task.state() == 3 ? m_cmdWrite : m_cmdRead)->hide();
        QProgressBar* bar = upload ? m_prgUpload : m_prgDownload;
        QLabel* percent = upload ? m_lblUpload : m_lblDownload;
        bar->setRange(0, n);
        bar->setValue(k);
        bar->show();
        percent->setText(QString::asprintf(" %.0f%%", k * 100.0 / n));
        percent->show();
    };
    // Keeps one changing dump line in the log: a last item marked in UserRole is deleted before
    // the new line is added. If another message came in between, the last item carries no mark, so
    // the older dump line stays and a new one begins.
    hooks.dump = [&](const QString& line) {
        if (m_log->count() > 0 && m_log->item(m_log->count() - 1)->data(Qt::UserRole).toBool())
            delete m_log->takeItem(m_log->count() - 1);
        LogMessage(line, 0, false);
        // The mark goes on the item LogMessage has just appended, so it has to be set after that
        // call.
        m_log->item(m_log->count() - 1)->setData(Qt::UserRole, true);
        dumpShown = true;
    };
    // The checksum line replaces the running dump line. It is not marked itself, so the dump of
    // the next transfer leaves it in the log.
    hooks.checksum = [&](uint16_t sum, bool upload) {
        if (m_log->count() > 0 && m_log->item(m_log->count() - 1)->data(Qt::UserRole).toBool())
            delete m_log->takeItem(m_log->count() - 1);
        LogMessage(QString::asprintf(upload ? "CHKSUM = 0x%.4X" : "CHKSUM = 0x%.4X ", sum), 0, false);
        stopTransferUi();
    };
    hooks.uploaded = [&] {
        // The image is decoded into a copy. When TakeOverImage refuses it, the user's project, the
        // list and an open editor stay as they were.
        LonProject p = m_project;
        if (TakeOverImage(m_task.buffer(), m_snvt, m_task.pairs() == 576, p)) {
            // What the terminal holds replaces the project, an editor's name with it.
            dropNvEdit();
            m_project = p;
            rebuildList();
            showProjectHeader();
        }
    };
    // The download was taken: the slot table is read again. A read that fails leaves the table
    // not known (shown so, READ SLOTS offered); the download is not told as failed for it.
    hooks.downloaded = [&] {
        bool pageFailed = false;
        // Rewrites the same table that stepOnce received by const reference, so the running step
        // sees the new contents once this hook returns.
        slotsNotRead = m_regs->readSlots(m_slots, pageFailed) != 0;
        DrawSlots();
    };
    // Told after everything else of the step: the transfer's last line.
    hooks.codeWordLeft = [&](int32_t closed) { codeWordLeft = closed; };
    // Taken before the step, so that the message about the slot table names the slot this transfer
    // was armed for.
    const int slot = m_task.slot();
    const int code = m_task.stepOnce(*m_regs, m_slots, hooks);
    (void)dumpShown;
    if (code != 0) {
        // The bars go and the buttons return before reportError, which may open a box that waits
        // for the user.
        stopTransferUi();
        reportError(code, false, m_task.deviceCode());
        // The terminal may have taken the end of the download although the step failed, so the
        // table is read again to show what the slots hold now.
        if (code == kErrEndDownload)
            RefreshSlots();
    }
    if (slotsNotRead)
        LogMessage(slotTableAfterDownloadText(slot, LanguageHelper::current()), 0x0010);
    if (codeWordLeft)
        LogMessage(QStringLiteral("attention, ") + codeWordLeftText(*codeWordLeft), 0x0011);
}

QString QT6251::codeWordLeftText(int32_t code)
{
    // A lost answer leaves open whether the terminal carried out the write, so the text claims
    // neither outcome; for other codes it says that the word was not cleared. Both texts start in
    // lower case because the callers put them after "attention, " or the terminal's position.
    if (comErrAnswerLost(code))
        return QStringLiteral("whether the code word was cleared is not known (%1): the terminal's data registers may "
                              "still be open.")
            .arg(answerLostText(code, 9));
    return QStringLiteral("the code word was not cleared (%1): the terminal's data registers may still be open.")
        .arg(comErrText(code));
}

QString QT6251::slotTableAfterDownloadText(int slot, int32_t languageId)
{
    // The texts name the READ SLOTS button by its caption, so they have to change together with
    // the caption set in buildForm.
    return lang::pick(languageId,
                      QStringLiteral("Der Download in Slot %1 ist beendet, das Terminal hat ihn übernommen; nur die "
                                     "Slot-Tabelle konnte danach nicht gelesen werden. SLOTS LESEN liest sie noch einmal.")
                          .arg(slot),
                      QStringLiteral("The download to slot %1 ended, the terminal took it; only the slot table could not be "
                                     "read afterwards. READ SLOTS reads it again.")
                          .arg(slot));
}

// Ends the display of a transfer, after a checksum as well as after an error. Showing READ and
// WRITE does not enable them; DrawSlots decides that from m_editing and the slot table.
void QT6251::stopTransferUi()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_prgUpload, m_prgDownload, m_lblUpload, m_lblDownload})
        w->hide();
    m_cmdRead->show();
    m_cmdWrite->show();
    DrawSlots();
}

} // namespace tvk::lon
