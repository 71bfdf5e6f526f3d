/*
 * Shows and writes a controller's flags, mapping numbers and terminal links, and polls its cycle
 * times while a measurement runs. RefreshData builds the grid, asks for the measurement's state,
 * and then lets ReadSettings and ShowData fill the pages; cmdApply_Click goes back through
 * takeView, writes, and reads again. m_settings holds the working registers and m_snapshot the
 * ones last read. The timer starts a background read, and m_pollRun numbers the polling runs:
 * RefreshData, Apply and Cancel each advance it, so a read begun earlier can be recognised and
 * dropped.
 */
#include "app/tools/frmControllerSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

#include "app/core/AppStrings.h"
#include "app/tools/ToolControls.h"
#include "app/tools/rules/ControllerRules.h"
#include "interfaces/ComError.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Twips.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/TypedEntries.h"
#include "viewkit/WriteProblem.h"

namespace tvk::tools {

using forms::controlName;
using C = ControllerRules;

namespace {

// Read in parallel with kFlagBits: the text at a position belongs to the bit at the same position,
// so both tables must be changed together.
const char* const kFlagTexts[9] = {"Nov RAM active", "Reserviert", "Large model", "Store NW Controller State in Memory",
                                   "Compare terminal configuration", "Pexil block confirmation", "Read system clock",
                                   "Clear outputs on Breakpoint", "Set cycle time by Halvren Gantrix"};
// Maps a check box to its bit in the flags register; box 2 stands for bit 4, for instance. Box 1
// has -1, no bit, and is passed over when flags are shown and when they are collected.
const int kFlagBits[9] = {0, -1, 4, 5, 6, 7, 8, 9, 11};
// The position is the option number that updateOrderOption returns and encodeFlags receives.
const char* const kOrderTexts[3] = {"ICO (input -> computing -> output)", "IOC (input -> output -> computing)",
                                    "CIO (computing -> input -> output)"};
// editTab1Reg(i): its register and label.
const std::pair<int, const char*> kEdits[7] = {
    {0, "Offset PLC-Input in fieldbusinterface"},  {1, "Length PLC-Inputimage in fieldbusinterface"},
    {2, "Offset PLC-Output in fieldbusinterface"}, {3, "Length PLC-Output in fieldbusinterface"},
    {15, "Number of remanent bytes"},              {12, "PLC cycle time [ms]"},
    {13, "PLC background  time [ms]"}};
// In the order of the cells in m_cycle: text i labels value i.
const char* const kCycleTexts[4] = {"Minimal PLC-Cycletime [ms]", "Maximum PLC-Cycletime  [ms]",
                                    "Current PLC-Cycletime  [ms]", "Average PLC-Cycletime  [ms]"};

// Column 2 of the terminal grid: the link codes as a drop-down list.
class LinkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The list belongs to the widget the view passes in as parent, so nothing here has to delete
    // it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->addItems(C::linkChoices());
        combo->setMaxVisibleItems(4);
        return combo;
    }
    // Selects the entry that matches the cell's text. The list cannot be typed into, so a text it
    // does not contain leaves the selection where it was.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    // The cell keeps the text and not the link code; takeView turns it back into a code with
    // linkCodeOf.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

} // namespace

// Answers -1 for a number outside the nine boxes as well as for the box without a bit: flagBit(2)
// is 4, flagBit(1) and flagBit(9) are both -1.
int frmControllerSetting::flagBit(int box)
{
    return box >= 0 && box < 9 ? kFlagBits[box] : -1;
}

// Builds the three pages, the state line and the buttons, and connects the timer without starting
// it. No device is known yet, so the terminal grid gets its columns here and its rows in
// buildGrid.
frmControllerSetting::frmControllerSetting(QWidget* parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmControllerSetting"));
    setWindowTitle(english() ? QStringLiteral("Controller: Settings") : QStringLiteral("Controller: Einstellungen"));
    QWidget* c = createContainer()->contents();
    QGroupBox* header = makeFrame(c, QStringLiteral("Frame2"), QString(), 120, 60, 8700, 560);
    makeLabel(header, QStringLiteral("lblType"), QStringLiteral("Typ:"), 240, 200, 900, 285);
    m_valueType = makeLabel(header, QStringLiteral("lblValueType"), QString(), 1200, 200, 7000, 285);

    m_tabs = forms::makeControl<QTabWidget>(c, QStringLiteral("sstabDiag"), 120, 720, 8700, 5500);
    auto* common = new QWidget;
    m_tabs->addTab(common, english() ? QStringLiteral("Common") : QStringLiteral("Allgemein"));
    for (int i = 0; i < 9; ++i) {
        // Boxes 0 and 1 share row 0, which works because box 1 is hidden below. Box 2 then stands
        // in row 1 and box 8 in row 7, at 240 + 7 * 390 = 2970 twips.
        const int row = i < 1 ? 0 : i - 1;
        m_flags[static_cast<size_t>(i)] = makeCheck(common, controlName(QStringLiteral("chkNWx"), i),
                                                    QString::fromLatin1(kFlagTexts[i]), 240, 240 + row * 390, 6000);
    }
    m_flags[1]->hide();
    // Boxes 2 and 8 are for display: the user cannot change them, so takeView hands their bits
    // back as they were shown.
    m_flags[2]->setEnabled(false);
    m_flags[8]->setEnabled(false);
    QGroupBox* order = makeFrame(common, QStringLiteral("fraPlcTermbusUpdate"), QStringLiteral("PLC terminal bus update"),
                                 240, 3400, 6000, 1500);
    for (int i = 0; i < 3; ++i)
        m_order[static_cast<size_t>(i)] = makeRadio(order, controlName(QStringLiteral("optPlcTermbusUpdate"), i),
                                                    QString::fromLatin1(kOrderTexts[i]), 200, 330 + i * 370, 5600);

    auto* mapping = new QWidget;
    m_tabs->addTab(mapping, QStringLiteral("Mapping"));
    // Field i stands for the register kEdits names and not for register i: field 4 shows R15,
    // field 5 shows R12.
    for (int i = 0; i < 7; ++i) {
        makeLabel(mapping, controlName(QStringLiteral("lblTab1Reg"), i), QString::fromLatin1(kEdits[i].second), 240,
                  270 + i * 380, 4500, 285);
        m_edits[static_cast<size_t>(i)] =
            forms::makeControl<QLineEdit>(mapping, controlName(QStringLiteral("editTab1Reg"), i), 4860, 240 + i * 380, 1200, 330);
    }
    m_grid = forms::makeControl<QTableView>(mapping, QStringLiteral("tdbgData"), 240, 2980, 8160, 2000);
    m_gridModel = new QStandardItemModel(0, 3, this);
    m_gridModel->setHorizontalHeaderLabels({QStringLiteral("Pos"), QStringLiteral("Description"), QStringLiteral("Link terminal")});
    m_grid->setModel(m_gridModel);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // The view does not take ownership of a column's delegate; the grid given as parent is what
    // deletes it.
    m_grid->setItemDelegateForColumn(2, new LinkDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::SelectedClicked);
    // The columns take 10, 25 and 55 percent of the width left after 20 pixels, so a tenth of it
    // stays free.
    const int gridWidth = forms::twipsToPixels(8160) - 20;
    m_grid->setColumnWidth(0, gridWidth * 10 / 100);
    m_grid->setColumnWidth(1, gridWidth * 25 / 100);
    m_grid->setColumnWidth(2, gridWidth * 55 / 100);

    auto* cycle = new QWidget;
    m_tabs->addTab(cycle, english() ? QStringLiteral("&Info Plc cycle time") : QStringLiteral("&Info SPS Zykluszeit"));
    m_measure = makeCheck(cycle, QStringLiteral("chkActivateTimeCycle"),
                          english() ? QStringLiteral("Enable cycletime measurement")
                                    : QStringLiteral("Aktivierung SPS Zykluszeit Messung "),
                          240, 240, 6000);
    // Ticked or cleared by the user, a box that showed neither is on or off from then on.
    connect(m_measure, &QCheckBox::clicked, this, [this] {
        // The clicked signal does not come from setCheckState or setChecked, so showing a state
        // does not run this. A click on a partly checked box makes it checked; the third state is
        // then taken away, and later clicks switch between on and off.
        if (m_measure->isTristate() && m_measure->checkState() != Qt::PartiallyChecked)
            m_measure->setTristate(false);
    });
    auto* frame = makeFrame(cycle, QStringLiteral("fraTab3"), QString(), 240, 720, 6000, 1900);
    m_cycleFrame = frame;
    for (int i = 0; i < 4; ++i) {
        m_cycleLabels[static_cast<size_t>(i)] = makeLabel(frame, controlName(QStringLiteral("lblDiag"), i),
                                                          QString::fromLatin1(kCycleTexts[i]), 240, 300 + i * 380, 3800, 285);
        m_cycleValues[static_cast<size_t>(i)] =
            makeLabel(frame, controlName(QStringLiteral("lblDiagValue"), i), QString(), 4200, 300 + i * 380, 1500, 285);
    }
    m_tabs->setCurrentIndex(0);

    // The state line and the buttons share the row below the pages: on a screen of 1280 x 800 the
    // window shows whole, its buttons in sight.
    createStateLine(c, 120, 6300, 5900, 720);
    m_apply = makeButton(c, QStringLiteral("cmdApply"), english() ? app::appString(500) : QStringLiteral("&Übernehmen"),
                         6165, 6300);
    QPushButton* cancel = makeButton(c, QStringLiteral("cmdCancel"),
                                     english() ? app::appString(501) : QStringLiteral("&Abbrechen"), 7520, 6300);
    connect(m_apply, &QPushButton::clicked, this, &frmControllerSetting::cmdApply_Click);
    connect(cancel, &QPushButton::clicked, this, &frmControllerSetting::cmdCancel_Click);
    connect(&m_timer, &QTimer::timeout, this, &frmControllerSetting::timerCycleTime_Timer);
    // The interval is set here, but polling starts only in RefreshData or Apply, once a
    // measurement is known to be on.
    m_timer.setInterval(kPollMs);
    container()->ArrangeConstituentControls();
    resize(forms::twipsSize(9100, 7150));
}

// Polling of the previous device ends before anything is asked of the new one. The grid is built
// before the settings are read because ReadSettings needs the number of terminals and ShowData
// needs the rows.
QVariant frmControllerSetting::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant&)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    // "Typ:" names the controller, as the common settings name the coupler.
    m_valueType->setText(objDeviceNode.attribute(QStringLiteral("Name")));
    stopAwaitingAnswer();
    clearState();
    m_tabs->setEnabled(isOnline());
    m_timer.stop();
    // A background read may still be out for the former device; with the run number advanced, its
    // result is dropped when it returns.
    ++m_pollRun;
    m_timer.setInterval(kPollMs);
    buildGrid();

    // A measurement whose state was not read is shown neither on nor off, and Apply leaves it as it
    // is until the user ticks or clears the box.
    bool state = false;
    // Offline counts as known and the service is not asked, so the box shows the false set above.
    // Online, an answer other than 0 makes the state unknown, and the box appears partly checked.
    m_measurementKnown = !isOnline() || service()->CycleTimeMeasurementStateReq(devCom().get(), state) == 0;
    m_measure->setTristate(!m_measurementKnown);
    m_measure->setCheckState(!m_measurementKnown ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    if (isOnline() && m_measurementKnown) {
        m_measurementOn = state;
        if (state)
            m_timer.start();
    }
    m_cycleFrame->setEnabled(m_measurementOn);
    ReadSettings();
    ShowData();
    return {};
}

// The first and the last Device element under the common parent get no row. With five elements
// there are three terminals, taken from devices[1] to devices[3], and the index is also the
// position shown. With two or fewer the count is held at 0 and the grid stays empty.
void frmControllerSetting::buildGrid()
{
    m_gridModel->removeRows(0, m_gridModel->rowCount());
    const xml::NodeList devices = deviceNode().parentNode().childElements(QStringLiteral("Device"));
    m_terminals = std::max(0, static_cast<int>(devices.size()) - 2);
    for (int t = 1; t <= m_terminals; ++t) {
        auto* pos = new QStandardItem(QString::number(t));
        auto* name = new QStandardItem(devices[static_cast<size_t>(t)].attribute(QStringLiteral("Name")));
        auto* link = new QStandardItem;
        pos->setEditable(false);
        name->setEditable(false);
        if (t > C::kWritableTerminals) {
            // Their links lie beyond the settings block: shown, never written.
            link->setEditable(false);
            link->setForeground(QBrush(QColor(Qt::gray)));
        }
        m_gridModel->appendRow({pos, name, link});
    }
}

// Reads the settings block, then the links beyond it, then the cycle times. Only the first read
// decides m_read and the Apply button; a failure of the others shows as question marks in their
// own places.
void frmControllerSetting::ReadSettings()
{
    m_read = readCouplerBlock(C::kTable, C::kCount, m_settings.data());
    if (m_read) {
        // Asks which further registers the links of this many terminals take up. A count of 0
        // means that the block already holds them all, and this counts as read without another
        // request.
        const auto [first, count] = C::upperLinkWindow(m_terminals);
        // The offset into m_settings equals the register number, so linkCode can find low and high
        // links in the same array.
        m_upperRead = count == 0 || readCells(0, C::kTable, first, count, m_settings.data() + first) == 0;
        const bool cycleRead = readCells(0, C::kCycleTable, 0, C::kCycleCount, m_cycle.data()) == 0;
        showCycleValues(cycleRead);
    }
    // Taken after the upper links were read, so the snapshot holds those too.
    m_snapshot = m_settings;
    m_apply->setEnabled(m_read);
}

// Fills the first two pages from m_settings; the cycle times are shown separately by
// showCycleValues. A successful read has to enable both pages again, because after a failed one
// they take no input.
void frmControllerSetting::ShowData()
{
    if (!m_read) {
        // Settings that were not read are no device's: no box ticked, no option chosen, no number
        // or link shown, and their pages take no input until a read succeeds.
        showNotRead(m_tabs->widget(0));
        showNotRead(m_tabs->widget(kMappingPage));
        for (int t = 1; t <= m_terminals; ++t)
            m_gridModel->item(t - 1, 2)->setText(QStringLiteral("?"));
        return;
    }
    // Each box shows one bit of this register. A value of 17, binary 10001, has bits 0 and 4 set
    // and so ticks boxes 0 and 2.
    const int32_t flags = m_settings[C::kFlagsRegister];
    for (int i = 0; i < 9; ++i) {
        if (kFlagBits[i] >= 0)
            m_flags[static_cast<size_t>(i)]->setChecked((flags >> kFlagBits[i]) & 1);
    }
    m_flags[2]->setEnabled(false);
    m_flags[8]->setEnabled(false);
    // Settings that were not read are no device's: their pages take no input until a read succeeds.
    m_tabs->widget(0)->setEnabled(m_read);
    m_tabs->widget(kMappingPage)->setEnabled(m_read);
    selectOption({{0, m_order[0]}, {1, m_order[1]}, {2, m_order[2]}}, C::updateOrderOption(flags));
    for (int i = 0; i < 7; ++i)
        m_edits[static_cast<size_t>(i)]->setText(
            m_read ? QString::number(m_settings[static_cast<size_t>(kEdits[i].first)]) : QString());
    for (int t = 1; t <= m_terminals; ++t) {
        // Links within the writable range came with the settings block; those above it count only
        // if their own read succeeded, and otherwise show a question mark.
        const bool known = m_read && (t <= C::kWritableTerminals || m_upperRead);
        m_gridModel->item(t - 1, 2)->setText(known ? C::linkText(C::linkCode(m_settings, t)) : QStringLiteral("?"));
    }
}

// Takes the outcome of the read as an argument, since m_cycle still holds earlier values after a
// failed poll and these must not appear as current.
void frmControllerSetting::showCycleValues(bool read)
{
    for (int i = 0; i < 4; ++i)
        m_cycleValues[static_cast<size_t>(i)]->setText(read ? C::cycleTimeText(m_cycle[static_cast<size_t>(i)], languageId())
                                                            : QStringLiteral("?"));
}

// Carries the controls into m_settings and returns false if a number was refused, with m_settings
// unchanged in that case. The caller must then stop before writing.
bool frmControllerSetting::takeView()
{
    // The numbers first: an entry that does not fit its register ends the Apply before anything else.
    std::array<uint16_t, 7> typed{};
    for (size_t i = 0; i < 7; ++i) {
        const int reg = kEdits[i].first;
        const std::optional<uint16_t> v =
            takeEntry(m_edits[i], QStringLiteral("%1 (R%2)").arg(QString::fromLatin1(kEdits[i].second)).arg(reg),
                      QString::number(m_snapshot[static_cast<size_t>(reg)]));
        if (!v) {
            m_tabs->setCurrentIndex(kMappingPage);
            return false;
        }
        typed[i] = *v;
    }
    // Runs only after all seven entries were accepted. Storing each one as it was checked would
    // leave the settings half changed when a later one is refused.
    for (size_t i = 0; i < 7; ++i)
        m_settings[static_cast<size_t>(kEdits[i].first)] = typed[i];
    // Indexed by bit and not by box. A bit without a box keeps an empty entry, which tells
    // encodeFlags that the view has no say in it.
    std::array<std::optional<bool>, 16> boxes{};
    for (int i = 0; i < 9; ++i) {
        if (kFlagBits[i] >= 0)
            boxes[static_cast<size_t>(kFlagBits[i])] = m_flags[static_cast<size_t>(i)]->isChecked();
    }
    const int order = selectedOption({{0, m_order[0]}, {1, m_order[1]}, {2, m_order[2]}});
    // Starts from the flags as read, so that bits without a control can be kept.
    m_settings[C::kFlagsRegister] = C::encodeFlags(m_snapshot[C::kFlagsRegister], boxes, order);
    std::vector<int> codes;
    for (int t = 1; t <= std::min(m_terminals, C::kWritableTerminals); ++t) {
        // A text that is no link code, such as a question mark, falls back to the code read for
        // that terminal.
        const std::optional<int> code = C::linkCodeOf(m_gridModel->item(t - 1, 2)->text());
        codes.push_back(code.value_or(C::linkCode(m_snapshot, t)));
    }
    // The codes cover terminals 1 up to the smaller of the terminal count and the writable limit,
    // in order, so the position in the list gives the terminal.
    C::packLinks(m_settings, codes);
    return true;
}

// Takes the view, writes settings and measurement under one lifting of the write protection,
// reports each part that failed, and reads everything back. The measurement is judged apart from
// the settings, because either can fail while the other succeeds.
void frmControllerSetting::cmdApply_Click()
{
    if (!isOnline() || !m_read)
        return;
    // A link still being chosen in the grid's open editor is the one written.
    if (!takeTypedEntries(this))
        return;
    clearState();
    if (!takeView())
        return;
    stopAwaitingAnswer();
    m_timer.stop();
    // A poll already out must not show old times over the outcome of this Apply, so its run ends
    // here.
    ++m_pollRun;
    // The measurement is switched as asked only when every step of it was taken: nothing is built on
    // a table that was not written, and the measurement is not started over statistics that were
    // not restarted. A step not taken is told, and the measurement keeps the state it had.
    const bool wanted = m_measure->checkState() == Qt::Checked;
    // A box still partly checked means that the state could not be read and the user has not
    // chosen one.
    const bool decided = m_measure->checkState() != Qt::PartiallyChecked;
    // Begins as success so that a restart that was not attempted is not reported as a failure; the
    // value -1 below does the same for the switching request.
    int32_t restarted = ComErrNo;
    int32_t switched = -1;   // not sent
    // The callback returns the result of the settings write in every case. Trouble with the
    // statistics or the switching leaves through the two captured variables and does not make the
    // settings look unwritten.
    const int32_t err = writeProtected([&] {
        const int32_t written = writeCells(0, C::kTable, 0, C::kCount, m_settings.data());
        if (written != ComErrNo)
            return written;
        if (!decided)
            return written;   // a measurement whose state is not known is left as it is
        if (wanted) {
            const auto restart = C::restartValues();
            restarted = writeCells(0, C::kCycleTable, 0, C::kCycleCount, restart.data());
            // Ends before the switching request, so switched stays at -1 and the measurement keeps
            // its state.
            if (restarted != ComErrNo)
                return written;
        }
        switched = service()->CycleTimeMeasurementReq(devCom().get(), wanted ? -1 : 0);
        return written;
    });
    if (restarted != ComErrNo)
        reportWriteFailure(C::kCycleTable, restarted);
    if (switched != ComErrNo && switched != -1)
        showError(writeProblem(7, wanted ? QStringLiteral("Zykluszeitmessung starten") : QStringLiteral("Zykluszeitmessung beenden"),
                               switched, describe(switched)),
                  writeProblem(9, wanted ? QStringLiteral("Start of the cycle-time measurement")
                                         : QStringLiteral("End of the cycle-time measurement"),
                               switched, describe(switched)));
    // Only an accepted request changes the remembered state. After a refused or unsent one, the
    // box below goes back to the state last known.
    if (switched == ComErrNo) {
        m_measurementOn = wanted;
        m_measurementKnown = true;
    }
    if (m_measurementKnown) {
        m_measure->setTristate(false);
        m_measure->setChecked(m_measurementOn);
    }
    m_cycleFrame->setEnabled(m_measurementOn);
    if (m_measurementOn)
        m_timer.start();
    else
        m_timer.stop();
    // Compares just the first kCount registers, the ones that were written. Links beyond them are
    // in the array too but take no part in an Apply.
    bool changed = false;
    for (int r = 0; r < C::kCount; ++r)
        changed = changed || m_settings[static_cast<size_t>(r)] != m_snapshot[static_cast<size_t>(r)];
    bool answerLost = false;
    if (protectionStep() == ProtectionStep::NotLifted) {
        // Told with the protection's step: nothing was written.
    } else if (err != 0) {
        answerLost = reportWriteFailure(C::kTable, err);
    } else if (changed && protectionStep() == ProtectionStep::Done) {
        // Asked only when the protection was set again properly as well; otherwise the problem
        // told about it stands alone.
        askReboot();
    }
    // Has to follow the comparison above, because it replaces both m_settings and m_snapshot.
    ReadSettings();
    ShowData();
    if (answerLost && !m_read)
        readBackWhenAnswering(0, C::kTable, [this] {
            ReadSettings();
            ShowData();
        });
}

// Advances the run before closing, so a read still under way finds its result unwanted if the
// window object outlives the call.
void frmControllerSetting::cmdCancel_Click()
{
    m_timer.stop();
    ++m_pollRun;
    unload();
}

// Makes one poll and starts the timer again only if it succeeded. The pause is therefore counted
// from the end of a read, and slow answers cannot pile up.
void frmControllerSetting::timerCycleTime_Timer()
{
    // Returns with the timer still running, so polling goes on by itself at the next tick once the
    // page is in front or the current read has ended.
    if (m_tabs->currentIndex() != kCyclePage || m_polling)
        return;
    m_timer.stop();
    if (!isOnline())
        return;
    // The read runs beside the window: a station that stalls waits out its time-out there while the
    // window goes on. One read at a time; what it brings is shown only while the view still polls
    // the run it was asked for (not after the view closed, was refreshed, applied or cancelled).
    struct Poll {
        int32_t code = kNoDevice;
        std::array<int32_t, C::kCycleCount> cells{};
    };
    // The worker gets its own copy of the pointer and fills its own Poll; it touches no member of
    // the window.
    const DevComPtr dev = devCom();
    const unsigned run = m_pollRun;
    // The window can be destroyed during the wait below. The guarded pointer then turns null,
    // which is the only way to notice it afterwards.
    const QPointer<frmControllerSetting> self(this);
    m_polling = true;
    const Poll poll = wait::offWindowThreadResult([dev] {
        Poll p;
        try {
            p.code = dev->VbRegSyncReadReq(0, C::kCycleTable, 0, C::kCycleCount, p.cells.data());
        } catch (const ComError& e) {
            // An error without a number would give 0 and pass for a successful read, so it is
            // replaced by kNoDevice. Catching it here also keeps the exception inside the worker.
            p.code = e.number() != 0 ? e.number() : kNoDevice;
        }
        return p;
    });
    // Must stand before any use of a member, since this object may no longer exist.
    if (!self)
        return;
    // Cleared before the run is compared; a dropped result would otherwise block each later poll.
    m_polling = false;
    // If this read began in run 4 and Apply has since made it 5, the result is dropped. The timer
    // is left alone, because whoever advanced the run has already decided whether it should tick.
    if (run != m_pollRun || !m_measurementOn)
        return;
    const bool read = poll.code == 0;
    if (read)
        std::copy(poll.cells.begin(), poll.cells.end(), m_cycle.begin());
    // After a failure the four values turn to question marks, the timer stays stopped, and the
    // state line names Apply as the way to resume.
    showCycleValues(read);
    if (read)
        m_timer.start();
    else
        setState(QStringLiteral("Die Zykluszeiten konnten nicht gelesen werden; die Anzeige steht bis zum nächsten \"%1\".")
                     .arg(applyCaption()),
                 QStringLiteral("The cycle times could not be read; polling stops until the next \"%1\".").arg(applyCaption()));
}

} // namespace tvk::tools
