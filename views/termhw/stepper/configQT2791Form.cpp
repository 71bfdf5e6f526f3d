// The stepper page's form, its one-time set-up and its English captions.
#include <algorithm>
#include <type_traits>
#include <QCheckBox>
#include <QLocale>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "platform/forms/ControlNames.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/TextFit.h"
#include "platform/forms/Twips.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"
#include "viewkit/ScrolledWindow.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/MyProgBar.h"
#include "views/termhw/stepper/CurrentChart.h"
#include "views/termhw/stepper/configQT2791.h"

namespace tvk::termhw {

using forms::controlName;
using forms::makeControl;
using namespace stepper;

namespace {

// Pitch of the register rows in twips. It equals the height of an edit box, so the boxes of
// neighbouring rows touch without overlapping. Seventeen rows from 300 put the last at 300 + 16 *
// 285 = 4860, well inside the 6000 high register frame.
constexpr int kRow = 285;

// Captions with umlauts, the degree sign or a superscript have to come through here: QLatin1String
// would turn each byte of a UTF-8 sequence into a character of its own, so that "ü" would show as
// two.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Creates a control under the object name built from base and index, the same pair by which ctl
// and InitLanguage look it up later. An index of -1 stands for a control that belongs to no array.
// Position and size are in twips, relative to the parent.
template <class T>
T* make(QWidget* parent, const QString& base, int index, const QString& text, int x, int y, int w, int h)
{
    T* c = makeControl<T>(parent, controlName(base, index), x, y, w, h);
    // The caption's setter is chosen by type at compile time. QAbstractButton covers push buttons,
    // check boxes and radio buttons alike. For a type that matches neither branch the text is
    // dropped without any message, so such controls are better made with makeControl directly.
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel> || std::is_same_v<T, QLineEdit>)
        c->setText(text);
    else if constexpr (std::is_base_of_v<QGroupBox, T>)
        c->setTitle(text);
    return c;
}

QGroupBox* frame(QWidget* parent, const QString& name, int index, const QString& title, int x, int y, int w, int h)
{
    return make<QGroupBox>(parent, name, index, title, x, y, w, h);
}

// Makes an opaque sheet with a centred notice that hides a whole tab: 12600 by 8100 covers the
// tab's frame, which ends at 60 + 12500 = 12560 and 60 + 8000 = 8060. Call it after the tab's
// other controls, because Qt stacks a later sibling on top of the earlier ones.
QFrame* overlay(QWidget* parent, int frameIndex, int labelIndex, const QString& text)
{
    auto* f = makeControl<QFrame>(parent, controlName(QStringLiteral("Frame"), frameIndex), 0, 0, 12600, 8100);
    // Without a filled background a plain frame is transparent, and the controls beneath would
    // show through the notice.
    f->setAutoFillBackground(true);
    f->setFrameShape(QFrame::Box);
    auto* l = make<QLabel>(f, QStringLiteral("lblAttention"), labelIndex, text, 600, 3600, 11400, 600);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return f;
}

// One English caption and the control it belongs to. Name and index have to match those given to
// make when the control was built; an id of 0 means that there is no string-table entry and the
// English text here is used as it stands.
struct StepperCaption {
    const char* name;
    int index;
    const char* english;
    int id = 0;
};

// The captions that InitLanguage sets, in its order; a string-table id takes precedence.
const std::vector<StepperCaption>& captions()
{
    // Built once, on the first call, and shared from then on. An entry whose control doesn't exist
    // is skipped silently by InitLanguage, so a mistyped name or index shows up only as a caption
    // that stays German.
    static const std::vector<StepperCaption> c = {
        {"cmdApply", -1, "&Transfer", 4020}, {"cmdCancel", -1, "&Cancel", 4021}, {"lblType", -1, "Type:", 111},
        {"lblChannel", -1, "Channel:", 112}, {"Frame", 0, "Operation mode", 4001}, {"Frame", 1, "General", 4158},
        {"Frame", 3, "Register values", 4024}, {"Frame", 4, "Current values"}, {"Frame", 6, "Speed"},
        {"Frame", 7, "Motor parameter"}, {"Frame", 8, "Load angle"}, {"Frame", 9, "Path control"},
        {"Frame", 10, "Application parameter"}, {"Frame", 14, "Target positions"}, {"Frame", 15, "Referencing"},
        // (the operating-mode list is filled here)
        {"lblStatus", 0, "Error"}, {"lblStatus", 1, "Warning"}, {"lblStatus", 2, "Ready"}, {"lblStatus", 3, "Input 1"},
        {"lblStatus", 4, "Input 2"}, {"lblPosition", 10, "Target position 1"}, {"lblPosition", 11, "Target position 2"},
        {"lblPosition", 12, "Actual position"}, {"lblTargetPos", 16, "reference position"},
        {"lblTargetPos", 17, "Position"}, {"lblTargetPos", 18, "Velocity"}, {"lblTargetPos", 19, "Acceleration"},
        {"lblSpeed", 0, "Speed:"}, {"lblPosition", 0, "Actual position:"}, {"lblSollPosition", 0, "Target position:"},
        {"lblWait", -1, "Please wait a moment !"}, {"chkFeature", 0, "Auto start function active"},
        {"chkFeature", 1, "Auto stop function active"}, {"chkFeature", 2, "Watchdog timer active", 4004},
        {"chkFeature", 6, "Reverse position feedback"}, {"chkFeature", 7, "Current table active"},
        {"chkFeature", 8, "Latch event deletes counter"}, {"chkFeature", 9, "Store multiple latch values"},
        {"chkFeature", 10, "Show encoder signals"}, {"chkFeature", 11, "Encoder position feedback"},
        {"chkFeature", 12, "Counter locked by negative gate level"},
        {"chkFeature", 13, "Counter locked by positive gate level"}, {"chkFeature", 14, "Input filter active"},
        {"chkFeature", 15, "Counter mode active"}, {"chkFeature2", 0, "Reverse reference positioning"},
        {"chkFeature2", 1, "Deceleration active"}, {"chkFeature2", 2, "Latching of position register"},
        {"chkFeature2", 3, "Show idle status"}, {"chkFeature2", 4, "Reference input 1 active"},
        {"chkFeature2", 5, "Reference input 2 active"}, {"chkFeature2", 14, "Reverse digital input 1 for break contacts"},
        {"chkFeature2", 15, "Reverse digital input 2 for break contacts"}, {"chkFormat", -1, "decimal"},
        {"optRamp", 0, "ramps linear"}, {"optRamp", 1, "ramps exponential"}, {"chkIncremental", -1, "relative positioning"},
        {"cmdReload", -1, "reload"}, {"cmdSetSinus", -1, "sinus"}, {"cmdReset", -1, "Delete error"},
        {"cmdHoming", -1, "referencing"}, {"cmdSetPos", -1, "set"}, {"cmdGoPosition", 0, "Go to target 1"},
        {"cmdGoPosition", 1, "Go to target 2"}, {"lblStepperMode", -1, "step width (increments)"},
        {"cmdEnable", -1, "Enable motor"}, {"lblRegister", 33, "number of motor fullsteps"},
        {"lblRegister", 34, "number of encoder increments"}, {"lblRegister", 35, "maximum coil current A"},
        {"lblRegister", 36, "maximum coil current B"}, {"lblRegister", 37, "number of latch values"},
        {"lblRegister", 38, "minimum speed"}, {"lblRegister", 39, "maximum speed"},
        {"lblRegister", 40, "maximum acceleration"}, {"lblRegister", 41, "acceleration threshold"},
        {"lblRegister", 42, "coil current, a > a (th)"}, {"lblRegister", 43, "coil current, a <= a (th)"},
        {"lblRegister", 44, "coil current, v = 0 (automatic)"}, {"lblRegister", 45, "coil current, v = 0 (manual)"},
        {"lblRegister", 47, "load angle threshold"}, {"lblRegister", 50, "maximum emergency acceleration"},
        {"lblRegister", 51, "number of impulses per revolution"}, {"lblRegister", 53, "v(ref,b) to the cam"},
        {"lblRegister", 54, "v(ref,f) from the cam"}, {"lblRegister", 58, "maximum deceleration"},
        {"lblCalcValue", 0, "maximum coil current:"}, {"lblCalcValue", 1, "feed rate per revolution:"},
        {"lblCalcValue", 2, "full steps per revolution (motor):"}, {"lblCalcValue", 3, "process data:"},
        {"lblCalcValue", 4, "minimum speed:"}, {"lblCalcValue", 5, "maximum speed:"},
        {"lblCalcValue", 6, "maximum acceleration:"}, {"lblCalcValue", 7, "maximum deceleration:"},
        {"lblCalcValue", 8, "increments per revolution (encoder):"}, {"lblMotorParam", 0, "coil current:"},
        {"lblMotorParam", 1, "minimum speed:"}, {"lblMotorParam", 2, "maximum speed:"},
        {"lblMotorParam", 3, "maximum acceleration:"}, {"lblMotorParam", 4, "recommended step width:"},
        {"lblMotorParam", 5, "full step angle:"}, {"lblMotorParam", 6, "micro step angle:"},
        {"lblMotorParam", 7, "micro steps per revolution:"}, {"lblMotorParam", 8, "actual speed:"},
        {"lblMotorParam", 12, "scaling factor:"}, {"lblMotorParam", 13, "reference velocity:"},
        {"lblMotorParam", 14, "maximum deceleration:"},
    };
    return c;
}

// The position in the array is the row in cmbOpMode. InitPage pairs this list with the English one
// by index, so both need the same four modes in the same order.
const char* const kModesGerman[] = {"Geschwindigkeit, direkt", "Geschwindigkeit, mit Rampen", "Positionsnachführung",
                                    "Fahrwegsteuerung"};
const char* const kModesEnglish[] = {"speed, direct", "speed, by ramps", "position tracking", "path control"};

// A register's row on the settings tabs. The number serves as control index of the label, edit box
// and spin button and is also what the handlers receive; min, max and step set up the spin button.
struct RegRow {
    int reg;
    const char* german;
    int min, max, step;
};

// The one table behind the register rows of both settings tabs. Its order is the order on screen
// in buildSettings1. Registers 53 and 54 must stay in it, because buildSettings2 searches for them
// and uses the result without testing for the end.
const std::vector<RegRow>& registerRows()
{
    static const std::vector<RegRow> rows = {
        {33, "Anzahl Vollschritte des Motors", 0, 65535, 1}, {34, "Anzahl Inkremente des Encoders", 0, 65535, 1},
        {35, "max. Spulenstrom A", 0, 100, 10}, {36, "max. Spulenstrom B", 0, 100, 10},
        {37, "Anzahl Latchwerte", 0, 20, 1}, {38, "min. Geschwindigkeit", 0, 2047, 1},
        {39, "max. Geschwindigkeit", 0, 2047, 1}, {40, "max. Beschleunigung", 0, 2047, 1},
        {41, "Beschleunigungs-Schwelle", 0, 2047, 1}, {42, "Spulenstrom, a > a (th)", 0, 100, 5},
        {43, "Spulenstrom, a <= a (th)", 0, 100, 5}, {44, "Spulenstrom, v = 0 (automatisch)", 0, 100, 5},
        {45, "Spulenstrom, v = 0 (manuell)", 0, 100, 5}, {47, "Lastwinkel-Schwelle", 0, 7, 1},
        {50, "max. Beschleunigung für Notfall", 0, 2047, 1}, {51, "Anzahl Impulse pro Umdrehung", 0, 2047, 1},
        {53, "v(ref,b) auf die Nocke", 0, 2047, 1}, {54, "v(ref,f) von der Nocke", 0, 2047, 1},
        {58, "max. Verzögerung", 0, 2047, 1},
    };
    return rows;
}

} // namespace

// Chooses by m_bEnglish at the moment of the call, so the language has to be settled before. It
// serves texts that InitPage sets at run time; fixed captions are built in German and replaced by
// InitLanguage instead.
QString configQT2791::pick(const char* german, const char* english) const
{
    return m_bEnglish ? QString::fromUtf8(english) : QString::fromUtf8(german);
}

// Builds the whole page in German: header, five tabs, button column, state line and waiting sheet.
// InitPage relies on every control made here, so this has to run first. Most signals are connected
// only after the control has its starting value, which keeps the handlers quiet during the build.
void configQT2791::buildForm()
{
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* root = sw->contents();
    auto* header = frame(root, QStringLiteral("Frame0"), -1, QString(), 120, 60, 12600, 780);
    make<QLabel>(header, QStringLiteral("lblPos"), -1, QStringLiteral("Pos.:"), 120, 240, 600, 255);
    make<QLabel>(header, QStringLiteral("lblValuePos"), -1, QStringLiteral("-"), 720, 240, 600, 255);
    make<QLabel>(header, QStringLiteral("lblChannel"), -1, QStringLiteral("Kanal:"), 1440, 240, 900, 255);
    make<QLabel>(header, QStringLiteral("lblValueChannel"), -1, QStringLiteral("-"), 2340, 240, 500, 255);
    make<QLabel>(header, QStringLiteral("lblType"), -1, QStringLiteral("Typ:"), 3000, 240, 600, 255);
    make<QLabel>(header, QStringLiteral("lblValueType"), -1, QStringLiteral("-"), 3600, 240, 3000, 255);
    make<QLabel>(header, QStringLiteral("lblFirmware"), -1, QStringLiteral("Firmware:"), 6900, 240, 1100, 255);
    make<QLabel>(header, QStringLiteral("lblFirmwareValue"), -1, QStringLiteral("-"), 8000, 240, 2000, 255);
    // An explicit hide stays in force when the page itself is shown later, so the offset label and
    // its value remain invisible until something shows them by name.
    make<QLabel>(header, QStringLiteral("lblOffset"), -1, QStringLiteral("Offset:"), 10100, 240, 800, 255)->hide();
    make<QLabel>(header, QStringLiteral("lblValueOffset"), -1, QString(), 10900, 240, 800, 255)->hide();

    m_tab = makeControl<QTabWidget>(root, QStringLiteral("SSTab"), 120, 960, 12700, 8700);
    const char* tabs[] = {"Einstellungen 1", "Einstellungen 2", "Stromtabelle", "Berechnungen", "Inbetriebnahme"};
    // All pages have to be added before the builders run, as each builder gets its page back from
    // the tab widget by index.
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget;
        page->setObjectName(controlName(QStringLiteral("SSTabPage"), i));
        m_tab->addTab(page, u(tabs[i]));
    }
    buildSettings1(m_tab->widget(0));
    buildSettings2(m_tab->widget(1));
    buildCurrentTab(m_tab->widget(2));
    buildCalcTab(m_tab->widget(3));
    buildDriveTab(m_tab->widget(4));
    // Brings the commissioning tab to the front. The currentChanged signal is connected further
    // down, so neither this call nor the adding of the pages runs SSTab_Click.
    m_tab->setCurrentIndex(4);

    // The page's buttons stand in a column of their own beside the scrolled area, so that they stay
    // in view however far the tabs are scrolled.
    m_buttonColumn.emplace(this, kButtonColumnTwips, 4500);
    m_buttons = m_buttonColumn->widget();
    auto* apply = make<QPushButton>(m_buttons, QStringLiteral("cmdApply"), -1, u("&Übernehmen"), 120, 1300, 2200, 420);
    auto* cancel = make<QPushButton>(m_buttons, QStringLiteral("cmdCancel"), -1, QStringLiteral("&Abbrechen"), 120, 1800, 2200, 420);
    auto* reset = make<QPushButton>(m_buttons, QStringLiteral("cmdSWReset"), -1, QStringLiteral("&Software Reset"), 120, 2500, 2200, 420);
    auto* factory = make<QPushButton>(m_buttons, QStringLiteral("cmdFactorySettings"), -1, QStringLiteral("&Hersteller Einstellungen"),
                                      120, 3000, 2200, 600);
    auto* decay = make<QCheckBox>(m_buttons, QStringLiteral("chkMixedDecay"), -1, QStringLiteral("Mixed Decay"), 120, 3700, 2200, 255);
    decay->setChecked(true);
    auto* temp = make<QLabel>(m_buttons, QStringLiteral("lblTemperature"), -1, u("20 °C"), 120, 4050, 2200, 255);
    // The list's type is spelled out because the four pointers have different types, from which no
    // common one could be deduced. The hidden controls keep their names and their connections and
    // can be shown later without further set-up.
    for (QWidget* w : std::initializer_list<QWidget*>{reset, factory, decay, temp})
        w->hide();
    connect(apply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(reset, &QPushButton::clicked, this, [this] { cmdSWReset_Click(); });
    connect(factory, &QPushButton::clicked, this, [this] { cmdFactorySettings_Click(); });

    // What the page has to tell (a device problem, a refused entry) stands under the tabs.
    // Room for four lines: a refusal names each entry with its text and range.
    auto* state = make<QLabel>(root, QStringLiteral("lblDeviceState"), -1, QString(), 120, 9720, 12700, 900);
    // The label begins 60 twips below the tabs, which end at 960 + 8700 = 9660. Wrapping and top
    // alignment let a long message run down from there, where a centred one would shift with its
    // length.
    state->setWordWrap(true);
    state->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    state->setStyleSheet(QStringLiteral("color: #b00000;"));

    // The waiting sheet has exactly the tabs' place and size, so it hides them while the header
    // above and the state line below stay readable. Its label is centred across: 3000 + 6700 / 2 =
    // 6350, half of 12700.
    m_wait = makeControl<QFrame>(root, QStringLiteral("picWait"), 120, 960, 12700, 8700);
    m_wait->setAutoFillBackground(true);
    auto* wait = make<QLabel>(m_wait, QStringLiteral("lblWait"), -1, QStringLiteral("Bitte warten !"), 3000, 3800, 6700, 600);
    wait->setAlignment(Qt::AlignCenter);
    m_wait->raise();
    m_wait->hide();
    // InitLanguage steps through all tabs while m_bLoading is set. Without this test each step
    // would run SSTab_Click as if the user had changed the tab.
    connect(m_tab, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!m_bLoading)
            SSTab_Click(tab);
    });
    // Comes last, since the size is taken from the controls and buttons that exist by now.
    fitPageToContents();
}

// First settings tab: operating mode, general switches and all registers except the two for
// referencing. The controls only report to the handlers; the values shown here are placeholders
// until other code fills them.
void configQT2791::buildSettings1(QWidget* tab)
{
    auto* f4 = frame(tab, QStringLiteral("Frame4"), -1, QString(), 60, 60, 12500, 8000);
    f4->setFlat(true);
    auto* mode = frame(f4, QStringLiteral("Frame"), 0, QStringLiteral("Betriebsart"), 60, 60, 5200, 1500);
    auto* combo = makeControl<QComboBox>(mode, QStringLiteral("cmbOpMode"), 120, 300, 4900, 315);
    // These entries give the box its content for the time being; InitPage replaces them by the
    // list in the page's language. They are added before the signal is connected, because the
    // first entry moves the index from -1 to 0 and would run cmbOpMode_Click.
    for (const char* m : kModesEnglish)
        combo->addItem(QString::fromUtf8(m));
    // Radio buttons with the same parent exclude each other, so the mode frame is what ties the
    // two ramp options together. Another radio button placed directly in this frame would join
    // their group.
    make<QRadioButton>(mode, QStringLiteral("optRamp"), 0, QStringLiteral("Rampen linear"), 120, 720, 4900, 255)->setChecked(true);
    make<QRadioButton>(mode, QStringLiteral("optRamp"), 1, QStringLiteral("Rampen exponentiell"), 120, 1020, 4900, 255);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { cmbOpMode_Click(); });

    auto* general = frame(f4, QStringLiteral("Frame"), 1, QStringLiteral("Allgemein"), 60, 1680, 5200, 3900);
    // The indices have gaps on purpose of the numbering, not of the layout: box 7 stands on the
    // current table tab and box 11 on the second settings tab. Eleven boxes at a pitch of 320 end
    // at 300 + 10 * 320 + 255 = 3755, just inside the frame's 3900.
    const std::pair<int, const char*> boxes[] = {
        {0, "Auto-Start-Funktion aktiv"}, {1, "Auto-Stop-Funktion aktiv"}, {2, "Watchdog Timer aktiv"},
        {6, "Positionsrückführung invertieren"}, {8, "Latchereignis löscht Zähler"},
        {9, "mehrfache Latchwerte speichern"}, {10, "Encodersignale einblenden"},
        {12, "negativer Pegel am Gate sperrt den Zähler"}, {13, "positiver Pegel am Gate sperrt den Zähler"},
        {14, "Eingangsfilter aktiv"}, {15, "Counter Modus aktiv"}};
    int y = 300;
    for (const auto& [index, text] : boxes) {
        auto* b = make<QCheckBox>(general, QStringLiteral("chkFeature"), index, u(text), 120, y, 4900, 255);
        // One handler serves all boxes and isn't told which of them was toggled, so it can't tell
        // them apart by its call.
        connect(b, &QCheckBox::toggled, this, [this] { chkFeature_Click(); });
        y += 320;
    }

    auto* regs = frame(f4, QStringLiteral("Frame"), 3, QStringLiteral("Registerwerte"), 5400, 60, 7000, 6000);
    y = 300;
    for (const RegRow& r : registerRows()) {
        // These two are built in the referencing frame of the second settings tab. Making them
        // here as well would give two controls the same object name, and a lookup by name would
        // find just one of them.
        if (r.reg == 53 || r.reg == 54)
            continue;
        make<QLabel>(regs, QStringLiteral("lblRegister"), r.reg, u(r.german), 120, y, 4200, 255);
        // The box is 285 high and its label 255, so starting 30 higher lines up their lower edges:
        // y - 30 + 285 = y + 255. The other rows of label and edit box on these tabs use the same
        // offset.
        auto* e = make<QLineEdit>(regs, QStringLiteral("lblRegValue"), r.reg, QStringLiteral("0"), 4400, y - 30, 1700, 285);
        e->setAlignment(Qt::AlignRight);
        auto* s = makeControl<forms::SpinButton>(regs, controlName(QStringLiteral("UpDownReg"), r.reg), 6120, y - 30, 255, 285);
        // The range goes in before the signal is connected, so a value corrected to fit the range
        // can't reach UpDownReg_Change while the page is being built.
        s->setRange(r.min, r.max);
        s->setIncrement(r.step);
        const int reg = r.reg;
        // Both lambdas outlive the loop and therefore hold the register number by value. The edit
        // box reports only that editing has ended, by Enter or by loss of focus, while the spin
        // button hands over its new value too.
        connect(e, &QLineEdit::editingFinished, this, [this, reg] { lblRegValue_LostFocus(reg); });
        connect(s, &forms::SpinButton::valueChanged, this, [this, reg](int v) { UpDownReg_Change(reg, v); });
        y += kRow;
    }
    // Has to follow the loop that creates the boxes. Only the edit boxes are disabled here; labels
    // and spin buttons keep their state.
    for (int reg : {37, 38, 39, 40, 50, 58})
        ctl(QStringLiteral("lblRegValue"), reg)->setEnabled(false);
}

// Second settings tab: referencing on the left, the table of sixteen target positions on the
// right, and an encoder frame that stays hidden unless InitPage shows it.
void configQT2791::buildSettings2(QWidget* tab)
{
    auto* f13 = frame(tab, QStringLiteral("Frame"), 13, QString(), 60, 60, 12500, 8000);
    f13->setFlat(true);
    auto* homing = frame(f13, QStringLiteral("Frame"), 15, QStringLiteral("Referenzierung"), 60, 60, 5600, 4700);
    int y = 300;
    for (int reg : {53, 54}) {
        // Takes caption and range from the shared table, so that a register's limits are written
        // in one place only. The result is dereferenced at once, which requires both numbers to be
        // present there.
        const auto& row = *std::find_if(registerRows().begin(), registerRows().end(), [reg](const RegRow& r) { return r.reg == reg; });
        make<QLabel>(homing, QStringLiteral("lblRegister"), reg, u(row.german), 120, y, 3200, 255);
        auto* e = make<QLineEdit>(homing, QStringLiteral("lblRegValue"), reg, QStringLiteral("0"), 3400, y - 30, 1500, 285);
        e->setAlignment(Qt::AlignRight);
        auto* s = makeControl<forms::SpinButton>(homing, controlName(QStringLiteral("UpDownReg"), reg), 4920, y - 30, 255, 285);
        s->setRange(row.min, row.max);
        connect(e, &QLineEdit::editingFinished, this, [this, reg] { lblRegValue_LostFocus(reg); });
        connect(s, &forms::SpinButton::valueChanged, this, [this, reg](int v) { UpDownReg_Change(reg, v); });
        y += kRow;
    }
    // The reference position uses index 16 of the same control array as the target table, whose
    // rows take 0 to 15. Its handlers are those of the table and know it by that number.
    make<QLabel>(homing, QStringLiteral("lblTargetPos"), 16, QStringLiteral("Referenzposition"), 120, y, 3200, 255);
    auto* ref = make<QLineEdit>(homing, QStringLiteral("txtTargetPos"), 16, QStringLiteral("0"), 3400, y - 30, 1500, 285);
    ref->setAlignment(Qt::AlignRight);
    auto* refSpin = makeControl<forms::SpinButton>(homing, controlName(QStringLiteral("UpDownPos"), 16), 4920, y - 30, 255, 285);
    connect(ref, &QLineEdit::editingFinished, this, [this] { txtTargetPos_LostFocus(16); });
    // Position spin buttons are wired by their two arrow buttons instead of by a value: they get
    // no range here, and the handler receives just the row and the direction, true for up.
    connect(refSpin->upButton(), &QAbstractButton::clicked, this, [this] { UpDownPos_Click(16, true); });
    connect(refSpin->downButton(), &QAbstractButton::clicked, this, [this] { UpDownPos_Click(16, false); });
    y += kRow + 60;
    const std::pair<int, const char*> boxes[] = {
        {0, "Richtung der Referenzfahrt umkehren"}, {1, "Verzögerung aktiv"}, {2, "Positionsregister latchen"},
        {3, "Idle-Status einblenden"}, {4, "Referenzeingang 1 aktiv"}, {5, "Referenzeingang 2 aktiv"},
        {14, "digitalen Eingang 1 für Öffner invertieren"}, {15, "digitalen Eingang 2 für Öffner invertieren"}};
    for (const auto& [index, text] : boxes) {
        auto* b = make<QCheckBox>(homing, QStringLiteral("chkFeature2"), index, u(text), 120, y, 5300, 255);
        connect(b, &QCheckBox::toggled, this, [this] { chkFeature2_Click(); });
        y += 300;
    }

    auto* encoder = frame(f13, QStringLiteral("Frame"), 2, QStringLiteral("Encoder"), 60, 4900, 5600, 800);
    auto* fb = make<QCheckBox>(encoder, QStringLiteral("chkFeature"), 11, u("Positionsrückführung mit Encoder"), 120, 330, 5300, 255);
    connect(fb, &QCheckBox::toggled, this, [this] { chkFeature_Click(); });
    // Frame and check box are hidden separately, so showing the frame alone would leave it empty.
    // InitPage shows both by name when m_bQT2791 is not set.
    encoder->hide();
    fb->hide();

    auto* targets = frame(f13, QStringLiteral("Frame"), 14, QStringLiteral("Zielpositionen"), 5800, 60, 6600, 5500);
    make<QLabel>(targets, QStringLiteral("lblTargetPos"), 17, QStringLiteral("Position"), 600, 260, 2100, 255);
    make<QLabel>(targets, QStringLiteral("lblTargetPos"), 18, QStringLiteral("Geschwindigkeit"), 3000, 260, 1700, 255);
    make<QLabel>(targets, QStringLiteral("lblTargetPos"), 19, QStringLiteral("Beschleunigung"), 4800, 260, 1700, 255);
    // Sixteen rows at a pitch of 300: the last label begins at 560 + 15 * 300 = 5060 and ends at
    // 5315, within the frame's 5500. The row number k is the index of every control in the row
    // and, counted from 0, also its visible caption.
    for (int k = 0; k < 16; ++k) {
        const int ry = 560 + k * 300;
        make<QLabel>(targets, QStringLiteral("lblTargetPos"), k, QString::number(k), 120, ry, 400, 255);
        auto* pos = make<QLineEdit>(targets, QStringLiteral("txtTargetPos"), k, QStringLiteral("0"), 600, ry - 20, 2100, 285);
        pos->setAlignment(Qt::AlignRight);
        auto* ps = makeControl<forms::SpinButton>(targets, controlName(QStringLiteral("UpDownPos"), k), 2710, ry - 20, 255, 285);
        auto* velo = make<QLineEdit>(targets, QStringLiteral("txtTargetVelo"), k, QStringLiteral("0"), 3000, ry - 20, 1300, 285);
        velo->setAlignment(Qt::AlignRight);
        auto* vs = makeControl<forms::SpinButton>(targets, controlName(QStringLiteral("UpDownVelo"), k), 4310, ry - 20, 255, 285);
        auto* acc = make<QLineEdit>(targets, QStringLiteral("txtTargetAccel"), k, QStringLiteral("0"), 4800, ry - 20, 1300, 285);
        acc->setAlignment(Qt::AlignRight);
        auto* as = makeControl<forms::SpinButton>(targets, controlName(QStringLiteral("UpDownAccel"), k), 6110, ry - 20, 255, 285);
        connect(pos, &QLineEdit::editingFinished, this, [this, k] { txtTargetPos_LostFocus(k); });
        connect(ps->upButton(), &QAbstractButton::clicked, this, [this, k] { UpDownPos_Click(k, true); });
        connect(ps->downButton(), &QAbstractButton::clicked, this, [this, k] { UpDownPos_Click(k, false); });
        // Velocity and acceleration share their handlers. The first argument tells the columns
        // apart, true for velocity and false for acceleration; in UpDownRate_Click the last one is
        // the direction, true for up.
        connect(velo, &QLineEdit::editingFinished, this, [this, k] { txtTargetRate_LostFocus(true, k); });
        connect(vs->upButton(), &QAbstractButton::clicked, this, [this, k] { UpDownRate_Click(true, k, true); });
        connect(vs->downButton(), &QAbstractButton::clicked, this, [this, k] { UpDownRate_Click(true, k, false); });
        connect(acc, &QLineEdit::editingFinished, this, [this, k] { txtTargetRate_LostFocus(false, k); });
        connect(as->upButton(), &QAbstractButton::clicked, this, [this, k] { UpDownRate_Click(false, k, true); });
        connect(as->downButton(), &QAbstractButton::clicked, this, [this, k] { UpDownRate_Click(false, k, false); });
    }
}

// Current table tab: step width, chart and sixteen edit boxes that show one bank of the table at a
// time, chosen in cmbCurrent.
void configQT2791::buildCurrentTab(QWidget* tab)
{
    auto* f3 = frame(tab, QStringLiteral("Frame3"), -1, QString(), 60, 60, 12500, 8000);
    f3->setFlat(true);
    make<QLabel>(f3, QStringLiteral("lblStepperMode"), -1, QStringLiteral("Schrittweite"), 120, 120, 3000, 255);
    // The index is the exponent of the step width: button m stands for 2^m / 64 of a full step.
    // Button 3, for instance, is 8/64, that is 1/8, and button 6 is the full step.
    // optStepMode_Click gets this index, so the order matters.
    const char* widths[] = {"1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1"};
    for (int m = 0; m < 7; ++m) {
        auto* o = make<QRadioButton>(f3, QStringLiteral("optStepMode"), m, QLatin1String(widths[m]), 3200 + m * 1000, 120, 950, 255);
        // Choosing a radio button emits toggled twice, once from the button that goes off and once
        // from the one that goes on. Testing the state lets the handler run once for each choice,
        // with the new index.
        connect(o, &QRadioButton::toggled, this, [this, m](bool on) {
            if (on)
                optStepMode_Click(m);
        });
    }
    // The signals are connected by now, so this runs optStepMode_Click(0) in the middle of the
    // build. At that point the chart and the edit boxes below don't exist yet; the handler must
    // not count on them in this first call.
    ctl<QRadioButton>(QStringLiteral("optStepMode"), 0)->setChecked(true);
    m_chart = new CurrentChart(f3);
    m_chart->setObjectName(QStringLiteral("imgCurrent"));
    // The chart is created without makeControl, so its place has to be converted from twips to
    // pixels here. No size is set at this point.
    m_chart->move(forms::twipsToPixels(120), forms::twipsToPixels(500));
    auto* values = frame(f3, QStringLiteral("Frame"), 4, QStringLiteral("Stromwerte"), 60, 3100, 12300, 2700);
    auto* bank = makeControl<QComboBox>(values, QStringLiteral("cmbCurrent"), 120, 300, 1500, 315);
    // A single entry stands in until InitPage puts in the four banks. It is added ahead of the
    // connection, so that cmbCurrent_Click doesn't run yet.
    bank->addItem(QStringLiteral("  1-16"));
    connect(bank, &QComboBox::currentIndexChanged, this, [this] { cmbCurrent_Click(); });
    make<QCheckBox>(values, QStringLiteral("chkFeature"), 7, QStringLiteral("Stromtabelle aktiv"), 1800, 330, 3000, 255);
    auto* reload = make<QPushButton>(values, QStringLiteral("cmdReload"), -1, QStringLiteral("neu laden"), 7000, 280, 1800, 360);
    auto* sine = make<QPushButton>(values, QStringLiteral("cmdSetSinus"), -1, QStringLiteral("Sinus"), 9000, 280, 1800, 360);
    connect(reload, &QPushButton::clicked, this, [this] { cmdReload_Click(); });
    connect(sine, &QPushButton::clicked, this, [this] { cmdSetSinus_Click(); });
    for (int k = 0; k < 16; ++k) {
        // The boxes go down and up in a zigzag: each pair moves 1450 to the right, its second box
        // half of that and 800 lower. Box 5 comes to x = 120 + 2 * 1450 + 725 = 3745 and y = 1700.
        // In one row they would collide, since box and spin button need 510 + 255 = 765 but the
        // pitch is only 725.
        const int x = 120 + (k / 2) * 1450 + (k % 2) * 725;
        const int y = 900 + (k % 2) * 800;
        auto* e = make<QLineEdit>(values, QStringLiteral("txtCurrent"), k, QStringLiteral("0"), x, y, 500, 285);
        e->setAlignment(Qt::AlignRight);
        auto* s = makeControl<forms::SpinButton>(values, controlName(QStringLiteral("UpDownCurrent"), k), x + 510, y, 255, 285);
        // Limits an entry to 0 to 15. As with the registers, this precedes the connection so that
        // the change handler isn't called during the build.
        s->setRange(0, 15);
        // The caption counts from 1 while the control index counts from 0, so box 0 reads "1".
        // These are the numbers of the first bank.
        make<QLabel>(values, QStringLiteral("lblCurrent"), k, QString::number(k + 1), x, y + 300, 500, 255)
            ->setAlignment(Qt::AlignCenter);
        connect(e, &QLineEdit::editingFinished, this, [this, k] { txtCurrent_LostFocus(k); });
        connect(s, &forms::SpinButton::valueChanged, this, [this, k] { UpDownCurrent_Change(k); });
    }
}

// Calculation tab: the application's parameters to enter on the left, the motor values derived
// from them as plain labels on the right, and a sheet on top for operating modes in which the tab
// has no use.
void configQT2791::buildCalcTab(QWidget* tab)
{
    auto* f5 = frame(tab, QStringLiteral("Frame5"), -1, QString(), 60, 60, 12500, 8000);
    f5->setFlat(true);
    auto* app = frame(f5, QStringLiteral("Frame"), 10, QStringLiteral("Anwendungparameter"), 60, 60, 5900, 3300);
    // Indexed by the label number, which isn't the box number: the table below joins the two. Box
    // 7, for example, takes label 3, "Prozessdaten:", and box 3 takes label 8.
    const char* labels[] = {"maximaler Spulenstrom:", "Vorschub pro Umdrehung:", "Vollschritte pro Umdrehung (Motor):",
                            "Prozessdaten:", "min. Geschwindigkeit:", "max. Geschwindigkeit:", "max. Beschleunigung:",
                            "max. Verzögerung:", "Inkremente pro Umdrehung (Enkoder):"};
    // Box, its label index, unit and form default.
    const std::tuple<int, int, const char*, const char*> boxes[] = {
        {0, 0, "A", "0,0"}, {1, 1, "mm", "100,0"}, {2, 2, "", "200"}, {3, 8, "", "4000"}, {4, 4, "mm/s", "10,0"},
        {5, 5, "mm/s", "1000,0"}, {6, 6, "mm/s²", "200,0"}, {7, 3, "", "32767"}, {8, 7, "mm/s²", "200,0"}};
    int y = 300;
    // The rows appear in the table's order. The label keeps its own index, whereas edit box and
    // unit share the box index, which is also the one passed to txtCalcValue_LostFocus.
    for (const auto& [box, label, unit, initial] : boxes) {
        make<QLabel>(app, QStringLiteral("lblCalcValue"), label, u(labels[label]), 120, y, 3300, 255);
        auto* e = make<QLineEdit>(app, QStringLiteral("txtCalcValue"), box, u(initial), 3450, y - 30, 1500, 285);
        e->setAlignment(Qt::AlignRight);
        // Remembers the starting text of each box, so that m_calcTexts agrees with the screen
        // before the first edit. It is indexed by box and therefore needs room for all nine.
        m_calcTexts[static_cast<size_t>(box)] = e->text();
        make<QLabel>(app, QStringLiteral("lblUnit"), box, u(unit), 5000, y, 800, 255);
        // A plain copy for the lambda, because C++17 doesn't allow a structured binding to be
        // captured.
        const int b = box;
        connect(e, &QLineEdit::editingFinished, this, [this, b] { txtCalcValue_LostFocus(b); });
        y += 330;
    }
    // Hides box 3 with its label, which has index 8, and its unit. The rows below don't move up,
    // so the place at 300 + 3 * 330 = 1290 stays empty until InitPage shows them for a page
    // without m_bQT2791.
    for (const QString& n : {QStringLiteral("txtCalcValue_3"), QStringLiteral("lblCalcValue_8"), QStringLiteral("lblUnit_3")})
        findChild<QWidget*>(n)->hide();

    auto* motor = frame(f5, QStringLiteral("Frame"), 7, QStringLiteral("Motorparameter"), 6100, 60, 6300, 7000);
    // Each row has its caption index, its text and the indices of its value labels. The value
    // indices follow neither the rows nor each other: the speed row shows 16, 17 and 11 on its
    // first line and 12 on the second. Code that fills the values has to go by these numbers and
    // not by position.
    const std::tuple<int, const char*, std::vector<int>> rows[] = {
        {0, "Spulenstrom:", {0}}, {1, "min. Geschwindigkeit:", {1, 2, 13}}, {2, "max. Geschwindigkeit:", {3, 4, 14}},
        {3, "max. Beschleunigung:", {5, 6, 15}}, {14, "max. Verzögerung:", {20, 21, 22}},
        {4, "empfohlene Schrittweite:", {7}}, {5, "Vollschritt Winkel:", {8}}, {6, "Mikroschritt Winkel:", {9}},
        {7, "Mikroschritte pro Umdrehung:", {10}}, {8, "aktuelle Geschwindigkeit:", {16, 17, 11, 12}},
        {12, "Skalierungsfaktor:", {18}}, {13, "Bezugsgeschwindigkeit:", {19}}};
    y = 300;
    for (const auto& [caption, text, values] : rows) {
        make<QLabel>(motor, QStringLiteral("lblMotorParam"), caption, u(text), 120, y, 2600, 255);
        // Three values a line; a row of more goes on in its second line.
        for (size_t k = 0; k < values.size(); ++k) {
            auto* l = make<QLabel>(motor, QStringLiteral("lblMotorParamVal"), values[k], QString(), 2750 + int(k % 3) * 1180,
                                   y + int(k / 3) * 300, 1150, 255);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        y += values.size() > 2 ? 600 : 330;
    }
    // Stands to the right of the coil current, in the space of the second value column, which is
    // free because the first row has just one value. InitPage writes the maximum coil current
    // here.
    make<QLabel>(motor, QStringLiteral("lblMotorParamUnit"), 0, QString(), 3950, 300, 1500, 255);
    // Made last so that it lies above the tab's frame. Its label has index 1; the one on the
    // commissioning tab has index 0.
    overlay(tab, 12, 1, u("Die Funktion ist in dieser Betriebsart nicht aktiv !"));
}

// Commissioning tab: status lamps, load angle, speed slider with jog buttons, path control and a
// small tab widget for motor control and process data. The controls for jogging and path control
// start disabled, and nothing in this method enables them.
void configQT2791::buildDriveTab(QWidget* tab)
{
    auto* f7 = frame(tab, QStringLiteral("Frame7"), -1, QString(), 60, 60, 12500, 8000);
    f7->setFlat(true);
    auto* status = frame(f7, QStringLiteral("Frame"), 11, QStringLiteral("Status"), 60, 60, 6000, 2700);
    const char* lamps[] = {"Fehler", "Warnung", "Bereit", "Eingang 1", "Eingang 2"};
    for (int i = 0; i < 5; ++i) {
        // The even spacing is only a start: layoutStatusLamps moves lamps and captions as soon as
        // all five pairs exist, and InitPage calls it again once the language is set.
        auto* led = makeControl<QLabel>(status, controlName(QStringLiteral("StatusLed"), i), 120 + i * 1150, 300, 255, 255);
        led->setStyleSheet(QStringLiteral("background: #c0c0c0; border-radius: 8px;"));
        make<QLabel>(status, QStringLiteral("lblStatus"), i, u(lamps[i]), 420 + i * 1150, 300, 850, 255);
    }
    layoutStatusLamps();
    const std::tuple<const char*, const char*, const char*> lines[] = {
        {"lblPosition", "Position (Ist):", "mm"}, {"lblSollPosition", "Position (Soll):", "mm"},
        {"lblSpeed", "Geschwindigkeit (Soll):", "mm/s"}};
    int y = 900;
    // Each line uses one name for three labels: index 0 is the caption, 1 the value and 2 the
    // unit. Code that updates the display writes to index 1.
    for (const auto& [name, caption, unit] : lines) {
        make<QLabel>(status, QLatin1String(name), 0, u(caption), 120, y, 2600, 255);
        // The positions are blank until the drive's registers are read; the speed is the one set here.
        const bool read = QLatin1String(name) != QLatin1String("lblSpeed");
        make<QLabel>(status, QLatin1String(name), 1, read ? QString() : formatNumber(0.0, 3, 3, m_lLanguageId), 2800, y, 1800, 255)
            ->setAlignment(Qt::AlignRight);
        make<QLabel>(status, QLatin1String(name), 2, QLatin1String(unit), 4700, y, 800, 255);
        y += 450;
    }
    auto* load = frame(f7, QStringLiteral("Frame"), 8, QStringLiteral("Lastwinkel"), 6200, 60, 6200, 900);
    // Created directly and not by makeControl, hence the separate object name and the placing in
    // twips.
    m_stall = new MyProgBar(load);
    m_stall->setObjectName(QStringLiteral("prbStallValue"));
    forms::placeTwips(m_stall, 120, 330, 5000, 300);
    // Blank until the drive's status is read.
    make<QLabel>(load, QStringLiteral("lblStallValue"), -1, QString(), 5300, 330, 600, 255);

    auto* speed = frame(f7, QStringLiteral("Frame"), 6, QStringLiteral("Geschwindigkeit"), 6200, 1100, 6200, 1600);
    m_slider = makeControl<QSlider>(speed, QStringLiteral("sldSpeed"), 120, 300, 5900, 400);
    m_slider->setOrientation(Qt::Horizontal);
    // The range is symmetric, so the slider's initial 0 lies in the middle. Range and steps are
    // set before the connection, and sldSpeed_Change first runs when the value really changes.
    m_slider->setRange(-32767, 32767);
    m_slider->setPageStep(500);
    m_slider->setSingleStep(25);
    connect(m_slider, &QSlider::valueChanged, this, [this] { sldSpeed_Change(); });
    // Index 1 marks the outer button with the double sign and index 0 the inner one, on both sides
    // alike. The stop button has no index.
    const std::tuple<const char*, int, const char*, int> jogs[] = {
        {"cmdLeft", 1, "--", 120}, {"cmdLeft", 0, "-", 1300}, {"cmdStop", -1, "STOP", 2480}, {"cmdRight", 0, "+", 3660},
        {"cmdRight", 1, "++", 4840}};
    for (const auto& [name, index, text, x] : jogs) {
        auto* b = make<QPushButton>(speed, QLatin1String(name), index, QLatin1String(text), x, 900, 1100, 420);
        b->setEnabled(false);
        const QString n = QLatin1String(name);
        const int i = index;
        // Stop reacts to a completed click. It leaves the loop here, because the jog wiring and
        // the event filter below are meant for the four direction buttons only.
        if (n == QLatin1String("cmdStop")) {
            connect(b, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
            continue;
        }
        const bool right = n == QLatin1String("cmdRight");
        // Jogging lasts as long as the button is held: pressing calls jogPress with the direction,
        // true for right, and the index; releasing calls jogRelease. A clicked signal would come
        // only after the button had been let go.
        connect(b, &QPushButton::pressed, this, [this, right, i] { jogPress(right, i); });
        connect(b, &QPushButton::released, this, [this] { jogRelease(); });
        // The page's eventFilter sees the events of the jog buttons before the buttons do.
        b->installEventFilter(this);
    }

    auto* path = frame(f7, QStringLiteral("Frame"), 9, QStringLiteral("Fahrwegsteuerung"), 60, 2850, 7400, 5000);
    const char* limits[] = {"V min", "V max", "A max"};
    const char* units[] = {"mm/s", "mm/s", "mm/s²"};
    // Index 0 is the minimum speed, 1 the maximum speed and 2 the maximum acceleration; limits,
    // units and txtControlData_LostFocus all depend on this order.
    for (int i = 0; i < 3; ++i) {
        make<QLabel>(path, QStringLiteral("lblControlData"), i, QLatin1String(limits[i]), 120, 300 + i * 330, 900, 255);
        auto* e = make<QLineEdit>(path, QStringLiteral("txtControlData"), i, QStringLiteral("0"), 1100, 270 + i * 330, 1500, 285);
        e->setAlignment(Qt::AlignRight);
        e->setEnabled(false);
        make<QLabel>(path, QStringLiteral("lblControlUnit"), i, u(units[i]), 2650, 300 + i * 330, 800, 255);
        connect(e, &QLineEdit::editingFinished, this, [this, i] { txtControlData_LostFocus(i); });
    }
    for (int i = 0; i < 2; ++i) {
        const int ty = 1500 + i * 450;
        // Indices 10 to 12 of lblPosition belong to path control, since 0 to 2 are taken by the
        // actual position in the status frame. The edit boxes and buttons of the two targets are
        // numbered 0 and 1 instead.
        make<QLabel>(path, QStringLiteral("lblPosition"), 10 + i, i == 0 ? QStringLiteral("Ziel-Position 1") : QStringLiteral("Ziel-Position 2"),
                     120, ty, 1800, 255);
        auto* e = make<QLineEdit>(path, QStringLiteral("txtTargetPosition"), i, QStringLiteral("0"), 2000, ty - 30, 1500, 285);
        e->setAlignment(Qt::AlignRight);
        e->setEnabled(false);
        connect(e, &QLineEdit::editingFinished, this, [this, i] { txtTargetPosition_LostFocus(i); });
        auto* go = make<QPushButton>(path, QStringLiteral("cmdGoPosition"), i,
                                     i == 0 ? QStringLiteral("Zielfahrt 1 starten") : QStringLiteral("Zielfahrt 2 starten"), 3700, ty - 60, 2400, 360);
        go->setEnabled(false);
        connect(go, &QPushButton::clicked, this, [this, i] { cmdGoPosition_Click(i); });
    }
    auto* inc = make<QCheckBox>(path, QStringLiteral("chkIncremental"), -1, QStringLiteral("relative Positionierung"), 120, 2500, 3500, 255);
    inc->setEnabled(false);
    make<QLabel>(path, QStringLiteral("lblPosition"), 12, QStringLiteral("Ist-Position"), 120, 3000, 1800, 255);
    auto* pos = make<QLineEdit>(path, QStringLiteral("txtPosition"), 0, QStringLiteral("0"), 2000, 2970, 1500, 285);
    pos->setAlignment(Qt::AlignRight);
    pos->setEnabled(false);
    connect(pos, &QLineEdit::editingFinished, this, [this] { txtPosition_LostFocus(); });
    auto* set = make<QPushButton>(path, QStringLiteral("cmdSetPos"), -1, QStringLiteral("setzen"), 3700, 2940, 2400, 360);
    set->setEnabled(false);
    connect(set, &QPushButton::clicked, this, [this] { cmdSetPos_Click(); });
    auto* home = make<QPushButton>(path, QStringLiteral("cmdHoming"), -1, QStringLiteral("Referenzierung"), 3700, 3500, 2400, 360);
    home->setEnabled(false);
    connect(home, &QPushButton::clicked, this, [this] { cmdHoming_Click(); });

    m_subTab = makeControl<QTabWidget>(f7, QStringLiteral("SSTab_Sub"), 7600, 2850, 4800, 3000);
    // Created without a parent; addTab makes the tab widget the owner. The object names have no
    // underscore, so they don't clash with the group boxes Frame_10 and Frame_6 that InitLanguage
    // looks up.
    auto* control = new QWidget;
    control->setObjectName(QStringLiteral("Frame10"));
    auto* data = new QWidget;
    data->setObjectName(QStringLiteral("Frame6"));
    m_subTab->addTab(control, QStringLiteral("Steuerung "));
    m_subTab->addTab(data, QStringLiteral("Prozessdaten "));
    auto* enable = make<QPushButton>(control, QStringLiteral("cmdEnable"), -1, QStringLiteral("Motor aktivieren"), 200, 300, 3000, 420);
    enable->setStyleSheet(QStringLiteral("background: #ffe0c0;"));
    connect(enable, &QPushButton::clicked, this, [this] { cmdEnable_Click(); });
    auto* reset = make<QPushButton>(control, QStringLiteral("cmdReset"), -1, u("Fehler löschen"), 200, 900, 3000, 420);
    reset->setStyleSheet(QStringLiteral("background: #c0ffc0;"));
    connect(reset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    const char* pd[] = {"Status:", "Position:", "ExtStatus:", "Control:", "Velocity:", "ExtControl:"};
    for (int i = 0; i < 6; ++i) {
        make<QLabel>(data, QStringLiteral("lblPzD"), i, QLatin1String(pd[i]), 120, 120 + i * 300, 1300, 255);
        // The inputs (status, position, extended status) show nothing until a reading answers; the
        // outputs show what the page sends.
        make<QLabel>(data, QStringLiteral("lblPzDValue"), i, i < 3 ? QString() : QStringLiteral("0x00"), 1500,
                     120 + i * 300, 1500, 255);
    }
    make<QCheckBox>(data, QStringLiteral("chkFormat"), -1, QStringLiteral("dezimal"), 3100, 120, 1400, 255);
    // A QLabel has no clicked signal. Installing the page as event filter gives it the raw events
    // of the error lamp and of its caption.
    for (QLabel* l : {ctl<QLabel>(QStringLiteral("lblStatus"), 0), ctl<QLabel>(QStringLiteral("StatusLed"), 0)})
        l->installEventFilter(this);
    // Added after the tab's frame so that it covers it, and filled by InitPage, which chooses
    // between two notices.
    overlay(tab, 5, 0, u("Die Funktion ist nur in der Fahrwegsteuerung aktiv !"));
}

// Gives the built form its starting state and language, then asks for the drive's data. Everything
// up to the release of m_bLoading runs with the handlers held back; afterwards the two selection
// handlers are called once by hand, so that the dependent controls match the lists. buildForm must
// have run before.
void configQT2791::InitPage()
{
    m_bLoading = true;
    m_stall->setColor(QColor(0xFF, 0x80, 0x80));
    // Limits come before the value. The span of 0 to 7 is the same as the one for register 47, the
    // load angle threshold, so both can be compared directly.
    m_stall->setMin(0);
    m_stall->setMax(7);
    m_stall->setValue(0);
    m_dblFactorAccel = kDefaultFactorAccel;
    m_dblFactorSpeed = kDefaultFactorSpeed;
    m_dblClock = kClock;
    // Set in both languages, because the notice depends on m_bProcessDataInfo as well; the German
    // text from the build holds for just one of the two cases. The second notice has a single
    // wording and is replaced only for English.
    ctl<QLabel>(QStringLiteral("lblAttention"), 0)
        ->setText(m_bProcessDataInfo ? pick("Die Funktion ist nur in der Fahrwegsteuerung aktiv !",
                                            "This function is only available in path control !")
                                     : pick("Keine Prozessdateninformation verfügbar !", "No mapping info available !"));
    if (m_bEnglish)
        ctl<QLabel>(QStringLiteral("lblAttention"), 1)->setText(QStringLiteral("In this operating mode not active !"));
    // Controls for the encoder depend on the device type. Without m_bQT2791 the parts hidden by
    // the build are shown; with it the row of register 34, visible after the build, is hidden.
    // That branch uses the lookups without a test, so buildSettings1 must go on creating this row.
    if (!m_bQT2791) {
        for (const QString& n : {QStringLiteral("Frame_2"), QStringLiteral("chkFeature_11"), QStringLiteral("lblRegister_34"),
                                 QStringLiteral("lblRegValue_34"), QStringLiteral("UpDownReg_34"), QStringLiteral("txtCalcValue_3"),
                                 QStringLiteral("lblCalcValue_8"), QStringLiteral("lblUnit_3")})
            if (QWidget* w = findChild<QWidget*>(n))
                w->show();
    } else {
        for (const QString& n : {QStringLiteral("lblRegister_34"), QStringLiteral("lblRegValue_34"), QStringLiteral("UpDownReg_34")})
            findChild<QWidget*>(n)->hide();
    }
    // The value has one decimal in the notation of the page's locale. A maximum of 2.5 reads "of
    // 2.5 A" where the locale uses a point.
    ctl<QLabel>(QStringLiteral("lblMotorParamUnit"), 0)
        ->setText((m_bEnglish ? QStringLiteral("of ") : QStringLiteral("von ")) + numberLocale(m_lLanguageId).toString(m_dblMaxCoilCurrent, 'f', 1)
                  + QStringLiteral(" A"));
    auto* modes = ctl<QComboBox>(QStringLiteral("cmbOpMode"));
    {
        // Clearing sets the index to -1 and the first new entry sets it to 0, and each change
        // would run cmbOpMode_Click. The blocker ends with the braces, so later choices by the
        // user are reported again.
        const QSignalBlocker block(modes);
        modes->clear();
        for (int i = 0; i < 4; ++i)
            modes->addItem(pick(kModesGerman[i], kModesEnglish[i]));
        modes->setCurrentIndex(0);
    }
    auto* bank = ctl<QComboBox>(QStringLiteral("cmbCurrent"));
    {
        const QSignalBlocker block(bank);
        bank->clear();
        // Four banks of sixteen cover 64 entries: bank b holds b * 16 + 1 to b * 16 + 16, so index
        // 2 is 33 to 48. The signals are blocked for the same reason as above, and
        // cmbCurrent_Click follows below.
        bank->addItems({QStringLiteral("  1 - 16"), QStringLiteral("17 - 32"), QStringLiteral("33 - 48"), QStringLiteral("49 - 64")});
        bank->setCurrentIndex(0);
    }
    InitLanguage();
    // The captions may have changed their length with the language, so the lamps are spaced anew.
    layoutStatusLamps();
    // Must be released before the next two calls, so that the handlers run as they do after a
    // choice by the user.
    m_bLoading = false;
    cmbOpMode_Click();
    cmbCurrent_Click();
    // The drive as it is, shown on the commissioning tab once the page is open (RefreshData shows
    // a reading that came back before): its outputs first, then its status.
    takeFoundDrive();
    ReadProcessData([this](bool) {
        // The answer can arrive at any later time: before the page is open, after it has been
        // terminated, or while another tab is in front. The status is drawn only if none of this
        // applies. The callback's bool argument is ignored.
        if (m_bOpened && !m_bTerminated && m_tab->currentIndex() == 4)
            ShowDriveStatus();
    });
    loadApplicationParameters();
    // The drive's state is shown as it is; the page writes nothing until the user acts.
    m_bInitDone = true;
}

// Lays out the five lamps from left to right, with x as the first free pixel for the next one.
// Only horizontal positions and the captions' widths change. It needs all lamps and captions to
// exist and can be repeated after each change of text.
void configQT2791::layoutStatusLamps()
{
    // Each lamp stands before its caption and the next lamp after the caption's whole text, so
    // that no caption runs into the lamp beside it in either language.
    int x = forms::twipsToPixels(120);
    for (int i = 0; i < 5; ++i) {
        auto* led = ctl<QLabel>(QStringLiteral("StatusLed"), i);
        auto* caption = ctl<QLabel>(QStringLiteral("lblStatus"), i);
        led->move(x, led->y());
        // QRect::right() is the last pixel inside the rectangle, hence the + 1: a lamp at 8 with a
        // width of 17 has right() = 24, and the first free pixel is 25.
        const int left = led->geometry().right() + 1 + forms::twipsToPixels(45);
        caption->setGeometry(left, caption->y(), forms::textWidthNeeded(caption), caption->height());
        x = caption->geometry().right() + 1 + forms::twipsToPixels(120);
    }
    QWidget* status = ctl<QLabel>(QStringLiteral("StatusLed"), 0)->parentWidget();
    // At this point x includes the gap after the last caption, which serves as right margin. The
    // frame is only ever widened, so a second call with shorter texts keeps the larger width.
    if (x > status->width())
        status->resize(x, status->height());
}

void configQT2791::fitPageToContents()
{
    // The page's own size before a host fits it to its window: the room its controls take, and the
    // button column beside them, as narrow as its shown buttons allow. A host that holds it fits it
    // to the window and grows the window to the contents where it has room.
    m_buttonColumn->fitToTexts(kButtonTwips);
    // The button column has to be fitted first, as its width is part of the page's size.
    resize(m_buttonColumn->pageSize(scrolledWindow()));
}

// The base class sizes the scrolled area first, then the column is placed beside it. The test is
// needed because m_buttonColumn stays empty until buildForm creates it, and a resize may come
// earlier.
void configQT2791::ResizeScrolledWindow()
{
    ViewBase::ResizeScrolledWindow();
    if (m_buttonColumn)
        m_buttonColumn->place(this, scrolledWindow());
}

// Replaces the German captions by English ones; for a German page there is nothing to do. It
// switches through the tabs on the way, so m_bLoading should be set by the caller, as InitPage
// does.
void configQT2791::InitLanguage()
{
    if (!m_bEnglish)
        return;
    for (const StepperCaption& c : captions()) {
        QWidget* w = findChild<QWidget*>(controlName(QLatin1String(c.name), c.index));
        if (!w)
            continue;
        QString text = QString::fromUtf8(c.english);
        // The table is asked only for entries with an id, and the English text stays if it has
        // none. cmdApply thus shows text 4020 if present and "&Transfer" otherwise.
        if (c.id != 0)
            text = hwStrings().text(c.id).value_or(text);
        setCaptionText(w, text);
    }
    const char* tabs[] = {"Settings 1", "Settings 2", "Current table", "Calculations", "Commissioning"};
    // Each tab is brought to the front before it is renamed. Counting down leaves the first one
    // selected at the end, in place of the commissioning tab chosen by buildForm.
    for (int i = 4; i >= 0; --i) {
        m_tab->setCurrentIndex(i);
        m_tab->setTabText(i, QLatin1String(tabs[i]));
    }
    // The same pattern for the inner tabs, ending on the control tab. No handler is connected to
    // this widget here, so the switching has no further effect.
    m_subTab->setCurrentIndex(1);
    m_subTab->setTabText(1, QStringLiteral("process data "));
    m_subTab->setCurrentIndex(0);
    m_subTab->setTabText(0, QStringLiteral("control "));
}

} // namespace tvk::termhw
