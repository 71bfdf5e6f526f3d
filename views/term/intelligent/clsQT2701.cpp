/*
 * Edits the feature register R32 and the value registers up to R44 of a pulse output terminal.
 * DataToView() fills the controls from the register cells, and ViewToData() checks the entries and
 * puts them back into the cells. The table kFields drives the building, spin limits, captions and
 * both transfers, so one row defines everything about a value. The output pattern takes a detour:
 * a click or a read sets the index of a hidden combo box, and ViewToData() takes the mode from
 * there, not from the radio buttons.
 */
#include "views/term/intelligent/clsQT2701.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>

#include "platform/forms/ControlNames.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// Box 2 is ticked while its bit is clear; box 9 shows bit 15 and box 10 bit 9.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2, true}, {3, 3}, {4, 4},  {5, 5},
                                    {6, 6}, {7, 7}, {8, 8},       {9, 15}, {10, 9}};

// One value of the view. The suffix ties its label, edit field and spin button together by name,
// while low and pair say which cells it covers: "36And37" with low 36 and pair set stands for
// cells 36 and 37.
struct Field {
    const char* name;       // suffix of editReg, UpDownReg and LabelReg
    int low;                // the register (the low word of a pair)
    bool pair;              // a 32-bit value over low and low + 1
    const char* german;
    int englishId;          // 0: English literal
    const char* english;    // literal, or the suffix to the table text
};
// The rows appear from top to bottom in this order, and ViewToData() checks them in the same
// order. The registers of a row must lie within the window set in InitControls().
constexpr Field kFields[] = {
    {"34", 34, false, "Modulowert", 0, "Modulo value"},
    {"36And37", 36, true, "Grund-Frequenz 1", 3506, " 1"},
    {"38And39", 38, true, "Grund-Frequenz 2", 3506, " 2"},
    {"40", 40, false, "Rampen-Zeitkonstante (steigend)", 3507, ""},
    {"41", 41, false, "Rampen-Zeitkonstante (fallend)", 3508, ""},
    {"42", 42, false, "Frequenz-Faktor [Digit x 10mHz]", 3509, ""},
    {"43", 43, false, "Auslauffrequenz", 0, "Slowing down frequency"},
    {"44", 44, false, "Rampen-Zeitkonstante (Notfall)", 0, "Ramp time constant (emergency)"},
};
// The spin buttons of the base frequencies reach the terminal's 500 kHz; a typed frequency may
// use both registers in full.
constexpr int kFrequencySpinMax = 500000;
constexpr int64_t kPairMax = 0xFFFFFFFFLL;

// The index is the mode number. Option buttons, combo box entries and the code list in
// InitControls() all follow this order, so a change here has to be made there too.
const char* const kModes[] = {"Frequenz-Modulation", "Puls Richtungsvorgabe", "Inkrementaldekoder"};

QString editName(const Field& f) { return QStringLiteral("editReg") + QLatin1String(f.name); }

} // namespace

clsQT2701::clsQT2701(QWidget* parent) : TermViewBase(Generation::First, parent)
{
    QGroupBox* frame0 = buildForm(10560, 4695);

    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 4800, 4395);
    // The position of a text is the box number that kFeatureBoxes refers to: the tenth text,
    // number 9, labels the box for bit 15.
    const char* boxes[] = {"Modulo Funktion aktiv",
                           "Notfallrampe aktiv",
                           "Watchdog Timer aktiv",
                           "Betrags-Vorzeichen Darstellung",
                           "Positive Flanke löscht/setzt den Zähler",
                           "Rampenfunktion aktiv",
                           "Rampen-Basis-Frequenz: 1000Hz/sec",
                           "Direkter Eingabe-Modus",
                           "Anwender Einschaltwert bei Watchdog-Overflow",
                           "Negative logik",
                           "Streckensteuerung"};
    for (int k = 0; k < 11; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 4560);
    addOption(features, QStringLiteral("optFeature"), 0, QString::fromUtf8("Zähler löschen"), 120, 3990, 2160);
    addOption(features, QStringLiteral("optFeature"), 1, QString::fromUtf8("Zähler setzen"), 2400, 3990, 2160);

    QGroupBox* values = addFrame(frame0, 2, QStringLiteral("Registerwerte"), 5040, 180, 5400, 3015);
    int row = 0;
    for (const Field& f : kFields) {
        const int top = 300 + 330 * row++;
        addLabel(values, QStringLiteral("LabelReg") + QLatin1String(f.name), QString::fromUtf8(f.german), 120, top + 30,
                 3240);
        QLineEdit* edit = addField(values, editName(f), 3480, top, 1500);
        edit->installEventFilter(this);
        addSpin(values, QStringLiteral("UpDownReg") + QLatin1String(f.name), 4980, top);
    }

    QGroupBox* pattern = addFrame(frame0, 3, QStringLiteral("Ausgabemuster"), 5040, 3300, 5400, 1275);
    for (int k = 0; k < 3; ++k)
        addOption(pattern, QStringLiteral("optOpMode"), k, QString::fromUtf8(kModes[k]), 120, 300 + 300 * k, 3000);

    // Created here because InitControls() fills it and DataToView() sets its index without a null
    // check.
    m_opModeCombo = forms::makeControl<QComboBox>(frame0, QStringLiteral("OpModeCombo"), 120, 180, 1500, 315);
    m_opModeCombo->hide();

    UserControl_Initialize();
}

void clsQT2701::InitControls()
{
    // Thirteen registers from R32 reach R44, the last row of kFields. R33 and R35 lie inside the
    // window but have no control.
    setRegisterWindow(32, 13);
    for (const Field& f : kFields)
        bindSpin(QStringLiteral("UpDownReg") + QLatin1String(f.name), editName(f), 1, 0,
                 f.pair ? kFrequencySpinMax : 65535);
    for (const char* mode : kModes)
        m_opModeCombo->addItem(QString::fromUtf8(mode));
    // Apply always writes the view's channel alone.
    if (auto* all = forms::findControl<QWidget>(this, QStringLiteral("chkAllChannels")))
        all->hide();
    // 0x0400 is bit 10 of R32: clear shows option 0, set shows option 1.
    m_counter = new OptionGroup(this, QStringLiteral("optFeature"), CodeField(0x0400, {0x0000, 0x0400}, 0, -1));
    // The mask 0x6000 covers bits 13 and 14. A register with 0x2000 there selects index 1 and one
    // with 0x4000 index 2; 0x6000 is missing from the list, which makes it the mode without an
    // option.
    m_mode = new OptionGroup(this, QStringLiteral("optOpMode"), CodeField(0x6000, {0x0000, 0x2000, 0x4000}, 0, -1));
    // Keeps the hidden combo box in step with the buttons; without it ViewToData() would write the
    // mode last read instead of the one clicked.
    m_mode->onChosen = [this](int index) { optOpMode_Click(index); };
}

void clsQT2701::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"Frame_2", 3514}, {"chkFeature_2", 2902},
                                    {"chkFeature_3", 2903}, {"chkFeature_5", 3502}, {"chkFeature_6", 3503},
                                    {"chkFeature_7", 3504}, {"chkFeature_8", 3505}, {"chkFeature_9", 3513},
                                    {"chkFeature_10", 3515}});
    // What follows is English only, with literals for captions that take no text from the table;
    // in other languages the constructor's German captions stay.
    if (!lang::isEnglish(languageId))
        return;
    setCaptionOf(QStringLiteral("Frame_3"), QStringLiteral("Output pattern"));
    for (const Field& f : kFields) {
        const QString label = QStringLiteral("LabelReg") + QLatin1String(f.name);
        if (f.englishId == 0) {
            setCaptionOf(label, QLatin1String(f.english));
        } else if (const auto text = stringOf(f.englishId)) {
            // Both base frequencies share text 3506, and the suffix " 1" or " 2" tells them apart.
            // When the text is not found, the label keeps its caption.
            setCaptionOf(label, *text + QLatin1String(f.english));
        }
    }
    // Texts 3510 to 3512 belong to modes 0 to 2. Only the entry's text is replaced, so the
    // selected index, which carries the mode, does not change.
    for (int k = 0; k < 3; ++k) {
        if (const auto text = stringOf(3510 + k))
            m_opModeCombo->setItemText(k, *text);
    }
    setCaptionOf(QStringLiteral("chkFeature_0"), QStringLiteral("Modulo function active"));
    setCaptionOf(QStringLiteral("chkFeature_1"), QStringLiteral("Emergency ramp active"));
    setCaptionOf(QStringLiteral("chkFeature_4"), QStringLiteral("Rising edge clears/sets counter"));
    setCaptionOf(QStringLiteral("optFeature_0"), QStringLiteral("Clear counter"));
    setCaptionOf(QStringLiteral("optFeature_1"), QStringLiteral("Set counter"));
    setCaptionOf(QStringLiteral("optOpMode_0"), QStringLiteral("Frequency modulation"));
    setCaptionOf(QStringLiteral("optOpMode_1"), QStringLiteral("Pulse direction selection"));
    setCaptionOf(QStringLiteral("optOpMode_2"), QStringLiteral("Incremental decoder"));
}

void clsQT2701::optOpMode_Click(int index)
{
    m_opModeCombo->setCurrentIndex(index);
}

void clsQT2701::DataToView()
{
    const int32_t features = cell(32);
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, features);
    m_counter->show(features);
    // Mode 3 has no option and is shown as mode 0.
    m_opModeCombo->setCurrentIndex(m_mode->field().shownOption(features));
    m_mode->show(features);
    for (const Field& f : kFields) {
        // A pair is stored low word first: 0x86A0 in cell 36 and 0x0001 in cell 37 give 0x186A0,
        // shown as 100000. The masks drop anything above 16 bits, and the 64-bit shift keeps
        // values from 0x80000000 on positive.
        if (f.pair)
            showNumber(editName(f), (int64_t(cell(f.low + 1) & 0xFFFF) << 16) | (cell(f.low) & 0xFFFF));
        else
            showNumber(editName(f), cell(f.low));
    }
}

bool clsQT2701::ViewToData()
{
    // R32 is built in three steps, each working on the result of the one before. Their bits do not
    // overlap: the boxes use bits 0 to 9 and 15, the counter option bit 10 and the mode bits 13
    // and 14.
    int32_t x = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    x = m_counter->apply(x);
    // The mode is the selected entry of OpModeCombo; a mode without option stays unless the user chose one.
    x = m_mode->field().apply(x, m_opModeCombo->currentIndex(), m_mode->userChose());
    cell(32) = x;
    for (const Field& f : kFields) {
        const QString caption = captionOf(QStringLiteral("LabelReg") + QLatin1String(f.name)).trimmed();
        // The first entry that is not accepted ends the method; R32 and the rows before it have by
        // then taken their new values. A pair may go up to 0xFFFFFFFF, which is why the value is
        // carried in 64 bits.
        const auto entry = wholeField(editName(f), caption, 0, f.pair ? kPairMax : 65535);
        if (!entry)
            return false;
        const int64_t v = *entry;
        // The reverse of DataToView(): 100000 is 0x186A0, so the low cell gets 0x86A0 and the next
        // one 1.
        if (f.pair) {
            cell(f.low) = static_cast<int32_t>(v & 0xFFFF);
            cell(f.low + 1) = static_cast<int32_t>((v >> 16) & 0xFFFF);
        } else {
            cell(f.low) = static_cast<int32_t>(v);
        }
    }
    return true;
}

bool clsQT2701::eventFilter(QObject* watched, QEvent* event)
{
    // Focusing a field selects its whole text, so that typing replaces the value; once more after
    // the event, since a mouse click that gave the focus would place the cursor.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            edit->selectAll();
            // With the field as context object, Qt drops the pending call if the field is
            // destroyed before the event loop reaches it.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }
    // The filter consumes nothing itself; the base class decides about every event, focus events
    // included.
    return TermViewBase::eventFilter(watched, event);
}

} // namespace tvk::term
