// The stepper page's coil current table (banks, reload, sine template, step width, chart) and its
// application-parameter calculator with the per-user saved parameters.
#include <algorithm>
#include <array>
#include <cmath>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/RegisterEntry.h"
#include "views/termhw/pagebase/EditPattern.h"
#include "views/termhw/stepper/CurrentChart.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::termhw {

using namespace stepper;

namespace {

// The key lies under HKEY_CURRENT_USER in both loadApplicationParameters and
// saveApplicationParameters, so each Windows user has an own set of values.
const QString kRegistryKey = QStringLiteral("Software\\Halvren\\Tarvik_V4\\Terminals\\QT2791");
// Value names in the order of m_appTexts, their boxes and defaults.
struct AppValue {
    const char* name;
    // Index of the txtCalcValue field that shows this value.
    int box;
    // Written to the registry as it stands when the value is missing, with a decimal comma
    // whatever the user's language; readSavedNumber reads it back for display.
    const char* fallback;
};
// The row number is also the index into m_appTexts, and showCalcResults fills that array from its
// own list of boxes, 1, 6, 8, 4, 5. Reordering rows here without that list would save texts under
// the wrong names.
const AppValue kAppValues[] = {{"Feedrate", 1, "100,0"},
                               {"MaxAcceleration", 6, "200,000"},
                               {"MaxDeceleration", 8, "200,000"},
                               {"MinVelocity", 4, "10,000"},
                               {"MaxVelocity", 5, "1000,000"}};
// The label (lblCalcValue index) of each calculator box.
constexpr std::array<int, kBoxCount> kCalcLabels{0, 1, 2, 8, 4, 5, 6, 3, 7};

// The name a refused coil current entry stands under: its entry of the table (0 to 63), whichever
// bank the fields show.
QString currentEntryName(int entry)
{
    return QStringLiteral("txtCurrent@%1").arg(entry);
}

} // namespace

// Fills the sixteen fields from the chosen bank. Field k stands for table entry 16 * bank + k, and
// its label counts from 1: bank 2, field 3 is entry 35, labelled 36.
void configQT2791::cmbCurrent_Click()
{
    if (m_bLoading)
        return;
    const int b = ctl<QComboBox>(QStringLiteral("cmbCurrent"))->currentIndex();
    if (b < 0 || b > 3)
        return;
    for (int k = 0; k < 16; ++k) {
        ctl<QLabel>(QStringLiteral("lblCurrent"), k)->setText(QString::number(16 * b + k + 1));
        auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownCurrent"), k);
        // With the signal blocked, the direct call of UpDownCurrent_Change below refreshes the
        // text once, even if the spin already held this value. The typed or cleared text has to
        // come after that call, which would overwrite it.
        const QSignalBlocker block(s);
        s->setValue(m_alCurrentTable[static_cast<size_t>(16 * b + k)]);
        UpDownCurrent_Change(k);
        // An entry of this bank refused before shows what was typed.
        if (const auto it = m_currentTyped.find(16 * b + k); it != m_currentTyped.end())
            ctl<QLineEdit>(QStringLiteral("txtCurrent"), k)->setText(it->second);
        // A table never read shows no values of its own.
        else if (m_bOnline && !m_bCurrentTableRead)
            ctl<QLineEdit>(QStringLiteral("txtCurrent"), k)->clear();
    }
}

// Copies the spin's value to the text field and, if it differs from the table, to the table entry
// of the shown bank. It serves cmbCurrent_Click and txtCurrent_LostFocus as well as spinning.
void configQT2791::UpDownCurrent_Change(int k)
{
    if (m_bLoading)
        return;
    const int b = ctl<QComboBox>(QStringLiteral("cmbCurrent"))->currentIndex();
    const int value = ctl<forms::SpinButton>(QStringLiteral("UpDownCurrent"), k)->value();
    ctl<QLineEdit>(QStringLiteral("txtCurrent"), k)->setText(QString::number(value));
    if (b < 0 || b > 3)
        return;
    // An equal value ends the call here. This is what lets cmbCurrent_Click come through on a bank
    // change without dropping refused entries or marking an unread table as read.
    int32_t& cell = m_alCurrentTable[static_cast<size_t>(16 * b + k)];
    if (cell == value)
        return;
    // Spun: the entry is the spin's value.
    m_refused.take(currentEntryName(16 * b + k));
    m_currentTyped.erase(16 * b + k);
    cell = value;
    m_bCurrentTableRead = true;   // the user's table from now on
    redrawChart();
    showRefusals();
}

// Takes over a typed current value. It ends in one of three ways: an emptied field falls back to
// the spin's value, a refused text is remembered under its table entry, and an accepted one goes
// through the spin into the table.
void configQT2791::txtCurrent_LostFocus(int k)
{
    auto* e = ctl<QLineEdit>(QStringLiteral("txtCurrent"), k);
    auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownCurrent"), k);
    const int bank = ctl<QComboBox>(QStringLiteral("cmbCurrent"))->currentIndex();
    if (bank < 0 || bank > 3)
        return;
    const int entry = 16 * bank + k;
    if (e->text().trimmed().isEmpty()) {
        // An emptied field is no entry: it shows its value again, without a word.
        m_refused.take(currentEntryName(entry));
        m_currentTyped.erase(entry);
        e->setText(QString::number(s->value()));
        showRefusals();
        return;
    }
    // A whole step of 0 to 15 as typed, or nothing.
    const std::optional<double> v = readNumber(e->text(), m_lLanguageId);
    // The message counts entries from 1 like the labels, while the refusal and the typed text are
    // stored under the entry counted from 0.
    const QString why = wholeEntryReason(pick("Stromtabelle, Wert ", "Current table, value ") + QString::number(entry + 1),
                                         e->text(), v, 0, 15, m_lLanguageId);
    if (!why.isEmpty()) {
        // Refused: the field keeps what was typed (in its bank) and the table what it held.
        m_refused.refuse(currentEntryName(entry), why);
        m_currentTyped[entry] = e->text();
        showRefusals();
        return;
    }
    // The refusal must go here and not be left to UpDownCurrent_Change: if the accepted number
    // equals what the table already holds, that method returns before it clears anything.
    m_refused.take(currentEntryName(entry));
    m_currentTyped.erase(entry);
    showRefusals();
    // Reading *v relies on wholeEntryReason giving a reason whenever no number could be read.
    const int64_t r = static_cast<int64_t>(*v);
    {
        const QSignalBlocker block(s);
        s->setValue(static_cast<int>(r));
    }
    UpDownCurrent_Change(k);
    // After an accepted entry in the last field the input goes on in the next bank: entry 31 (bank
    // 1, field 15) leads to entry 32 (bank 2, field 0). Bank 3 is the last, so the focus stays.
    // Refused and emptied fields have returned before this.
    if (k == 15 && bank < 3) {
        ctl<QComboBox>(QStringLiteral("cmbCurrent"))->setCurrentIndex(bank + 1);
        ctl(QStringLiteral("txtCurrent"), 0)->setFocus();
    }
}

// To be called when the whole table is replaced, and before the bank is shown again, since
// cmbCurrent_Click would otherwise put the old typed texts back over the new values.
void configQT2791::forgetCurrentEntries()
{
    // m_currentTyped is the list of entries whose refusals have to go, so it is cleared only after
    // this loop.
    for (const auto& [entry, typed] : m_currentTyped)
        m_refused.take(currentEntryName(entry));
    m_currentTyped.clear();
    showRefusals();
}

void configQT2791::redrawChart()
{
    m_chart->setTable(m_alCurrentTable, m_iStepMode);
}

// Reads the table from the terminal: select the table's page, read sixteen registers into a copy,
// select the user page again, and take the copy over only if every read succeeded.
void configQT2791::cmdReload_Click()
{
    if (forms::MsgBox::show(this, pick("Die aktuellen Stromwerte ersetzen ?", "Really replace the actual current values ?"),
                            pick("Achtung !", "Attention !"), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::YesNo)
        != forms::MsgBox::Result::Yes)
        return;
    forms::Hourglass hourglass;
    if (!m_bOnline) {
        report(pick("Ohne Verbindung kann die Stromtabelle nicht geladen werden.", "The current table cannot be loaded offline."));
        return;
    }
    // Registers read after a page select that was not taken are another page's: not the table.
    if (!writeReg(family::kRegPageSelect, kPageCurrentTable)) {
        report(pick("Seitenwahl R4 = 1: %1. Die Stromtabelle wurde nicht gelesen.",
                    "Page select R4 = 1: %1. The current table was not read.")
                   .arg(stepFailure()));
        return;
    }
    // A register that cannot be read leaves the whole table as it was.
    CurrentTable table = m_alCurrentTable;
    bool ok = true;
    // A failed read does not end the loop early, so the way back to the user page below is taken
    // in either case.
    for (int r = 0; r < 16; ++r) {
        int32_t cell = 0;
        if (readReg(kRegFirst + r, cell))
            unpackCurrentRegister(table, r, cell);
        else
            ok = false;
    }
    // Needed after failed reads too, because later register accesses would otherwise go to the
    // current table's page. If only this step fails, it is reported and a completely read table is
    // still accepted.
    if (!writeReg(family::kRegPageSelect, kPageUser))
        report(pick("Seitenwahl R4 = 0: %1.", "Page select R4 = 0: %1.").arg(stepFailure()));
    if (ok) {
        m_alCurrentTable = table;
        m_bCurrentTableRead = true;
        forgetCurrentEntries();
    } else {
        report(pick("Die Stromtabelle konnte nicht gelesen werden.", "The current table could not be read."));
    }
    // Qt sends no index change when bank 0 is already selected, so the fields are refreshed by the
    // explicit call that follows. After a failed read that call also shows refused entries again
    // as typed.
    ctl<QComboBox>(QStringLiteral("cmbCurrent"))->setCurrentIndex(0);
    cmbCurrent_Click();
    redrawChart();
}

// Replaces all 64 entries in memory with the sine template. It writes no register and needs no
// connection.
void configQT2791::cmdSetSinus_Click()
{
    if (forms::MsgBox::show(this, pick("Die aktuellen Stromwerte ersetzen ?", "Really replace the actual current values ?"),
                            pick("Achtung !", "Attention !"), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::YesNo)
        != forms::MsgBox::Result::Yes)
        return;
    const auto& sine = sineTemplate();
    for (size_t i = 0; i < 64; ++i)
        m_alCurrentTable[i] = sine[i];
    // Without this, cmbCurrent_Click would clear the fields when online, as for a table that was
    // never read.
    m_bCurrentTableRead = true;
    forgetCurrentEntries();
    ctl<QComboBox>(QStringLiteral("cmbCurrent"))->setCurrentIndex(0);
    cmbCurrent_Click();
    redrawChart();
}

// Takes the option index m, not the register code; stepCodeOfOption translates it for register 46.
// The current table can be edited only with option 0.
void configQT2791::optStepMode_Click(int m)
{
    m_iStepMode = m;
    m_alUserReg[46] = stepCodeOfOption(m);
    for (int k = 0; k < 16; ++k) {
        for (const char* n : {"txtCurrent", "UpDownCurrent"})
            if (QWidget* w = ctl(QLatin1String(n), k))
                w->setEnabled(m == 0);
    }
    // The option can be set before the chart exists.
    if (m_chart)
        redrawChart();
}

// Stores the text both in the field and in m_calcTexts. A field that later differs from
// m_calcTexts was therefore edited by the user, so page code that fills a box has to go through
// here.
void configQT2791::setCalcText(int box, const QString& text)
{
    ctl<QLineEdit>(QStringLiteral("txtCalcValue"), box)->setText(text);
    m_calcTexts[static_cast<size_t>(box)] = text;
}

void configQT2791::txtCalcValue_LostFocus(int /*box*/)
{
    // The whole calculation runs from every box; a box it cannot take keeps what was typed, says
    // why, and no register changes.
    if (!checkCalcEntries(true))
        return;
    // Must be read before CalcParameters, which rewrites every box through setCalcText and so
    // wipes out the difference.
    const bool currentChanged = ctl<QLineEdit>(QStringLiteral("txtCalcValue"), kBoxCurrent)->text() != m_calcTexts[kBoxCurrent];
    CalcParameters(2);
    // Without a feed and a number of full steps no register value has a meaning.
    if (!m_calc.mechanicsUsable()) {
        // m_bCalcQuiet suppresses only the message; the registers are left alone either way.
        if (!m_bCalcQuiet)
            report(pick("Ohne Vorschub und Vollschritte bleiben die Register, wie sie sind.",
                        "Without a feed and full steps the registers stay as they are."));
        return;
    }
    CalcToRegisters(currentChanged);
}

// Gathers the nine boxes, lets the calculator check them and records a refusal for each box it
// rejects. Returns true if the calculation may go on. With tell false, untouched boxes pass
// unchecked and new refusals are recorded but not shown by this call.
bool configQT2791::checkCalcEntries(bool tell)
{
    CalcEntries entries;
    bool typed = false;
    for (int i = 0; i < kBoxCount; ++i) {
        const auto b = static_cast<size_t>(i);
        entries.texts[b] = ctl<QLineEdit>(QStringLiteral("txtCalcValue"), i)->text();
        // A refused text never reaches m_calcTexts, so its box still counts as typed at the next
        // check.
        entries.typed[b] = entries.texts[b] != m_calcTexts[b];
        typed = typed || entries.typed[b];
        // Captions are not numbered like the boxes: box 3 has label 8 and box 7 has label 3. The
        // unit labels use the box number directly.
        entries.captions[b] = ctl<QLabel>(QStringLiteral("lblCalcValue"), kCalcLabels[b])->text();
        entries.units[b] = ctl<QLabel>(QStringLiteral("lblUnit"), i)->text();
        // Old refusals go before the new check, so a corrected box does not keep its former
        // reason.
        m_refused.take(forms::controlName(QStringLiteral("txtCalcValue"), i));
    }
    // Apply asks only about what the user typed; the boxes the page filled keep its registers.
    if (!tell && !typed)
        return true;
    auto spinMax = [this](int reg) {
        const auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownReg"), reg);
        // A spin maximum of 200 gives 200, one of 65535 gives 32767, and so does a missing
        // control.
        return std::min<int32_t>(s ? s->maximum() : 32767, 32767);   // a register value of 16 bits with its sign
    };
    entries.fullStepsMax = spinMax(33);
    entries.encoderMax = spinMax(34);
    entries.languageId = m_lLanguageId;
    m_calc.clock = m_dblClock;
    m_calc.ev = m_dblFactorSpeed;
    m_calc.ea = m_dblFactorAccel;
    const std::vector<CalcRefusal> refusals = m_calc.checkEntries(m_alUserReg, entries);
    if (refusals.empty()) {
        if (tell)
            showRefusals();
        return true;
    }
    for (const CalcRefusal& r : refusals)
        m_refused.refuse(forms::controlName(QStringLiteral("txtCalcValue"), r.box), r.reason);
    if (tell)
        showRefusals();
    return false;
}

// Reads all boxes in the user's number format, calculates, and writes the results back over them.
// A box that holds no number goes in as an empty optional.
void configQT2791::CalcParameters(int mode)
{
    std::array<std::optional<double>, kBoxCount> boxes{};
    for (int i = 0; i < kBoxCount; ++i)
        boxes[static_cast<size_t>(i)] = readNumber(ctl<QLineEdit>(QStringLiteral("txtCalcValue"), i)->text(), m_lLanguageId);
    // The calculator keeps its own copies of these three values, so they are refreshed before each
    // calculation, as before each check.
    m_calc.clock = m_dblClock;
    m_calc.ev = m_dblFactorSpeed;
    m_calc.ea = m_dblFactorAccel;
    m_calc.calculate(mode, 0, 0, m_alUserReg, boxes);
    showCalcResults();
}

// Writes the calculator's results to boxes and labels. The next CalcParameters reads the formatted
// texts back, so the number of decimals chosen here also limits the precision of later
// calculations.
void configQT2791::showCalcResults()
{
    const StepperCalculator& c = m_calc;
    auto box = [this](int i, const QString& text) { setCalcText(i, text); };
    box(0, formatNumber(c.box[kBoxCurrent], 1, 2, m_lLanguageId));
    box(1, formatNumber(c.box[kBoxFeed], 1, 3, m_lLanguageId));
    box(2, formatNumber(c.box[kBoxFullSteps], 0, 0, m_lLanguageId));
    box(3, formatNumber(c.box[kBoxEncoder], 0, 0, m_lLanguageId));
    box(4, formatNumber(c.box[kBoxMinVelocity], 3, 3, m_lLanguageId));
    box(5, formatNumber(c.box[kBoxMaxVelocity], 3, 3, m_lLanguageId));
    box(6, formatNumber(c.box[kBoxMaxAccel], 3, 3, m_lLanguageId));
    box(7, formatNumber(c.box[kBoxProcessData], 0, 0, m_lLanguageId));
    box(8, formatNumber(c.box[kBoxMaxDecel], 3, 3, m_lLanguageId));
    auto val = [this](int i, const QString& text) {
        if (auto* l = ctl<QLabel>(QStringLiteral("lblMotorParamVal"), i))
            l->setText(text);
    };
    // Rounded to whole percent: 49.6 shows "50%", while 0.4 rounds to 0 and leaves only "%".
    const long percent = std::lround(c.currentPercent);
    val(0, (percent == 0 ? QString() : QString::number(percent)) + QStringLiteral("%"));
    // Each row names a quantity and the labels for its columns 1, 3 and 0. For kMaxAcceleration,
    // column 1 goes to label 5, column 3 to label 6 and the register value, column 0, to label 15.
    const std::tuple<int, int, int, int> rates[] = {{kMinVelocity, 1, 2, 13}, {kMaxVelocity, 3, 4, 14},
                                                    {kMaxAcceleration, 5, 6, 15}, {kMaxDeceleration, 20, 21, 22}};
    for (const auto& [q, mm, fs, reg] : rates) {
        val(mm, formatNumber(c.q[static_cast<size_t>(q)][1], 3, 3, m_lLanguageId));
        val(fs, formatNumber(c.q[static_cast<size_t>(q)][3], 3, 3, m_lLanguageId));
        val(reg, formatNumber(c.q[static_cast<size_t>(q)][0], 0, 0, m_lLanguageId));
    }
    // The clamp keeps the shift within its valid range: code 4 gives "1/16", and a code above 6
    // shows "1/64".
    val(7, QStringLiteral("1/") + QString::number(1 << std::clamp(c.stepCode, 0, 6)));
    // Guards the division; with no full steps the label keeps its previous text. 200 full steps
    // give 1.8 degrees, and 3200 microsteps per revolution give 0.1125 degrees in the label after
    // it.
    if (c.fullSteps != 0)
        val(8, formatNumber(360.0 / c.fullSteps, 1, 8, m_lLanguageId) + QString::fromUtf8("°"));
    if (c.microstepsPerRev != 0)
        val(9, formatNumber(360.0 / c.microstepsPerRev, 1, 8, m_lLanguageId) + QString::fromUtf8("°"));
    val(10, QString::number(c.microstepsPerRev));
    val(16, formatNumber(c.actualPercent, 2, 2, m_lLanguageId));
    val(17, formatNumber(c.q[kActVelocity][1], 3, 3, m_lLanguageId));
    val(11, formatNumber(c.q[kActVelocity][3], 3, 3, m_lLanguageId));
    val(12, formatNumber(c.q[kActVelocity][4], 3, 3, m_lLanguageId));
    val(18, formatNumber(c.scaleFactor, 8, 8, m_lLanguageId));
    val(19, formatNumber(c.referenceVelocity, 8, 8, m_lLanguageId));
    // The texts saved as application parameters.
    const int boxes[] = {1, 6, 8, 4, 5};
    for (size_t i = 0; i < 5; ++i)
        m_appTexts[i] = ctl<QLineEdit>(QStringLiteral("txtCalcValue"), boxes[i])->text();
}

// Carries the calculated values into the register image and its controls. Registers 35 and 36
// follow only if the user edited the current box, so changing the feed, for example, leaves them
// as they are.
void configQT2791::CalcToRegisters(bool currentChanged)
{
    m_bUpdating = true;
    const std::map<int, int32_t> regs = m_calc.registerValues();
    for (const auto& [reg, value] : regs) {
        if (reg == 46) {
            // Step codes run against the option order: code 6 (1/64) is option 0 and code 0 (1/1)
            // is option 6. The image of register 46 is written in optStepMode_Click, not here.
            if (value >= 0 && value <= 6)
                ctl<QRadioButton>(QStringLiteral("optStepMode"), 6 - value)->setChecked(true);
            continue;
        }
        if (reg == 41 || ((reg == 35 || reg == 36) && !currentChanged))
            continue;
        // The register controls take only what lies in their range; the image keeps its value.
        auto* s = ctl<forms::SpinButton>(QStringLiteral("UpDownReg"), reg);
        if (s && value >= s->minimum() && value <= s->maximum()) {
            m_alUserReg[static_cast<size_t>(reg)] = value;
            setRegisterSpin(reg, value);
        }
    }
    m_bUpdating = false;
    // Register 41 is skipped in the loop and set only now, with m_bUpdating already false, so code
    // testing that flag sees it set for the other registers but not for this one. The limits are
    // fixed here: 2047 is taken, while 2048 changes neither image nor control.
    if (const auto it = regs.find(41); it != regs.end() && it->second >= 0 && it->second <= 2047) {
        m_alUserReg[41] = it->second;
        setRegisterSpin(41, it->second);
    }
    // A field holding a refused entry keeps it as typed; emptied, it shows what the calculator set.
    RefreshRegisterList();
    // Control data fields 0 to 2 repeat boxes 4 to 6: minimum velocity, maximum velocity and
    // maximum acceleration.
    for (int i = 0; i < 3; ++i) {
        auto* e = ctl<QLineEdit>(QStringLiteral("txtControlData"), i);
        if (!m_refused.has(e->objectName()))
            e->setText(ctl<QLineEdit>(QStringLiteral("txtCalcValue"), 4 + i)->text());
    }
}

// Reads the five saved texts, creating a missing one from its default, and shows them in their
// boxes. It does not calculate or touch registers.
void configQT2791::loadApplicationParameters()
{
    RegAccess reg;
    for (size_t i = 0; i < 5; ++i) {
        QString text;
        if (!reg.ReadRegString(HKEY_CURRENT_USER, kRegistryKey, QLatin1String(kAppValues[i].name), text)) {
            text = QString::fromUtf8(kAppValues[i].fallback);
            reg.CreateRegString(HKEY_CURRENT_USER, kRegistryKey, QLatin1String(kAppValues[i].name), text);
        }
        // The text is kept as saved; only the box gets the reformatted number, so saving without a
        // calculation in between writes the same text back.
        m_appTexts[i] = text;
        // A saved text with the other decimal separator is shown in the user's own.
        const std::optional<double> v = readSavedNumber(text);
        // A text that is no number is shown unchanged. Going through setCalcText keeps loaded
        // values from counting as typed.
        setCalcText(kAppValues[i].box, v ? formatNumber(*v, 1, 3, m_lLanguageId) : text);
    }
    m_bAppLoaded = true;
}

// Writes m_appTexts and not the fields, so a typed value is saved only after a calculation has
// accepted it and showCalcResults has copied it there.
void configQT2791::saveApplicationParameters()
{
    RegAccess reg;
    for (size_t i = 0; i < 5; ++i)
        reg.WriteRegString(HKEY_CURRENT_USER, kRegistryKey, QLatin1String(kAppValues[i].name), m_appTexts[i]);
}

} // namespace tvk::termhw
