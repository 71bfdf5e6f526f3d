/*
 * Builds the settings page of a power-measuring terminal and carries out its code-word and energy
 * commands. powerMap describes the registers, boxes and rows to the MeasurePage base, and the
 * constructor adds the scaling list, four code-word boxes and three buttons. showExtra corrects
 * what the shown channel alone cannot supply, and writeBlock sends the cells to the terminal
 * between an opening and a closing write of the code-word register. The button handlers pass the
 * box texts to an EnergyCommands object that reaches the terminal and the user through callbacks
 * into this page. The map m_beforeEntry remembers what a code-word box held before it was emptied
 * on entering.
 */
#include "views/termhw/measure/configQT3253.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "views/termhw/drive/PageParts.h"
#include "views/termhw/pagebase/PageWait.h"
#include "interfaces/Language.h"

namespace tvk::termhw {

namespace {

constexpr int kScalingRow = 2;    // R35, a list
constexpr int kVoltageRow = 4;    // R36, tenths of a volt
constexpr int kRatioRow = 5;      // R37, 1 : R37
constexpr int kDeletingRow = 6;   // R38, units of 10 ms
constexpr int kCycleRow = 7;      // R39, ms, the whole terminal's
constexpr int kCycleRegister = 39;

RegisterMap powerMap()
{
    using namespace parts;
    auto box = [](int bit, bool inverted, const char* german, int id, const char* english) {
        // The bit number is also the box's index, which is how the enables below can name a box by
        // its bit.
        return BoxDef{bit, bit, inverted, {QString::fromUtf8(german), id, QLatin1String(english)}, 0};
    };
    auto row = [](int index, int line, const char* german, const char* english, FieldSpec f) {
        RowDef r{index, {QString::fromUtf8(german), 0, QLatin1String(english)}, f};
        r.line = line;
        return r;
    };
    RegisterMap m;
    m.lastRegister = 39;
    m.firstUserRegister = 35;
    m.allChannels = true;
    m.emptyOnFocus = true;
    m.frames = {modeFrame(), registersFrame(),
                {2, {QStringLiteral("Passwort"), 0, QStringLiteral("Code word")}, 0, 4, 4800},
                {3, {QStringLiteral("Energiespeicher"), 0, QStringLiteral("Energy consumption")}, 1, 2}};
    // Bits 2 and 4 are marked inverted: a ticked box stands for a clear bit there.
    m.boxes = {
        box(0, false, "Anwender Skalierung aktiv", 2900, ""),
        box(2, true, "Watchdog Timer aktiv", 4004, ""),
        box(4, true, "DC-Filter aktiv", 0, "DC filter active"),
        box(5, false, "CosPhi mit Vorzeichen", 0, "Signed CosPhi"),
        box(6, false, "Energiemessung invertiert", 0, "Energy measurement inverted"),
        box(3, false, "Flexibles Prozessabbild aktiv", 0, "Flexible process image active"),
        box(7, false, "Min- und Max-Werte automatisch löschen", 0, "Delete min and peak values automatically"),
    };
    RowDef scaling = row(kScalingRow, 0, "Skalierung Energieverbrauch", "Scaling energy consumption", plainField(35));
    scaling.combo = QStringLiteral("cmbRegValue");
    FieldSpec voltage = plainField(36);
    // A typed 23.5 becomes the cell value 235. The way back is not a display scale but the
    // division by 10 in fieldText.
    voltage.scale.entry = 10;
    FieldSpec deleting = plainField(38);
    // The two factors are each other's inverse and must change together: cell 50 is shown as 500
    // msec, and a typed 500 becomes 50 again.
    deleting.scale.display = 10;
    deleting.scale.decimals = 0;
    deleting.scale.unit = QStringLiteral(" msec");
    deleting.scale.entry = 0.1;
    m.rows = {
        scaling,
        row(kVoltageRow, 1, "minimale Eingangsspannung", "Minimum input voltage", voltage),
        row(kRatioRow, 2, "Übersetzung Stromwandler", "Ratio of current transformer", plainField(37)),
        row(kCycleRow, 3, "Messzykluszeit", "Measuring cycle time", plainField(39, 0, 4095, QStringLiteral(" msec"))),
        row(kDeletingRow, 4, "Löschzeit", "Deleting time", deleting),
    };
    // The ratio row hangs on box 0 and the deleting row on box 7.
    m.enables = {{QStringLiteral("chkFeature"), 0, {kRatioRow}, {}}, {QStringLiteral("chkFeature"), 7, {kDeletingRow}, {}}};
    return m;
}

struct CodeWordRow {
    const char* german;
    const char* english;
};
const CodeWordRow kCodeWordRows[] = {
    {"altes Passwort:", "Old code word"},
    {"neues Passwort:", "New code word"},
    {"neues Passwort bestätigen:", "Confirm new code word"},
    {"Passwort:", "Code word"},
};

} // namespace

configQT3253::configQT3253(QWidget* parent)
    : MeasurePage(powerMap(), parent)
{
    UserControl_Initialize(false);
    QComboBox* list = combo(QStringLiteral("cmbRegValue"));
    // The position in the list is the value of register 35, from 0 for "1,00 mWh" to 6 for "1,00
    // kWh", so items must not be sorted or inserted in between.
    for (const char* s : {"1,00 mWh", "0,01 Wh", "0,10 Wh", "1,00 Wh", "0,01 kWh", "0,10 kWh", "1,00 kWh"})
        list->addItem(QLatin1String(s));
    // A combo box selects its first item as soon as one is added; without this the page would show
    // a scaling before anything was read.
    list->setCurrentIndex(-1);
    list->setPlaceholderText(QStringLiteral("0 kWh"));

    // The code-word boxes: three in the code-word frame, one in the energy frame.
    for (int i = 0; i < 4; ++i) {
        QGroupBox* f = frame(i < 3 ? 2 : 3);
        const int line = i < 3 ? i : 0;
        auto* caption = forms::makeControl<QLabel>(f, forms::controlName(QStringLiteral("lblCodeword"), i), 60,
                                                   lineTop(line) + 30, 2505, 255);
        caption->setText(QString::fromUtf8(kCodeWordRows[i].german));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = forms::makeControl<QLineEdit>(f, forms::controlName(QStringLiteral("txtCodeword"), i), fieldLeft(0),
                                                  lineTop(line), 1485, 285);
        box->setEchoMode(QLineEdit::Password);
        // The filter empties the box on entering and restores it on leaving. It works together
        // with the textEdited connection below, which reacts to the user's typing but not to
        // setText or clear.
        box->installEventFilter(this);
        // A key typed makes the emptied box an entry.
        connect(box, &QLineEdit::textEdited, this, [this, box] { m_beforeEntry.erase(box); });
    }
    auto button = [](QGroupBox* f, const char* name, const char* german, int left, int line, int width) {
        auto* b = forms::makeControl<QPushButton>(f, QLatin1String(name), left, lineTop(line), width, 345);
        b->setText(QString::fromUtf8(german));
        return b;
    };
    connect(button(frame(2), "cmdCodeword", "Passwort ändern", fieldLeft(0), 3, 1740), &QPushButton::clicked, this,
            [this] { cmdCodeword_Click(); });
    connect(button(frame(3), "cmdDeleteEnergy", "Löschen", fieldLeft(0), 1, 855), &QPushButton::clicked, this,
            [this] { cmdDeleteEnergy_Click(); });
    connect(button(frame(3), "cmdSaveEnergy", "Speichern", fieldLeft(0) + 885, 1, 855), &QPushButton::clicked, this,
            [this] { cmdSaveEnergy_Click(); });
    // The controls are created with German captions, and English replaces them here, before
    // fitToText sees the texts.
    if (lang::isEnglish(LanguageId()))
        initLanguage();
    fitToText();
}

void configQT3253::InitLanguage()
{
    for (int i = 0; i < 4; ++i)
        setCaptionOf(forms::controlName(QStringLiteral("lblCodeword"), i), QLatin1String(kCodeWordRows[i].english));
    setCaptionOf(QStringLiteral("cmdCodeword"), QStringLiteral("Change code word"));
    setCaptionOf(QStringLiteral("cmdDeleteEnergy"), QStringLiteral("Delete"));
    setCaptionOf(QStringLiteral("cmdSaveEnergy"), QStringLiteral("Save"));
}

bool configQT3253::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && e->objectName().startsWith(QLatin1String("txtCodeword"))) {
        // Entering a code-word box empties it, so that a code word is typed whole; coming back to the
        // window (after a box, from another program) or from the box's own menu is no entering.
        if (event->type() == QEvent::FocusIn) {
            // The cast is valid because the event type was tested just before.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The text must be stored before it is cleared. As clear() emits no textEdited,
                // the new entry survives until a key is typed.
                m_beforeEntry[e] = e->text();
                e->clear();
            }
        }
        // Left without a key typed, it is no entry: it holds again what it held (the box reports no
        // finished edit then, its text did not change since the last one).
        if (event->type() == QEvent::FocusOut)
            restoreUntyped(e);
    }
    return MeasurePage::eventFilter(watched, event);
}

void configQT3253::restoreUntyped(QLineEdit* box)
{
    // An entry exists from entering the box until the first edit. A box that held "abc" gets it
    // back if nothing was typed; if the user typed something and deleted it again, the entry is
    // gone and the box stays empty on purpose.
    const auto it = m_beforeEntry.find(box);
    if (it == m_beforeEntry.end())
        return;
    if (box->text().isEmpty())
        box->setText(it->second);
    // Dropping the entry makes a second call harmless, for instance when a command restored the
    // text and the focus leaves afterwards.
    m_beforeEntry.erase(it);
}

QString configQT3253::codeWordText(int index)
{
    // A command given with the focus still in a box emptied on entering takes what the box held.
    QLineEdit* box = codeWordBox(index);
    restoreUntyped(box);
    return box->text();
}

void configQT3253::clearCodeWord(int index)
{
    QLineEdit* box = codeWordBox(index);
    // The remembered text has to go too, or leaving the box would bring the cleared code word
    // back.
    m_beforeEntry.erase(box);
    box->clear();
}

QLineEdit* configQT3253::codeWordBox(int index) const
{
    // Callers use the result without a null test, so the index must be 0 to 3: old, new and
    // confirmed code word, then the one for the energy commands.
    return forms::findControl<QLineEdit>(const_cast<configQT3253*>(this), QStringLiteral("txtCodeword"), index);
}

void configQT3253::showExtra()
{
    // The measuring cycle time is the terminal's: channel 0 holds it.
    if (Channel() != 0) {
        int32_t cycle = 0;
        if (readRegister(0, kCycleRegister, cycle)) {
            // The cell is replaced as well as the field, because writeBlock sends this cell to the
            // channels; otherwise an Apply from channel 1 would spread that channel's own value.
            setCell(kCycleRegister, cycle & 0xFFFF);
            loadField(kCycleRow, cycle & 0xFFFF);
        } else {
            greyRow(kCycleRow);
        }
    }
    // A scaling without an entry selects nothing and goes back as read; one not read shows nothing.
    QComboBox* list = combo(QStringLiteral("cmbRegValue"));
    if (!wasRead(35)) {
        list->setCurrentIndex(-1);
        greyNotRead(list);
        return;
    }
    const int32_t scaling = cell(35);
    // Only 0 to 6 have an item. A value such as 9 selects nothing, so the list shows its
    // placeholder.
    list->setCurrentIndex(scaling >= 0 && scaling < list->count() ? scaling : -1);
}

void configQT3253::writeBlock(const std::vector<int>& /*channels*/)
{
    std::vector<int> targets;
    // The channel list handed in is not used; the targets follow from the all-channels box as it
    // stands now.
    if (allChannelsBox()->isChecked())
        targets = {0, 1, 2};
    else
        targets = {Channel()};
    // Without the code word taken the terminal takes none of the registers behind it: they are not
    // written, and the bracket is closed in case a code word whose answer was lost opened it.
    if (!writeRegister(0, family::kRegCodeWord, bracketCodeWord())) {
        noteWriteProblem(pick(QStringLiteral("Die Register wurden nicht geschrieben."),
                              QStringLiteral("The registers were not written.")));
        ignoreResult(writeRegister(0, family::kRegCodeWord, 0), kToldAfterApply);
        return;
    }
    // The cycle time goes to each channel even if only one is the target, since it belongs to the
    // whole terminal. A failed write does not end the loops, so the closing write at the end is
    // still reached.
    for (int ch = 0; ch < kChannels; ++ch)
        ignoreResult(writeRegister(ch, kCycleRegister, cell(kCycleRegister) & 0xFFFF), kToldAfterApply);
    // With channel 1 shown and the box clear, these five registers go to channel 1 alone. They are
    // sent register by register, each to its targets before the next one.
    for (int reg : {32, 35, 36, 37, 38}) {
        for (int ch : targets)
            ignoreResult(writeRegister(ch, reg, cell(reg) & 0xFFFF), kToldAfterApply);
    }
    // This must stay the last write: it closes the bracket opened above, and the registers behind
    // the code word are not taken without it.
    ignoreResult(writeRegister(0, family::kRegCodeWord, 0), kToldAfterApply);
}

QString configQT3253::fieldText(int row, const EditField& f) const
{
    // Cell 235 reads "23.5 V" with the decimal sign of the locale, and 230 reads "23 V", because
    // the shortest form drops trailing zeros. Rows not handled here use the scale given in
    // powerMap.
    if (row == kVoltageRow)
        return locale().toString(f.cell() / 10.0, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" V");
    if (row == kRatioRow)
        return QStringLiteral("1 : ") + QString::number(f.cell());
    return MeasurePage::fieldText(row, f);
}

std::vector<int> configQT3253::commandChannels() const
{
    // The same choice as in writeBlock, so that commands and Apply reach the same channels.
    if (allChannelsBox()->isChecked())
        return {0, 1, 2};
    return {Channel()};
}

EnergyCommands configQT3253::commands()
{
    // The callbacks hold a pointer to this page, so the returned object must not outlive it. The
    // handlers build a new one for each click, which also picks up the current language.
    CommandIo io;
    io.write = [this](int channel, int reg, int32_t value) { return writeRegister(channel, reg, value); };
    io.read = [this](int channel, int reg, int32_t& value) { return readRegister(channel, reg, value); };
    io.wait = [](int ms) { pauseResponsive(ms); };
    // Only an explicit Yes counts as consent; another result of the message box is a no.
    io.ask = [this](const QString& q) {
        return forms::MsgBox::show(this, q, boxTitle(), forms::MsgBox::Icon::Question, forms::MsgBox::Buttons::YesNo)
            == forms::MsgBox::Result::Yes;
    };
    io.tell = [this](const QString& t) {
        forms::MsgBox::show(this, t, boxTitle(), forms::MsgBox::Icon::Exclamation, forms::MsgBox::Buttons::Ok);
    };
    // What was carried out is news, no warning.
    io.done = [this](const QString& t) {
        forms::MsgBox::show(this, t, boxTitle(), forms::MsgBox::Icon::Information, forms::MsgBox::Buttons::Ok);
    };
    return EnergyCommands(io, lang::isEnglish(LanguageId()));
}

void configQT3253::cmdCodeword_Click()
{
    // Created before the checks so that it lasts until the handler returns, including the early
    // returns.
    forms::Hourglass hourglass;
    if (!IsOnline() || DevicePos() == -1)
        return;
    const EnergyCommands::Outcome outcome =
        commands().changeCodeWord(codeWordText(0), codeWordText(1), codeWordText(2));
    switch (outcome) {
    case EnergyCommands::Outcome::NothingToDo:
    case EnergyCommands::Outcome::Declined:
        return;
    case EnergyCommands::Outcome::Mismatch:
        // The old code word is kept, so that only the new one has to be typed twice again.
        clearCodeWord(1);
        clearCodeWord(2);
        codeWordBox(1)->setFocus();
        return;
    // The remaining outcomes empty the three boxes. Clearing comes before setFocus, because
    // entering a box remembers its text and would otherwise bring the used code word back on
    // leaving.
    default:
        for (int i = 0; i < 3; ++i)
            clearCodeWord(i);
        codeWordBox(0)->setFocus();
    }
}

void configQT3253::cmdDeleteEnergy_Click()
{
    forms::Hourglass hourglass;
    // Box 3 is not cleared afterwards, so its code word also serves a following save or delete.
    if (IsOnline() && DevicePos() != -1)
        commands().deleteEnergy(codeWordText(3), commandChannels());
}

void configQT3253::cmdSaveEnergy_Click()
{
    forms::Hourglass hourglass;
    // Same conditions, code word and channels as for deleting; the result is not evaluated here,
    // as messages reach the user through the callbacks set in commands().
    if (IsOnline() && DevicePos() != -1)
        commands().saveEnergy(codeWordText(3), commandChannels());
}

} // namespace tvk::termhw
