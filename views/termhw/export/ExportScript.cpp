/*
 * Runs the form on which a terminal's registers are picked, read and saved as a script.
 * RefreshData lists the coupler's terminals, and selecting one reads its channel count and enables
 * the matching boxes. Export checks the typed range, creates an ExportReader and lets a timer
 * drive it step by step. The end of the reading, a failure and Cancel meet in finishReading, which
 * frees the form and saves or tells the outcome. While m_reader is set the page is busy: Export
 * stays off, and Cancel stops the reading instead of closing the page.
 */
#include "views/termhw/export/ExportScript.h"

#include "platform/forms/DecimalSeparator.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/files/WholeFile.h"
#include "platform/forms/FileDialogs.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/MsgBox.h"
#include "platform/paths/AppPaths.h"
#include "platform/wait/OffWindow.h"
#include "platform/registry/RegAccess.h"
#include "platform/xml/Xml.h"
#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/ScrolledWindow.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/MyProgBar.h"
#include "views/termhw/pagebase/RegisterCall.h"

namespace tvk::termhw {

using forms::makeControl;

namespace exportpage {

// Layout of the form, twips.
constexpr int kFrameTop = 1020;
constexpr int kFrameHeight = 4335;
constexpr int kTerminalsWidth = 3000;
constexpr int kSelectionLeft = 3390;
constexpr int kSelectionWidth = 4830;
// Makes the header frame end flush with the selection frame: 240 + 7980 = 8220 = 3390 + 4830.
constexpr int kFormWidth = kSelectionLeft + kSelectionWidth - 240;
// Six channel boxes fit in a row: the last starts at 120 + 5 * 780 = 4020 and ends at 4740, inside
// the frame's 4830.
constexpr int kBoxStep = 780;
// Eight page boxes fit in one row: the last starts at 120 + 7 * 570 = 4110 and ends at 4620.
constexpr int kPageStep = 570;
constexpr int kButtonLeft = kSelectionLeft + kSelectionWidth + 180;
constexpr int kButtonWidth = 1455;
constexpr int kButtonHeight = 375;
// Entries of the coupler's type list (table 9) read at once: cell n is terminal position n.
constexpr int kTypeListLength = 255;

// Pairs control names with text numbers for the English form. The names are those that buildForm
// gives its controls, so a control renamed there has to be renamed here as well.
const CaptionId kCaptions[] = {
    {"lblType", 111},           {"fraTerminals", 4300},     {"fraSelection", 4301},   {"lblChannels", 4302},
    {"lblPages", 4303},         {"lblFirstRegister", 4304}, {"lblLastRegister", 4305}, {"lblDesc", 4306},
    {"cmdExport", 4307},        {"cmdCancel", 4021},
};

// The name matters beyond the layout: the checks of the register range find their caption labels
// by it.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* l = makeControl<QLabel>(parent, QLatin1String(name), left, top, width, 255);
    l->setText(text);
    return l;
}

} // namespace exportpage

ExportScript::ExportScript(QWidget* parent) : ViewBase(parent)
{
    // The controls must exist before InitLanguage captions them, and the fitting comes last
    // because the English texts differ in length from the German ones.
    buildForm();
    LanguageHelper helper;
    int32_t sub = 0;
    helper.GetThreadLanguage(m_languageId, sub);
    if (lang::isEnglish(m_languageId))
        InitLanguage();
    // With an interval of 0 the timer fires whenever the event loop gets round to it, so the next
    // step follows without a pause while the window can still paint and take clicks.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ExportScript::onStep);
    ResizeScrolledWindow();
    fitControlsToText();
}

ExportScript::~ExportScript()
{
    // Stopped first, so that no tick asks for a step while the reader is being taken down.
    m_timer.stop();
    // The reader sets R4 and R31 back when it is destroyed in the middle of a reading.
    m_reader.reset();
}

void ExportScript::buildForm()
{
    using namespace exportpage;
    QWidget* c = createScrolledWindow()->contents();

    auto* header = makeControl<QGroupBox>(c, QStringLiteral("Frame1"), 240, 150, kFormWidth, 735);
    label(header, "lblPos", QStringLiteral("Pos.:"), 240, 300, 570);
    m_valuePos = label(header, "lblValuePos", QString(), 810, 300, 700);
    label(header, "lblType", QStringLiteral("Typ:"), 1620, 300, 780);
    m_valueType = label(header, "lblValueType", QString(), 2400, 300, 4500);

    auto* terminals = makeControl<QGroupBox>(c, QStringLiteral("fraTerminals"), 240, kFrameTop, kTerminalsWidth, kFrameHeight);
    terminals->setTitle(QStringLiteral("Klemmen"));
    m_lvwTerminals = makeControl<QTreeWidget>(terminals, QStringLiteral("lvwTerminals"), 120, 300, kTerminalsWidth - 240,
                                              kFrameHeight - 420);
    m_lvwTerminals->setColumnCount(2);
    m_lvwTerminals->setHeaderLabels({QStringLiteral("Pos."), QStringLiteral("Typ")});
    m_lvwTerminals->setRootIsDecorated(false);
    m_lvwTerminals->setAllColumnsShowFocus(true);
    m_lvwTerminals->header()->setStretchLastSection(true);
    m_lvwTerminals->setColumnWidth(0, forms::twipsToPixels(675));
    // Fires for the user's selection and also for the one readTerminalList makes, which is how the
    // first terminal gets its channel boxes filled.
    connect(m_lvwTerminals, &QTreeWidget::currentItemChanged, this, [this] { onTerminalChosen(); });

    auto* selection = makeControl<QGroupBox>(c, QStringLiteral("fraSelection"), kSelectionLeft, kFrameTop, kSelectionWidth,
                                             kFrameHeight);
    selection->setTitle(QStringLiteral("Auswahl"));
    label(selection, "lblChannels", QStringLiteral("Kanäle:"), 120, 300, 2400);
    // Two rows of six. Index 7, labelled 8, lands in column 1 of the second row: left 120 + 780 =
    // 900, top 570 + 315 = 885.
    for (int i = 0; i < kExportMaxChannels; ++i) {
        auto* box = makeControl<QCheckBox>(selection, forms::controlName(QStringLiteral("chkChannel"), i),
                                           120 + (i % 6) * kBoxStep, 570 + (i / 6) * 315, kBoxStep - 60, 255);
        // Channels are shown counted from 1, while the index used for the device calls counts from
        // 0. The page boxes below show their index unchanged.
        box->setText(QString::number(i + 1));
        box->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [this] { updateExportButton(); });
        m_chkChannel[static_cast<size_t>(i)] = box;
    }
    label(selection, "lblPages", QStringLiteral("Registerseiten:"), 120, 1320, 2400);
    for (int i = 0; i < kExportMaxPages; ++i) {
        auto* box = makeControl<QCheckBox>(selection, forms::controlName(QStringLiteral("chkPage"), i),
                                           120 + i * kPageStep, 1590, kPageStep - 60, 255);
        box->setText(QString::number(i));
        box->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [this] { updateExportButton(); });
        m_chkPage[static_cast<size_t>(i)] = box;
    }
    label(selection, "lblFirstRegister", QStringLiteral("Erstes Register:"), 120, 2130, 2055);
    // The range fields keep what was typed: Export reads them whole and refuses a register beyond
    // the channel's, instead of exporting a range the user did not ask for.
    m_txtFirstRegister = makeControl<QLineEdit>(selection, QStringLiteral("txtFirstRegister"), 2250, 2100, 855, 285);
    m_txtFirstRegister->setText(QString::number(family::kRegFeature));
    m_txtFirstRegister->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(selection, "lblLastRegister", QStringLiteral("Letztes Register:"), 120, 2520, 2055);
    m_txtLastRegister = makeControl<QLineEdit>(selection, QStringLiteral("txtLastRegister"), 2250, 2490, 855, 285);
    m_txtLastRegister->setText(QString::number(kExportLastRegister));
    m_txtLastRegister->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(selection, "lblDesc", QStringLiteral("Beschreibung:"), 120, 2970, 2400);
    m_txtDesc = makeControl<QLineEdit>(selection, QStringLiteral("txtDesc"), 120, 3240, kSelectionWidth - 240, 285);

    m_prgRead = makeControl<MyProgBar>(c, QStringLiteral("prgRead"), 240, kFrameTop + kFrameHeight + 135, kFormWidth, 255);
    // An empty bar until a reading starts (a bar without a maximum would show full).
    m_prgRead->setMax(1);
    m_lblState = makeControl<QLabel>(c, QStringLiteral("lblState"), 240, kFrameTop + kFrameHeight + 480, kFormWidth, 510);
    m_lblState->setWordWrap(true);
    m_lblState->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cmdExport = makeControl<QPushButton>(c, QStringLiteral("cmdExport"), kButtonLeft, kFrameTop + 60, kButtonWidth,
                                           kButtonHeight);
    m_cmdExport->setText(QStringLiteral("&Exportieren..."));
    m_cmdExport->setEnabled(false);
    connect(m_cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    m_cmdCancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), kButtonLeft, kFrameTop + 540, kButtonWidth,
                                           kButtonHeight);
    m_cmdCancel->setText(QStringLiteral("&Abbrechen"));
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    scrolledWindow()->ArrangeConstituentControls();
}

void ExportScript::InitLanguage()
{
    applyEnglishCaptions(this, m_languageId, hwStrings(), exportpage::kCaptions);
    // The list's column headings are no controls of their own, so the caption table cannot reach
    // them. Without a text 4308 the German headings stay.
    if (const auto type = hwStrings().text(4308))
        m_lvwTerminals->setHeaderLabels({QStringLiteral("Pos."), *type});
}

QString ExportScript::boxTitle() const
{
    // The page's boxes are titled as its entry in the tree.
    return pick(QStringLiteral("Klemmen: Register Dokumentation"), QStringLiteral("Terminal: Register Documentation"));
}

QString ExportScript::pick(const QString& german, const QString& english) const
{
    return lang::pick(m_languageId, german, english);
}

void ExportScript::tell(const QString& text, bool problem)
{
    m_lblState->setText(text);
    // An empty style sheet takes back the red of an earlier problem.
    m_lblState->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

QVariant ExportScript::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    readParams(UserData);
    clsConvertXml convert;
    // Stays at -1 if no position is found, and the field is then left blank.
    int32_t pos = -1;
    convert.GetDevicePos(objDeviceNode, pos);
    m_valuePos->setText(pos >= 0 ? QString::number(pos) : QString());
    QString type;
    convert.GetDeviceDesc(objDeviceNode, m_languageId, type);
    m_valueType->setText(type);
    if (!isOnline()) {
        tell(pick(QStringLiteral("Offline: die Register der Klemmen können nur online gelesen werden."),
                  QStringLiteral("Offline: the registers of the terminals can be read online only.")),
             false);
        return {};
    }
    readTerminalList();
    return {};
}

// Rebuilds m_terminals and the visible list from one read of the coupler's type list, then selects
// the first row. If the read fails, both stay empty and the reason is shown.
void ExportScript::readTerminalList()
{
    m_terminals.clear();
    m_lvwTerminals->clear();
    std::array<int32_t, exportpage::kTypeListLength> list{};
    QString why;
    const DevComPtr device = devCom();
    const int32_t err = wait::offWindowThreadResult([&] {
        return registerCall(device, false, 0, family::kTypeListTable, 0, exportpage::kTypeListLength, list.data(), why);
    });
    if (err != ComErrNo) {
        tell(pick(QStringLiteral("Die Klemmenliste des Kopplers konnte nicht gelesen werden: "),
                  QStringLiteral("The coupler's terminal list could not be read: "))
                 + why,
             true);
        return;
    }
    // The station document names the terminals by their order numbers.
    const xml::Node devices = deviceNode().parentNode();
    // Starts at 1 because position 0 is the coupler itself, the position the list is read from.
    for (int position = 1; position < exportpage::kTypeListLength; ++position) {
        const int32_t entry = list[static_cast<size_t>(position)] & 0xFFFF;
        // The first unused cell ends the list; cells behind it are not looked at.
        if (entry == 0 || entry == 0xFFFF)
            break;
        // Skipped terminals still take up a position. If cell 1 has bit 15 set and cell 2 holds
        // 2791, the only row so far has position 2 and index 0.
        if (entry & 0x8000)
            continue;   // a digital terminal: no registers
        // The name made from the type number stands in until the station document supplies a
        // non-empty one for this position.
        TerminalRow row{position, entry, QStringLiteral("QT%1").arg(entry)};
        if (devices) {
            const xml::Node device = devices.selectSingleNode(QStringLiteral("Device[@Pos=%1]").arg(
                xml::xpathLiteral(QString::number(position))));
            const QString name = device ? device.attribute(QStringLiteral("Name")) : QString();
            if (!name.isEmpty())
                row.name = name;
        }
        m_terminals.push_back(row);
        auto* item = new QTreeWidgetItem(m_lvwTerminals, {QString::number(position), row.name});
        // Holds the index into m_terminals, not the position, as the two drift apart once a
        // digital terminal is skipped. Both places that look up the selected row rely on it.
        item->setData(0, Qt::UserRole, static_cast<int>(m_terminals.size() - 1));
    }
    if (m_terminals.empty()) {
        tell(pick(QStringLiteral("Die Station hat keine Klemme mit Registern."),
                  QStringLiteral("The station has no terminal with registers.")),
             false);
        return;
    }
    // Selecting the row runs onTerminalChosen at once, and with it another device call for the
    // terminal's layout.
    m_lvwTerminals->setCurrentItem(m_lvwTerminals->topLevelItem(0));
}

void ExportScript::onTerminalChosen()
{
    // Reset before anything is read, so that no selection, an offline page or a failed read leaves
    // the channel and page boxes off and unchecked.
    m_channelCount = 0;
    m_pageCount = 1;
    const QTreeWidgetItem* item = m_lvwTerminals->currentItem();
    if (item && isOnline()) {
        const TerminalRow& row = m_terminals.at(static_cast<size_t>(item->data(0, Qt::UserRole).toInt()));
        int32_t layout = 0;
        QString why;
        const DevComPtr device = devCom();
        if (wait::offWindowThreadResult([&] { return registerCall(device, false, row.position, 0, family::kRegLayout, layout, why); })
            == ComErrNo) {
            // The channel count is the high byte of the layout register: 0x0402 gives 4. It is
            // capped at 12 because there are no boxes for more.
            m_channelCount = std::min((layout >> 8) & 0xFF, kExportMaxChannels);
            // Taken from the type number alone: 2791 gives 4 pages, a type without an entry in the
            // page table gives 1.
            m_pageCount = std::min(registerPageCount(row.type), kExportMaxPages);
            tell(QString(), false);
        } else {
            tell(pick(QStringLiteral("Die Kanalzahl der Klemme konnte nicht gelesen werden: "),
                      QStringLiteral("The terminal's channel count could not be read: "))
                     + why,
                 true);
        }
    }
    for (int i = 0; i < kExportMaxChannels; ++i) {
        QCheckBox* box = m_chkChannel[static_cast<size_t>(i)];
        box->setEnabled(i < m_channelCount);
        // A newly selected terminal starts with its first channel and page 0 checked, whatever was
        // checked for the one before.
        box->setChecked(i == 0 && m_channelCount > 0);
    }
    for (int i = 0; i < kExportMaxPages; ++i) {
        QCheckBox* box = m_chkPage[static_cast<size_t>(i)];
        box->setEnabled(i < m_pageCount && m_channelCount > 0);
        box->setChecked(i == 0 && m_channelCount > 0);
    }
    // A box whose state did not change emits no toggled signal, so the button is brought up to
    // date here in any case.
    updateExportButton();
}

void ExportScript::updateExportButton()
{
    // A box counts when it is enabled as well as checked. isEnabled() is also false while the
    // surrounding frame is disabled, so the result depends on the frame's state at that moment.
    const auto anyChecked = [](const auto& boxes) {
        return std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox* b) { return b->isEnabled() && b->isChecked(); });
    };
    m_cmdExport->setEnabled(!m_reader && isOnline() && m_channelCount > 0 && anyChecked(m_chkChannel) && anyChecked(m_chkPage));
}

void ExportScript::setChoosing(bool enabled)
{
    // The frames are switched before updateExportButton looks at the boxes, which would otherwise
    // still count as disabled. Boxes that onTerminalChosen disabled themselves stay off when their
    // frame is enabled again.
    for (QWidget* w : std::initializer_list<QWidget*>{m_lvwTerminals, findChild<QGroupBox*>(QStringLiteral("fraSelection"))})
        w->setEnabled(enabled);
    updateExportButton();
}

void ExportScript::cmdExport_Click()
{
    const QTreeWidgetItem* item = m_lvwTerminals->currentItem();
    // A reading in progress must not be replaced, because m_reader owns the bracket that may be
    // open on the terminal.
    if (m_reader || !item || !isOnline())
        return;
    const std::optional<int> first = typedRegister(m_txtFirstRegister, QStringLiteral("lblFirstRegister"));
    if (!first)
        return;
    const std::optional<int> last = typedRegister(m_txtLastRegister, QStringLiteral("lblLastRegister"));
    if (!last)
        return;
    const TerminalRow& row = m_terminals.at(static_cast<size_t>(item->data(0, Qt::UserRole).toInt()));
    ExportChoice choice;
    choice.position = row.position;
    // Goes up to the terminal's own channel count, so the boxes beyond it cannot enter the choice.
    for (int i = 0; i < m_channelCount; ++i) {
        if (m_chkChannel[static_cast<size_t>(i)]->isChecked())
            choice.channels.push_back(i);
    }
    for (int i = 0; i < m_pageCount; ++i) {
        if (m_chkPage[static_cast<size_t>(i)]->isChecked())
            choice.pages.push_back(i);
    }
    choice.firstRegister = *first;
    choice.lastRegister = *last;
    // This decides whether the terminal is written to at all: with one page the reader just reads,
    // and the code word below goes unused.
    choice.paged = m_pageCount > 1;
    choice.codeWord = devcom::terminalCodeWord();
    if (choice.channels.empty() || choice.pages.empty())
        return;
    if (choice.firstRegister > choice.lastRegister) {
        // Both fields named with what they hold: neither is changed to fit the other.
        const QString text = orderReason(findChild<QLabel*>(QStringLiteral("lblFirstRegister"))->text(),
                                         m_txtFirstRegister->text(),
                                         findChild<QLabel*>(QStringLiteral("lblLastRegister"))->text(),
                                         m_txtLastRegister->text(), m_languageId)
            + QStringLiteral(". ") + noFileWritten();
        tell(text, true);
        forms::MsgBox::show(this, text, boxTitle(), forms::MsgBox::Icon::Exclamation);
        return;
    }
    // Kept for finishReading, which builds the script long after this method has returned and row
    // and choice are gone.
    m_perChannel = choice.channels.size() > 1;
    m_exportedType = row.type;
    // Noted before setChoosing(false), since disabling the focused control moves the focus
    // elsewhere.
    m_focusBeforeExport = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : m_cmdExport;
    // Created before setChoosing(false), whose update of the Export button checks m_reader.
    m_reader = std::make_unique<ExportReader>(devCom(), choice);
    m_prgRead->setMax(m_reader->stepCount());
    m_prgRead->setValue(0);
    tell(pick(QStringLiteral("Die Register werden gelesen..."), QStringLiteral("Reading the registers...")), false);
    setChoosing(false);
    // A reader without steps is done from the start, for example when register 31 alone is asked
    // for on a terminal without pages. The outcome is then handled directly, without the timer.
    if (m_reader->state() != ExportReader::State::Reading)
        finishReading(m_reader->state());
    else
        m_timer.start();
}

// Returns the register in the field, or nothing once the user has been told why, so a caller can
// simply leave. An entry of 64 is refused, as the range ends at 63. label is the object name of
// the caption, through which the message shows the caption in the current language.
std::optional<int> ExportScript::typedRegister(QLineEdit* field, const QString& label)
{
    const RegisterEntry entry = RegisterEntry::read(field->text(), EntryFormat::Decimal, {0, kExportLastRegister});
    if (entry.ok())
        return static_cast<int>(entry.value());
    const QString caption = findChild<QLabel*>(label)->text();
    const QString why = entry.empty()
        ? captionedText(caption, pick(QStringLiteral("kein Wert eingegeben; erwartet wird eine Zahl zwischen 0 und %1"),
                                      QStringLiteral("no value entered; enter a number between 0 and %1"))
                                     .arg(kExportLastRegister))
        : entry.reason(caption, m_languageId);
    const QString text = why + QStringLiteral(". ") + noFileWritten();
    tell(text, true);
    forms::MsgBox::show(this, text, boxTitle(), forms::MsgBox::Icon::Exclamation);
    // Comes after the box has closed, so that the cursor ends up in the field to be corrected.
    field->setFocus();
    return std::nullopt;
}

QString ExportScript::noFileWritten() const
{
    return pick(QStringLiteral("Es wurde keine Datei geschrieben."), QStringLiteral("No file was written."));
}

// Closes the page when nothing is being read; otherwise it ends the reading, and a second press is
// needed to close.
void ExportScript::cmdCancel_Click()
{
    if (!m_reader) {
        raiseReqUnload();
        return;
    }
    // Cancel stops the reading; the page stays open.
    m_timer.stop();
    // Setting R4 and R31 back runs off the window's thread as the steps do.
    ExportReader* reader = m_reader.get();
    wait::offWindowThread([reader] { reader->cancel(); });
    if (!m_reader)
        return;
    finishReading(ExportReader::State::Cancelled);
}

void ExportScript::onStep()
{
    if (!m_reader) {
        m_timer.stop();
        return;
    }
    // The step's request runs off the window's thread: a station that stalls holds no painting. A
    // tick that comes while a step waits for its answer takes no step of its own.
    if (m_stepping)
        return;
    // Marks the step as under way, since the wait below still lets timer ticks through.
    m_stepping = true;
    ExportReader* reader = m_reader.get();
    const ExportReader::State state = wait::offWindowThreadResult([reader] { return reader->step(); });
    m_stepping = false;
    // Cancel can be pressed during the wait. If it has ended the reading, m_reader is empty and
    // the outcome has already been told.
    if (!m_reader)
        return;
    m_prgRead->setValue(m_reader->stepsDone());
    if (state == ExportReader::State::Reading)
        return;
    // Stopped before finishReading, whose boxes and file dialog run an event loop in which the
    // timer would go on ticking.
    m_timer.stop();
    finishReading(state);
}

void ExportScript::finishReading(ExportReader::State state)
{
    // Emptying m_reader marks the page as free, which setChoosing needs to enable Export again.
    // The local pointer keeps the reader's pages, failure and restore problems alive until this
    // method ends.
    const std::unique_ptr<ExportReader> reader = std::move(m_reader);
    setChoosing(true);
    // Follows setChoosing(true), because a disabled control cannot take the focus.
    restoreFocusAfterExport();
    const bool german = !lang::isEnglish(m_languageId);
    QString restore;
    // Collects one line for each register that could not be set back; the text is appended to the
    // message of a failed or cancelled reading.
    for (const ExportCallFailure& f : reader->restoreProblems()) {
        // A setting back whose answer was lost may have taken: not known, not "not set back".
        restore += u'\n'
            + (comErrAnswerLost(f.code)
                   ? pick(QStringLiteral("Ob Register %1 zurückgesetzt wurde, ist nicht bekannt: ").arg(f.reg),
                          QStringLiteral("Whether register %1 was set back is not known: ").arg(f.reg))
                   : pick(QStringLiteral("Register %1 wurde nicht zurückgesetzt: ").arg(f.reg),
                          QStringLiteral("Register %1 was not set back: ").arg(f.reg)))
            + f.text(german);
    }
    const QString nothingWritten = noFileWritten();
    bool saved = false;
    if (state == ExportReader::State::Done) {
        // A reading that ran to its end has set R4 and R31 back itself.
        const QString stamp = exportStamp(m_clock ? m_clock() : QDateTime::currentDateTime(), forms::interfaceDateLocale(m_languageId));
        saved = saveScript(exportScriptText(reader->pages(), m_txtDesc->text(), stamp, german, m_perChannel, m_exportedType));
    } else if (state == ExportReader::State::Failed) {
        const ExportCallFailure& f = reader->failure();
        // The reader's writes serve the paging, so a failed one is told as a page that could not
        // be selected. The text of f adds which register it was.
        const QString what = f.write ? pick(QStringLiteral("Die Registerseite konnte nicht gewählt werden: "),
                                            QStringLiteral("The register page could not be selected: "))
                                     : pick(QStringLiteral("Lesen fehlgeschlagen: "), QStringLiteral("Read failed: "));
        const QString text = what + f.text(german) + u'\n' + nothingWritten + restore;
        tell(text, true);
        forms::MsgBox::show(this, text, boxTitle(), forms::MsgBox::Icon::Critical);
    } else {
        // Shown as a problem just when a register may not have been set back; a plain cancel is no
        // error.
        tell(pick(QStringLiteral("Abgebrochen. "), QStringLiteral("Cancelled. ")) + nothingWritten + restore,
             !restore.isEmpty());
    }
    // After a save the bar stays full as a sign of success; otherwise it goes back to empty.
    if (!saved) {
        m_prgRead->setMax(1);
        m_prgRead->setValue(0);
    }
    // Emitted last, when the boxes are closed and the controls are usable again.
    emit exportFinished(saved);
}

void ExportScript::restoreFocusAfterExport()
{
    // Back where the user was (the Export button when pressed there), before any box of the outcome, so
    // that the box hands the focus back to it; one Space more must not close the page by Cancel.
    QWidget* target = m_focusBeforeExport;
    m_focusBeforeExport.clear();
    // The remembered control may be gone, disabled or hidden by now. Export is the next choice,
    // and the terminal list takes over when Export is off.
    if (!target || !target->isEnabled() || !target->isVisibleTo(this))
        target = m_cmdExport->isEnabled() ? static_cast<QWidget*>(m_cmdExport) : m_lvwTerminals;
    QWidget* now = QApplication::focusWidget();
    if (now && now != m_cmdCancel && isAncestorOf(now))
        return; // moved on by the user meanwhile (only Cancel stands in for a disabled control)
    target->setFocus(Qt::OtherFocusReason);
}

// Returns the chosen path, or an empty one when the user backs out. m_chooseFile, when set,
// answers in place of the dialog.
QString ExportScript::chooseFile()
{
    const QString folder = paths::terminalScriptFolder();
    // Creates the folder if it is missing, so that the dialog can open in it.
    QDir().mkpath(folder);
    const QString filter = QStringLiteral("Terminal XML Script (*.xml)");
    if (m_chooseFile)
        return m_chooseFile(folder, filter);
    QFileDialog dialog(this, pick(QStringLiteral("Script speichern"), QStringLiteral("Save script")), folder, filter);
    forms::prepareFileDialog(dialog);
    // The folder the dialog opens in is a place of its side bar, named as Terminal Script-Init names it.
    forms::setDialogPlaces(dialog, {{folder, pick(QStringLiteral("Terminal (eigene)"), QStringLiteral("Terminal (mine)"))}});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool ExportScript::saveScript(const QString& text)
{
    // What is written must read back as a script.
    xml::Document check;
    // Checked before a file name is asked for, so a text that does not parse leaves no file
    // behind.
    if (!check.loadXML(text)) {
        const QString problem = pick(QStringLiteral("Das Script ist kein gültiges XML: "), QStringLiteral("The script is no valid XML: "))
            + check.parseError().text();
        tell(problem, true);
        forms::MsgBox::show(this, problem, boxTitle(), forms::MsgBox::Icon::Critical);
        return false;
    }
    // A name without a suffix gets .xml below, also when it came from m_chooseFile, which bypasses
    // the dialog's default suffix: "motor" becomes "motor.xml", while "motor.txt" stays as it is.
    QString path = chooseFile();
    if (path.isEmpty()) {
        tell(pick(QStringLiteral("Nicht gespeichert."), QStringLiteral("Not saved.")), false);
        return false;
    }
    // The dialog's default extension.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    QString why;
    // The script carries no XML declaration, and UTF-8 is what XML assumes in that case.
    if (!files::writeWholeFile(path, text.toUtf8(), &why)) {
        const QString problem = pick(QStringLiteral("Die Datei konnte nicht geschrieben werden: "),
                                     QStringLiteral("The file could not be written: "))
            + QDir::toNativeSeparators(path) + QStringLiteral(" (") + why + u')';
        tell(problem, true);
        forms::MsgBox::show(this, problem, boxTitle(), forms::MsgBox::Icon::Critical);
        return false;
    }
    tell(pick(QStringLiteral("Gespeichert: "), QStringLiteral("Saved: ")) + QDir::toNativeSeparators(path), false);
    return true;
}

} // namespace tvk::termhw
