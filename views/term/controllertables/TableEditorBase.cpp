/*
 * Edits a controller table of named address entries through a register image held in memory.
 * RefreshData takes the table length from the device description and reads the registers; the list
 * is drawn from the image, and a chosen row fills the edit fields. Saving, removing and cleaning
 * pass the checks of mayChange, alter the image and end in commit, which offline only redraws, and
 * online writes the registers, offers a reboot and reads the table back. The state shared by these
 * steps is m_image together with m_online, m_position, m_readCount and m_tableRead.
 */
#include "views/term/controllertables/TableEditorBase.h"

#include <algorithm>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "platform/devcom/HvService.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/DeviceForm.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/TimedWait.h"

namespace tvk::term::tables {

using forms::controlName;
using forms::findControl;
using forms::makeControl;

namespace {

// The wait after a reboot request before the table is read again.
constexpr int kRebootWaitMs = 1000;
// While a table is written, the window is repainted after this many registers.
constexpr int kPaintEvery = 16;

// These measures are in twips. The buttons end at 6600 + 1635 = 8235, inside the frame width of
// 8400, and the list ends at 120 + 6240 = 6360, left of the buttons.
constexpr int kLeft = 120;
constexpr int kFrameWidth = 8400;
constexpr int kListTop = 1080;
constexpr int kListHeight = 4260;
constexpr int kButtonLeft = 6600;
constexpr int kButtonWidth = 1635;
constexpr int kButtonHeight = 375;

// Name of one of the four address fields, index 0 to 3 from left to right. The fields are built,
// read and filled through this name; no pointers to them are kept.
QString ip(int index)
{
    return controlName(QStringLiteral("editIpAddr"), index);
}

// Runs one call of the device or service object: its device error code, a call that throws
// counting as failed (with its message as the reason).
template <class Op>
int32_t guarded(Op op, QString& why)
{
    try {
        const int32_t err = op();
        // The reason is overwritten on success too, so a caller that reuses one variable must take
        // its text before the next guarded call.
        why = comErrText(err);
        return err;
    } catch (const ComError& e) {
        why = QString::fromStdString(e.what());
        // An exception carrying the success code would pass for success, so it becomes -1. Other
        // numbers are kept, because WriteRegisters asks comErrAnswerLost about them.
        return e.number() != ComErrNo ? e.number() : -1;
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
        return -1;
    }
}

// Draws a key in the given colour on an 84 by 54 pixel white ground, with the text centred in a 20
// pixel band below it.
QPixmap keyPicture(const QColor& color, const QString& text)
{
    QPixmap pixmap(84, 54);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(160), 1.5));
    p.setBrush(color);
    p.drawEllipse(QRectF(14, 6, 20, 20));
    QPainterPath shaft;
    shaft.addRect(QRectF(32, 13, 38, 6));
    shaft.addRect(QRectF(58, 19, 4, 6));
    shaft.addRect(QRectF(64, 19, 4, 8));
    // The three rectangles touch at y = 19; merging them makes the pen follow the outline of shaft
    // and teeth as one shape instead of outlining each.
    p.drawPath(shaft.simplified());
    p.setBrush(Qt::white);
    // Painted after the coloured circle, so that it shows as the hole in the key's head.
    p.drawEllipse(QRectF(19, 12, 7, 7));
    p.setPen(Qt::black);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 32, 84, 20), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

// Creates the service object but no controls; those come from buildForm, which has to run before
// anything is displayed.
TableEditorBase::TableEditorBase(const TableLayout& layout, const EditorLook& look, QWidget* parent)
    : ViewBase(parent), m_layout(layout), m_look(look), m_service(std::make_unique<devcom::HvService>())
{
}

// Defaulted here, where HvService.h is included and the type m_service holds is complete for its
// destruction.
TableEditorBase::~TableEditorBase() = default;

QString TableEditorBase::pick(const QString& german, const QString& english) const
{
    return lang::pick(m_languageId, german, english);
}

// --- The form --------------------------------------------------------------------------------

QGroupBox* TableEditorBase::buildForm(int settingsHeight)
{
    // The texts set below are German; InitLanguage replaces them for English. The settings box is
    // returned so that the caller can add further fields to it, within the settingsHeight it asked
    // for.
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();
    const QFont verdana(QStringLiteral("Verdana"));

    auto* picture = makeControl<QLabel>(c, QStringLiteral("Picture1"), kLeft, 120, 1260, 810);
    picture->setPixmap(keyPicture(m_look.keyColor, QString::fromLatin1(m_look.pictureText)));
    auto* title = makeControl<QLabel>(c, QStringLiteral("lblDevices"), 1560, 240, 6960, 285);
    title->setText(QString::fromUtf8(m_look.titleDe));
    title->setFont(verdana);
    m_state = addDeviceStateLabel(c, 1560, 600, 6960, 285);

    // The object names are keys, not decoration: captions and edit fields are looked up by them
    // later, so a name changed here must be changed in those lookups as well.
    m_listFrame = makeControl<QGroupBox>(c, QStringLiteral("frmZugriff"), kLeft, kListTop, kFrameWidth, kListHeight);
    m_listFrame->setTitle(QString::fromUtf8(m_look.listDe));
    m_listFrame->setFont(verdana);
    m_list = makeControl<QTreeWidget>(m_listFrame, QStringLiteral("ListView1"), 120, 300, 6240, kListHeight - 420);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("Geräte Name:"), QStringLiteral("IP-Adresse:"),
                             QString::fromUtf8(m_look.column3De)});
    m_list->header()->resizeSection(0, forms::twipsToPixels(1800));
    m_list->header()->resizeSection(1, forms::twipsToPixels(1800));
    // The click signals carry no mouse position, so eventFilter notes each press on the viewport
    // for SelectEntryInList.
    m_list->viewport()->installEventFilter(this);
    // A click on the row already selected changes no selection, so this signal is what fills the
    // fields from that row again, replacing text typed there since.
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { SelectEntryInList(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { SelectEntryInList(); });
    // A row highlighted from the keyboard (arrow keys, Home, End, Page Up/Down) is chosen as a click
    // chooses it. The row the list makes current when the focus comes in is highlighted by no one:
    // it chooses nothing (Tab only moves the focus).
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> highlighted = m_list->selectedItems();
        if (!highlighted.isEmpty())
            chooseRow(highlighted.first());
    });

    auto* cancel = makeControl<QPushButton>(m_listFrame, QStringLiteral("cmdCancel"), kButtonLeft, 300, kButtonWidth,
                                            kButtonHeight);
    cancel->setText(QStringLiteral("Beenden"));
    cancel->setFont(verdana);
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });
    auto* clean = makeControl<QPushButton>(m_listFrame, QStringLiteral("cmdDefault"), kButtonLeft, 780, kButtonWidth,
                                           kButtonHeight);
    clean->setText(QStringLiteral("Alle löschen"));
    clean->setFont(verdana);
    connect(clean, &QPushButton::clicked, this, [this] { DefaultSettings(); });

    // The blocks are stacked by sums: the settings start at 1080 + 4260 + 120 = 5460, and with a
    // settingsHeight of 1500 the progress bar would start at 5460 + 1500 + 120 = 7080.
    const int settingsTop = kListTop + kListHeight + 120;
    m_settings = makeControl<QGroupBox>(c, QStringLiteral("frmSettings"), kLeft, settingsTop, kFrameWidth,
                                        settingsHeight);
    m_settings->setTitle(QStringLiteral("Bearbeitung der Einträge"));
    m_settings->setFont(verdana);
    auto* nameLabel = makeControl<QLabel>(m_settings, QStringLiteral("lblDeviceName"), 120, 390, 1800, 255);
    nameLabel->setText(QStringLiteral("Geräte Name:"));
    nameLabel->setFont(verdana);
    m_chooser = makeControl<QComboBox>(m_settings, QStringLiteral("comboDeviceName"), 2040, 330, 1800, 315);
    // An entry may be typed as well as picked. NoInsert keeps typed text from becoming a further
    // item, which would break the match between item index and entry number.
    m_chooser->setEditable(true);
    m_chooser->setInsertPolicy(QComboBox::NoInsert);
    m_chooser->setFont(QFont());
    connect(m_chooser, &QComboBox::activated, this, [this] { comboDeviceName_Click(); });
    auto* ipLabel = makeControl<QLabel>(m_settings, QStringLiteral("lblIPadresse"), 120, 810, 1800, 255);
    ipLabel->setText(QStringLiteral("IP-Adresse:"));
    ipLabel->setFont(verdana);
    for (int i = 0; i < 4; ++i) {
        // The fields start at 2040, 2640, 3240 and 3840; each is 540 wide, which leaves a gap of
        // 60.
        auto* f = makeControl<QLineEdit>(m_settings, ip(i), 2040 + 600 * i, 780, 540, 285);
        f->setAlignment(Qt::AlignCenter);
        f->setFont(QFont());
    }
    auto* remove = makeControl<QPushButton>(m_settings, QStringLiteral("cmdRemove"), kButtonLeft, 300, kButtonWidth,
                                            kButtonHeight);
    remove->setText(QStringLiteral("Löschen"));
    remove->setFont(verdana);
    connect(remove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    auto* save = makeControl<QPushButton>(m_settings, QStringLiteral("cmdSave"), kButtonLeft, 780, kButtonWidth,
                                          kButtonHeight);
    save->setText(QStringLiteral("Hinzufügen"));
    save->setFont(verdana);
    connect(save, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    const int progressTop = settingsTop + settingsHeight + 120;
    m_progress = makeControl<QProgressBar>(c, QStringLiteral("prgBusy"), kLeft, progressTop, kFrameWidth, 255);
    m_progress->setRange(0, 100);
    m_progress->hide();

    resize(forms::twipsSize(kLeft + kFrameWidth + kLeft, progressTop + 255 + kLeft));
    return m_settings;
}

// buildForm must have run before this, since refreshDisplay uses the list and the chooser without
// testing them.
void TableEditorBase::UserControl_Initialize()
{
    ResizeScrolledWindow();
    // No device object yet: the list shows the all-zero image and nothing is read.
    refreshDisplay();
    if (scrolledWindow())
        scrolledWindow()->ArrangeConstituentControls();
}

// Replaces captions for English only. Any other language returns at once and leaves the texts as
// they stand, which after buildForm means German.
void TableEditorBase::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    setCaption(this, QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    setCaption(this, QStringLiteral("cmdDefault"), QStringLiteral("Clean all"));
    setCaption(this, QStringLiteral("cmdSave"), QStringLiteral("Add"));
    setCaption(this, QStringLiteral("cmdRemove"), QStringLiteral("Remove"));
    setCaption(this, QStringLiteral("lblDeviceName"), QStringLiteral("Device Name:"));
    setCaption(this, QStringLiteral("lblDevices"), QString::fromUtf8(m_look.titleEn));
    setCaption(this, QStringLiteral("lblIPadresse"), QStringLiteral("IP Address:"));
    if (m_list)
        m_list->setHeaderLabels({QStringLiteral("Device Name:"), QStringLiteral("IP Address:"),
                                 QString::fromUtf8(m_look.column3En)});
    setCaption(this, QStringLiteral("frmSettings"), QStringLiteral("Settings"));
    setCaption(this, QStringLiteral("frmZugriff"), QString::fromUtf8(m_look.listEn));
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant TableEditorBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    // The language is set before anything is read, because pick words the messages by it.
    m_languageId = readParams(UserData).LanguageId;
    InitLanguage(m_languageId);
    m_online = objDevCom != nullptr;

    m_position = devicePosition(objDeviceNode);
    // Comes after InitLanguage, so the fitting works on the captions of the chosen language.
    fitControlsToText();
    // The early return leaves m_position at -1. ReadRegisters and mayChange test for that value,
    // so a later save online is refused as well.
    if (m_position == -1) {
        if (m_online)
            showState(pick(QStringLiteral("Die Gerätebeschreibung nennt keine Position: es wurde nichts gelesen."),
                           QStringLiteral("The device description names no position: nothing was read.")));
        return {};
    }
    int32_t length = 0;
    clsConvertXml().GetTableLength(objDeviceNode, m_layout.table, length);
    // Clamped so that 0 is the one value meaning no table; ReadRegisters, mayChange and
    // entriesInTable test for it.
    m_readCount = std::max(length, 0);
    // The table is always that of the controller itself.
    m_position = 0;
    // Offline this returns without touching the image, and refreshDisplay then draws the image as
    // it stands.
    ReadRegisters();
    refreshDisplay();
    return {};
}

// --- Device access ---------------------------------------------------------------------------

void TableEditorBase::showState(const QString& problem)
{
    showDeviceState(m_state, problem);
}

void TableEditorBase::tell(const QString& text)
{
    forms::MsgBox::show(this, text, QString(), forms::MsgBox::Icon::Critical, forms::MsgBox::Buttons::Ok);
}

// Fetches R0 to R(m_readCount - 1) in one call and records in m_tableRead whether that worked.
// Offline or without a position it changes nothing. It does not redraw the list, so its callers
// follow it with refreshDisplay.
void TableEditorBase::ReadRegisters()
{
    forms::Hourglass hourglass;
    if (!m_online || m_position == -1)
        return;
    if (m_readCount <= 0) {
        m_tableRead = false;
        showState(pick(QStringLiteral("Die Gerätebeschreibung hat keine Tabelle %1."),
                       QStringLiteral("The device description has no table %1."))
                      .arg(m_layout.table));
        return;
    }
    // Read into a copy: a failed read leaves the image as it was.
    RegisterImage fresh = m_image;
    QString why;
    const int32_t err = guarded([&] { return devCom()->VbRegSyncReadReq(m_position, m_layout.table, 0, m_readCount,
                                                                         fresh.data()); },
                                why);
    // A failed read after a good one also clears the flag: the old image stays in memory, but its
    // values are hidden and changes are refused until a read succeeds.
    m_tableRead = err == ComErrNo;
    if (m_tableRead) {
        // Beyond the table the controller holds nothing.
        std::fill(fresh.begin() + std::min<int32_t>(m_readCount, static_cast<int32_t>(fresh.size())), fresh.end(), 0);
        // With m_readCount at 48, the fill has cleared index 48 onward, so nothing left there by
        // earlier edits survives in the image.
        m_image = fresh;
        showState(QString());
    } else {
        showState(pick(QStringLiteral("Tabelle %1, R0..R%2 nicht gelesen (%3)"),
                       QStringLiteral("Table %1, R0..R%2 not read (%3)"))
                      .arg(m_layout.table)
                      .arg(m_readCount - 1)
                      .arg(why));
    }
}

// Writes the image to the controller between lifting the write protection and setting it again,
// stopping at the first register that fails. Problems are gathered and told in a single message at
// the end. It returns true only if the lift, each register and the renewed protection succeeded;
// on false the caller has to read the table back, as the message announces.
bool TableEditorBase::WriteRegisters()
{
    forms::Hourglass hourglass;
    // commit calls this method only when online, that is, when RefreshData was given a device
    // object.
    IHvDeviceObj* dev = devCom().get();
    const int table = m_layout.table;
    QStringList problems;
    QString why;
    LockedFocus focus;   // the write locks the controls: the focus comes back after it
    // The focus has to be noted before setBusy disables the frames, since Qt takes the focus away
    // from a disabled widget.
    focus.before(this);
    setBusy(true);
    focus.locked();
    int written = 0;
    // The argument 0 lifts the protection; the call after the loop passes -1 to set it again.
    const int32_t lifted = guarded([&] { return m_service->WriteProtectionReq(dev, 0); }, why);
    // Whether the controller may be open to writes now (the lift taken, or its answer lost).
    const bool mayBeOpen = lifted == ComErrNo || comErrAnswerLost(lifted);
    if (lifted != ComErrNo) {
        // An answer lost may hide a command the controller took: told as not known, not as a fact.
        problems << (comErrAnswerLost(lifted)
                         ? pick(QStringLiteral("Der Schreibschutz wurde vielleicht aufgehoben: %1. Es wurde nichts geschrieben."),
                                QStringLiteral("The write protection was perhaps abolished: %1. Nothing was written."))
                               .arg(answerLostText(lifted, m_languageId))
                         : pick(QStringLiteral("Der Schreibschutz wurde nicht aufgehoben (%1); es wurde nichts geschrieben."),
                                QStringLiteral("The write protection was not abolished (%1); nothing was written."))
                               .arg(why));
    } else {
        // One register per call lets a message name the place where writing stopped: if R5 fails,
        // R0 to R4 were written and the rest from R5 on were not.
        for (int r = 0; r < m_readCount; ++r) {
            const int32_t err = guarded(
                [&] { return dev->VbRegSyncWriteReq(m_position, table, r, 1, &m_image[static_cast<size_t>(r)]); }, why);
            if (err != ComErrNo) {
                QString done = r == 0 ? pick(QStringLiteral("Kein Register wurde geschrieben"),
                                             QStringLiteral("No register was written"))
                                      : pick(QStringLiteral("R0 bis R%1 wurden geschrieben"),
                                             QStringLiteral("R0 to R%1 were written"))
                                            .arg(r - 1);
                // With 48 registers and the answer lost at R5, the text says R0 to R4 were written
                // and R6 to R47 were not, leaving R5 itself open. At R47 nothing follows, so the
                // last part is empty.
                if (comErrAnswerLost(err)) {
                    // R<r> may have been taken; only the registers after it were surely not written.
                    const QString rest = r + 1 > m_readCount - 1
                                             ? QString()
                                             : pick(QStringLiteral(", R%1 bis R%2 nicht"), QStringLiteral(", R%1 to R%2 were not"))
                                                   .arg(r + 1)
                                                   .arg(m_readCount - 1);
                    problems << pick(QStringLiteral("Tabelle %1: R%2: %3. %4%5."), QStringLiteral("Table %1: R%2: %3. %4%5."))
                                    .arg(table)
                                    .arg(r)
                                    .arg(answerLostText(err, m_languageId))
                                    .arg(done, rest);
                    break;
                }
                problems << pick(QStringLiteral("Tabelle %1: R%2 wurde nicht geschrieben (%3). %4, R%2 bis R%5 nicht."),
                                 QStringLiteral("Table %1: R%2 was not written (%3). %4, R%2 to R%5 were not."))
                                .arg(table)
                                .arg(r)
                                .arg(why)
                                .arg(done)
                                .arg(m_readCount - 1);
                // Leaves only the loop: a return here would skip setting the write protection
                // again.
                break;
            }
            ++written;
            if (written % kPaintEvery == 0) {
                // Integer percentage: with 48 registers the bar goes to 33 after 16, 66 after 32
                // and 100 after 48.
                setBusy(true, 100 * written / m_readCount);
                // User input is left out, so the window can repaint while no click or key starts
                // another command in the middle of the write.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
    }
    // The protection is set again whatever happened before.
    const int32_t set = guarded([&] { return m_service->WriteProtectionReq(dev, -1); }, why);
    // After a confirmed lift the renewed protection goes unmentioned; only an uncertain lift,
    // already reported above, gets this closing line.
    if (set == ComErrNo && lifted != ComErrNo && mayBeOpen)
        // A lift that may have taken is followed by a protection known to be set: the controller is closed.
        problems << pick(QStringLiteral("Der Schreibschutz wurde wieder gesetzt."),
                         QStringLiteral("The write protection was set again."));
    // If the lift was definitely refused, this run did not open the controller, so a failure to
    // set the protection again is not reported.
    if (set != ComErrNo && mayBeOpen)
        problems << (comErrAnswerLost(set)
                         ? pick(QStringLiteral("Ob der Schreibschutz wieder gesetzt wurde, ist nicht bekannt: %1. Ist er es "
                                               "nicht, bleibt die Steuerung für Schreibzugriffe offen, bis sie neu startet."),
                                QStringLiteral("Whether the write protection was set again is not known: %1. If it was not, "
                                               "the controller stays open to writes until it restarts."))
                               .arg(answerLostText(set, m_languageId))
                         : pick(QStringLiteral("Der Schreibschutz wurde nicht wieder gesetzt (%1): die Steuerung bleibt für "
                                               "Schreibzugriffe offen, bis sie neu startet."),
                                QStringLiteral("The write protection was not set again (%1): the controller stays open to "
                                               "writes until it restarts."))
                               .arg(why));
    // The frames are enabled before the focus returns, because a disabled widget cannot take it,
    // and the hourglass is released before the message box waits for the user.
    setBusy(false);
    focus.back();
    hourglass.release();
    if (!problems.isEmpty()) {
        tell(problems.join(u'\n') + u'\n'
             + pick(QStringLiteral("Die Tabelle wird vom Gerät neu gelesen."),
                    QStringLiteral("The table is read back from the device.")));
        return false;
    }
    return true;
}

// --- Conversions -----------------------------------------------------------------------------

int TableEditorBase::entriesInTable() const
{
    // How many entries the device's table has room for. While no length is known the full number
    // of the layout counts, so no row is greyed and no entry is refused as lying outside.
    return m_readCount > 0 ? m_layout.entriesWithin(m_readCount) : m_layout.entries;
}

// Appends to the list and the chooser, so both must be empty beforehand, as refreshDisplay makes
// them. Entry n lands at index n - 1 in both, and chooseRow and showRow depend on that match.
void TableEditorBase::DataToView()
{
    forms::Hourglass hourglass;
    const int inTable = entriesInTable();
    // A table that was not read shows its entries without values: the image holds none of the device's.
    const bool unread = m_online && !m_tableRead;
    for (int n = 1; n <= m_layout.entries; ++n) {
        QStringList texts = rowTexts(m_layout, m_image, n);
        // Starts at column 1, so an unread table still shows the entry names and only loses its
        // values.
        for (qsizetype c = 1; unread && c < texts.size(); ++c)
            texts[c].clear();
        auto* item = new QTreeWidgetItem(texts);
        // Entries beyond the device's table stay visible but disabled; they can still be named in
        // the chooser, where entryInTable refuses them.
        if (n > inTable)
            item->setDisabled(true);
        m_list->addTopLevelItem(item);
    }
    for (int n = 1; n <= m_layout.entries; ++n)
        m_chooser->addItem(entryName(n));
}

// Carries the edit fields into the image. The four address bytes and the editor's own fields must
// be accepted before storeEntry is reached, and a refused address byte has already been reported
// by takeByte. The entry number is not checked here: entryChosen and entryInTable must have passed
// first.
bool TableEditorBase::ViewToData()
{
    EntryFields fields;
    for (int i = 0; i < 4; ++i) {
        const auto byte = takeByte(ip(i), QStringLiteral("lblIPadresse"));
        if (!byte)
            return false;
        fields.address[static_cast<size_t>(i)] = *byte;
    }
    if (!readOwnFields(fields))
        return false;
    storeEntry(m_layout, m_image, entryOfName(m_chooser->currentText(), m_layout.entries), fields);
    // Runs after storeEntry, so that it works on the image with the new entry already in it.
    recount(m_layout, m_image);
    return true;
}

// Gives the field's value if byteEntry accepts it. Otherwise it tells the user, using the caption
// of the given label, puts the focus on the field and returns nothing.
std::optional<int> TableEditorBase::takeByte(const QString& field, const QString& captionLabel)
{
    const RegisterEntry entry = byteEntry(fieldText(field));
    if (entry.ok())
        return static_cast<int>(entry.value());
    const QString caption = captionWithoutAccessKey(this, captionLabel);
    // An emptied field gets back the text last put there by setFieldText: one shown as 192 and
    // then cleared shows 192 again. A wrong value is left standing for the user to correct.
    if (entry.empty()) {
        tellUser(m_languageId,
                 captionedText(caption, pick(QStringLiteral("kein Wert."), QStringLiteral("no value."))) + u' '
                     + nothingWrittenText(m_languageId),
                 false);
        setFieldText(field, m_shownFields.value(field));
    } else {
        tellUser(m_languageId, entry.refusal(caption, m_languageId), false);
    }
    if (auto* f = findControl<QLineEdit>(this, field))
        f->setFocus();
    return std::nullopt;
}

// Rebuilds the list and the chooser from the image and drops the choice, so the next save needs a
// new one. The address fields keep their text.
void TableEditorBase::refreshDisplay()
{
    // Both blockers hold until the method ends, so emptying and refilling the controls does not
    // reach the handlers meant for the user's choices.
    QSignalBlocker block(m_chooser);
    QSignalBlocker blockList(m_list);
    m_list->clear();
    m_chooser->clear();
    DataToView();
    // The chooser names no entry until the user chooses one again.
    m_chooser->setCurrentIndex(-1);
    m_chooser->setEditText(QString());
}

// Also remembers the text as the one shown, which takeByte restores when the field is left empty.
// Text set directly on the widget would not be remembered.
void TableEditorBase::setFieldText(const QString& name, const QString& text)
{
    if (auto* f = findControl<QLineEdit>(this, name)) {
        f->setText(text);
        m_shownFields.insert(name, text);
    }
}

QString TableEditorBase::fieldText(const QString& name) const
{
    // The cast serves only the lookup by name; nothing is altered. A field that is not found reads
    // as empty text.
    const auto* f = findControl<QLineEdit>(const_cast<TableEditorBase*>(this), name);
    return f ? f->text() : QString();
}

// The row counts from 1, like the entries. Values come from the texts in the list, not from the
// image, so the fields match what the user sees; a row outside the list leaves them unchanged.
void TableEditorBase::showRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row - 1);
    if (!item)
        return;
    // An entry shown without an address (its table not read) leaves the fields empty.
    const QString address = item->text(1);
    const QStringList bytes = address.split(u'.');
    // A part missing after the split gives an empty field, because value returns an empty string
    // for an index out of range.
    for (int i = 0; i < 4; ++i)
        setFieldText(ip(i), address.isEmpty() ? QString() : bytes.value(i));
    showOwnColumn(item->text(2));
}

// --- Choosing an entry -----------------------------------------------------------------------

bool TableEditorBase::eventFilter(QObject* watched, QEvent* event)
{
    // The position is in viewport coordinates, which is what itemAt expects. The event is still
    // passed on, so the list handles the press as usual.
    if (m_list && watched == m_list->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_pressPosition = static_cast<QMouseEvent*>(event)->position().toPoint();
    return ViewBase::eventFilter(watched, event);
}

void TableEditorBase::SelectEntryInList()
{
    // Goes by where the button was pressed, not where it was released. A press below the last row
    // finds no item, and chooseRow then does nothing.
    chooseRow(m_list->itemAt(m_pressPosition));
}

void TableEditorBase::chooseRow(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int row = m_list->indexOfTopLevelItem(item) + 1;
    if (row < 1 || row > m_chooser->count())
        return;
    // Selecting by index also sets the chooser's text, from which the next call and the commands
    // derive the entry number.
    m_chooser->setCurrentIndex(row - 1);
    // Called directly, because setCurrentIndex does not emit activated, the signal connected to
    // this handler.
    comboDeviceName_Click();
}

void TableEditorBase::comboDeviceName_Click()
{
    // Text that names no entry leaves m_chosen as it was, so the fields go back to the entry
    // chosen last; before any choice nothing is shown.
    const int n = entryOfName(m_chooser->currentText(), m_layout.entries);
    if (n > 0)
        m_chosen = n;
    if (m_chosen > 0)
        showRow(m_chosen);
}

// --- Commands --------------------------------------------------------------------------------

void TableEditorBase::setBusy(bool busy, int percent)
{
    // Disabling the two frames locks the list, the fields and the buttons together. The progress
    // bar lies outside both and is shown for as long as the lock lasts.
    if (m_listFrame)
        m_listFrame->setEnabled(!busy);
    if (m_settings)
        m_settings->setEnabled(!busy);
    if (m_progress) {
        m_progress->setValue(percent);
        m_progress->setVisible(busy);
    }
}

bool TableEditorBase::mayChange()
{
    // While the wait after a reboot runs, changes are refused without a message.
    if (m_wait)
        return false;
    // Offline the editor changes only its own image.
    if (!m_online)
        return true;
    if (m_position == -1) {
        tell(pick(QStringLiteral("Die Gerätebeschreibung nennt keine Position. Es wurde nichts geschrieben."),
                  QStringLiteral("The device description names no position. Nothing was written.")));
        return false;
    }
    if (m_readCount <= 0) {
        tell(pick(QStringLiteral("Die Gerätebeschreibung hat keine Tabelle %1. Es wurde nichts geschrieben."),
                  QStringLiteral("The device description has no table %1. Nothing was written."))
                 .arg(m_layout.table));
        return false;
    }
    // A write sends the whole image, so starting from one that was not read would overwrite the
    // device's other entries with values it never held.
    if (!m_tableRead) {
        tell(pick(QStringLiteral("Tabelle %1 konnte nicht gelesen werden. Es wurde nichts geschrieben; die Tabelle "
                                 "wird neu gelesen."),
                  QStringLiteral("Table %1 could not be read. Nothing was written; the table is read again."))
                 .arg(m_layout.table));
        // This command is refused even if the new read succeeds; the user then sees the current
        // table and can try again.
        readBack();
        return false;
    }
    return true;
}

bool TableEditorBase::entryChosen()
{
    // Goes by the chooser's text rather than m_chosen, which still holds the previous entry after
    // refreshDisplay has emptied the chooser.
    if (entryOfName(m_chooser->currentText(), m_layout.entries) > 0)
        return true;
    tell(pick(QStringLiteral("Kein Eintrag gewählt: wählen Sie \"%1\" bis \"%2\" unter \"%3\". Es wurde nichts "
                             "geschrieben."),
              QStringLiteral("No entry chosen: choose \"%1\" to \"%2\" under \"%3\". Nothing was written."))
             .arg(entryName(1), entryName(m_layout.entries), captionWithoutAccessKey(this, QStringLiteral("lblDeviceName"))));
    return false;
}

bool TableEditorBase::entryInTable()
{
    const int n = entryOfName(m_chooser->currentText(), m_layout.entries);
    // Relies on entryChosen having run: text that names no entry gives a number not above 0, which
    // would pass this test.
    if (n <= entriesInTable())
        return true;
    tell(pick(QStringLiteral("%1 liegt außerhalb der Tabelle %2, die die Gerätebeschreibung mit R0 bis R%3 angibt. "
                             "Es wurde nichts geschrieben."),
              QStringLiteral("%1 lies beyond table %2, which the device description gives as R0 to R%3. Nothing "
                             "was written."))
             .arg(entryName(n))
             .arg(m_layout.table)
             .arg(m_readCount - 1));
    return false;
}

void TableEditorBase::cmdSave_Click()
{
    // The checks stop at the first refusal, so the user gets at most one message, and the range is
    // tested only once an entry is known.
    if (!mayChange() || !entryChosen() || !entryInTable())
        return;
    // Kept so that a refused save puts the image back exactly as it was.
    const RegisterImage before = m_image;
    if (!ViewToData()) {
        m_image = before;
        return;
    }
    commit();
}

// Removing is saving with zeros: the address fields are set to 0, the editor's own fields are
// cleared, and the result takes the same path through ViewToData and commit as a normal save.
void TableEditorBase::cmdRemove_Click()
{
    if (!mayChange() || !entryChosen() || !entryInTable())
        return;
    for (int i = 0; i < 4; ++i)
        setFieldText(ip(i), QStringLiteral("0"));
    clearOwnFields();
    if (ViewToData())
        commit();
}

void TableEditorBase::DefaultSettings()
{
    // Tested ahead of the question, so nobody is asked to confirm something the running wait would
    // refuse.
    if (m_wait)
        return;
    const auto answer = forms::MsgBox::show(
        this,
        pick(QStringLiteral("Sollen alle Einträge der Tabelle gelöscht werden?"),
             QStringLiteral("Delete every entry of the table?")),
        QString(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo, forms::MsgBox::Default::Second);
    // mayChange comes after the Yes, so its messages and its new read occur only for a confirmed
    // request. The question presets the second button, No.
    if (answer != forms::MsgBox::Result::Yes || !mayChange())
        return;
    cleanAll(m_layout, m_image);
    commit();
}

// Puts an edited image into effect. Online, each way out ends in readBack, at once or after the
// reboot wait, so the list finally shows what the device reports and not merely what was sent.
void TableEditorBase::commit()
{
    if (!m_online) {
        // Nothing to write and nothing to reboot: the list shows the edited image.
        refreshDisplay();
        return;
    }
    if (!WriteRegisters()) {
        readBack();
        return;
    }
    // The list shows what the controller now holds before it is asked to take it.
    refreshDisplay();
    const auto answer = forms::MsgBox::show(this, lang::rebootQuestion(m_languageId), lang::rebootTitle(m_languageId),
                                            forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo);
    if (answer != forms::MsgBox::Result::Yes) {
        // Although the list was just redrawn from the image, the table is fetched again, so it
        // shows the controller's own answer without a restart.
        readBack();
        return;
    }
    QString why;
    if (guarded([&] { return m_service->ResetSoftwareReq(devCom().get()); }, why) != ComErrNo) {
        tell(pick(QStringLiteral("Der Neustart wurde nicht ausgeführt (%1)."),
                  QStringLiteral("The reboot was not done (%1)."))
                 .arg(why));
        readBack();
        return;
    }
    // The controller restarts: the window stays responsive, the commands wait. The focus they
    // give away comes back at the end.
    m_focus.before(this);
    setBusy(true);
    m_focus.locked();
    // commit returns while the wait runs; a set m_wait is what mayChange and DefaultSettings test
    // to hold back further commands.
    m_wait = new TimedWait(
        this, kRebootWaitMs, [this](int percent) { setBusy(true, percent); },
        [this] {
            // Deleted later, because this callback is being run on behalf of that very object;
            // clearing the pointer right after lets the commands through again.
            m_wait->deleteLater();
            m_wait = nullptr;
            setBusy(false);
            m_focus.back();
            // If the controller does not answer yet, the state label gives the reason, the rows
            // lose their values, and the next command tries the read again.
            readBack();
        });
}

// A successful read replaces the image, dropping edits the device did not take. The list is
// redrawn either way; after a failed read online it shows the entry names alone.
void TableEditorBase::readBack()
{
    ReadRegisters();
    refreshDisplay();
}

} // namespace tvk::term::tables
