// The scope page's form: its tabs, frames, value boxes, mode controls and lists, laid out in twips.
#include "views/termhw/measure/ScopePage.h"

#include <algorithm>
#include <map>
#include <set>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/registry/RegAccess.h"
#include "platform/wait/OffWindow.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/EntrySnapshot.h"
#include "viewkit/NumberText.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/termhw/measure/TriggerEditor.h"
#include "views/termhw/pagebase/HwPageBase.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"

namespace tvk::termhw {

using forms::controlName;
using forms::findControl;
using forms::makeControl;

namespace {

// Layout of the form, twips.
namespace twips {
// The header frame and the tab widget share this left edge and kTabsWidth, so their sides line up.
constexpr int kLeft = 240;
constexpr int kHeaderTop = 150;
constexpr int kHeaderHeight = 1215;
// The header ends at 150 + 1215 = 1365 twips, 135 above the tabs. A taller header needs this value
// raised with it.
constexpr int kTabsTop = 1500;
constexpr int kTabsWidth = 9000;
// Width and height here are a starting size: finishForm enlarges the tabs when their frames need
// more room.
constexpr int kTabsHeight = 6300;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
} // namespace twips

// One entry of the input image lists. An id of 0 means that english stands alone; otherwise it is
// appended to the id's text, so 4142 serves both timers, once with " 1" and once with " 2". german
// is decoded as UTF-8 but english as Latin-1, so umlauts belong in german only.
struct ListItem {
    const char* german;
    int englishId;
    const char* english;   // a literal (no id) or the suffix of the id's text
};
// A row's position here is its index in each cmbPzdIn list, since fillLists adds the rows in this
// order. Moving a row therefore changes what a list index stands for. Too many rows for
// kInputImageItems do not compile, while too few would leave blank items at the end.
const ListItem kInputImageTexts[kInputImageItems] = {
    {"aktueller Messwert", 4132, ""},
    {"Maximalwert", 4133, ""},
    {"Minimalwert", 4134, ""},
    {"Effektivwert", 4135, ""},
    {"Mittelwert", 4136, ""},
    {"Spitze-Spitze Wert", 4137, ""},
    {"Periodendauer", 4138, ""},
    {"Pulsbreite HIGH", 4139, ""},
    {"Pulsbreite LOW", 4140, ""},
    {"Tastverhältnis", 4141, ""},
    {"Jitter Tmax", 0, "Jitter Tmax"},
    {"Jitter Tmin", 0, "Jitter Tmin"},
    {"Jitter Tmittel", 0, "Jitter Tmittel"},
    {"Histogramm Max", 0, "Histogramm Max"},
    {"eingelesener Wert Timer 1", 4142, " 1"},
    {"aktueller Wert Timer 1", 4143, " 1"},
    {"eingelesener Wert Timer 2", 4142, " 2"},
    {"aktueller Wert Timer 2", 4143, " 2"},
    {"Fehlerzähler innere Hüllkurve", 4144, ""},
    {"Fehlerzähler äussere Hüllkurve", 4145, ""},
    {"Anzahl Samples bis Analogwert grösser als Schaltschwelle", 4146, ""},
    {"Anzahl Samples bis Analogwert kleiner als Schaltschwelle", 4147, ""},
};

} // namespace

ScopePage::ScopePage(const ScopeVariant& variant, QWidget* parent)
    : ViewBase(parent), m_variant(variant), m_read(variant.channels), m_sel(size_t(variant.units))
{
    // The language must be known before the first tab, frame or value box is added, because
    // addTab, addFrame and addValueBox choose their captions from m_languageId as they create the
    // widgets. The sublanguage is not used.
    LanguageHelper helper;
    int32_t sub = 0;
    helper.GetThreadLanguage(m_languageId, sub);

    ScrolledWindow* sw = createScrolledWindow();
    m_tabs = makeControl<QTabWidget>(sw->contents(), QStringLiteral("SSTab"),
        twips::kLeft, twips::kTabsTop, twips::kTabsWidth, twips::kTabsHeight);
}

// --- The form --------------------------------------------------------------------------------

QString ScopePage::pick(const QString& german, const QString& english) const
{
    return lang::pick(m_languageId, german, english);
}

// Builds the English text of a caption. The entry with id 4142 and english " 1" becomes the text
// of 4142 followed by " 1".
QString ScopePage::english(const Caption& caption) const
{
    if (caption.englishId != 0) {
        if (const auto t = hwStrings().text(caption.englishId))
            return *t + caption.english;
    }
    // Reached with id 0 or when the id has no text. "Jitter Tmax" comes back as it stands, and a
    // caption with an empty english shows its German text.
    return caption.english.isEmpty() ? caption.german : caption.english;
}

void ScopePage::setCaptionOf(const QString& name, const QString& text)
{
    setCaption(this, name, text);
}

// The count is taken before the page is inserted, so the first tab is named tab0. The grid layout
// is what addFrame looks for on its parent; the page itself passes to the tab widget, which owns
// it from addTab on.
QWidget* ScopePage::addTab(const Caption& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab%1").arg(m_tabs->count()));
    m_tabs->addTab(page, lang::isEnglish(m_languageId) ? english(caption) : caption.german);
    new QGridLayout(page);
    return page;
}

// index only forms the control name, while row and column give the place in the parent's grid. A
// parent without a grid layout still gets the frame as a child, but nothing positions it.
QGroupBox* ScopePage::addFrame(QWidget* parent, int index, const Caption& caption, int row, int column, int rowSpan)
{
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(controlName(QStringLiteral("Frame"), index));
    frame->setTitle(lang::isEnglish(m_languageId) ? english(caption) : caption.german);
    auto* grid = new QGridLayout(frame);
    // Label, box and spin button use columns 0 to 2. The empty column 3 takes the spare width,
    // which keeps the three together at the left.
    grid->setColumnStretch(3, 1);
    if (auto* g = qobject_cast<QGridLayout*>(parent->layout()))
        g->addWidget(frame, row, column, rowSpan, 1, Qt::AlignTop);
    return frame;
}

// Appends one row with label, edit box and spin button, and records the box in m_boxes. The frame
// must have a grid layout, as those from addFrame do, because the cast is not checked.
void ScopePage::addValueBox(QGroupBox* frame, const BoxSpec& spec)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    const int row = grid->rowCount();
    // A negative label number leaves column 0 empty, as for the delay box in addModeControls.
    if (spec.label >= 0) {
        auto* label = new QLabel(frame);
        label->setObjectName(controlName(QStringLiteral("lblValue"), spec.label));
        label->setText(lang::isEnglish(m_languageId) ? english(spec.caption) : spec.caption.german);
        grid->addWidget(label, row, 0);
    }
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(controlName(QStringLiteral("lblRegValue"), spec.box));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(QStringLiteral("0"));
    edit->setFixedWidth(forms::twipsToPixels(1200));
    edit->installEventFilter(this);
    auto* spin = new forms::SpinButton(frame);
    spin->setObjectName(controlName(QStringLiteral("RegSpin"), spec.box));
    spin->setFixedSize(forms::twipsSize(255, 285));
    // A signed box goes down to -32767, not to -32768; an unsigned one starts at 0. The spin
    // button and the EditField get the same limits, so they agree on what is in range.
    const int min = spec.isSigned ? -32767 : 0;
    spin->setRange(min, spec.max);
    grid->addWidget(edit, row, 1);
    grid->addWidget(spin, row, 2);

    FieldSpec fs{spec.reg, {}, min, spec.max, 1, 0, spec.isSigned};
    m_boxes.push_back({spec, EditField(fs)});
    // The handlers keep the box number and search m_boxes on each call. A pointer to the entry
    // just added could dangle once later boxes are pushed.
    const int box = spec.box;
    connect(spin, &forms::SpinButton::valueChanged, this, [this, box](int v) {
        // Changes that arrive while m_loading is set do not count as entries: the box is not
        // marked in m_entered and its text stays as it is.
        if (m_loading)
            return;
        m_entered.insert(box);
        for (Box& b : m_boxes) {
            if (b.spec.box == box && b.field.setSpin(v)) {
                // Once the field accepts the new value, the refusal kept under this box's name is
                // dropped. That has to happen before showState, which would otherwise run with the
                // old refusal still in place.
                m_refused.take(controlName(QStringLiteral("lblRegValue"), box));
                setCaptionOf(controlName(QStringLiteral("lblRegValue"), box), b.field.text(numbers()));
                showState();
            }
        }
    });
    // Qt sends editingFinished on loss of focus as well as on Enter, so it can also arrive while
    // the page is closing. m_closing stops the commit then.
    connect(edit, &QLineEdit::editingFinished, this, [this, box] {
        if (!m_closing)
            commitEntry(box);
    });
}

// Adds the controls top to bottom in creation order, each in the next row and across the three
// columns of label, box and spin button. The radio buttons exclude one another because they share
// the frame as parent.
void ScopePage::addModeControls(QGroupBox* frame, int delayBox)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    static const char* const modes[] = {"Pre-Trigger", "Mid-Trigger", "Post-Trigger", "Fast-Sampling"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QLatin1String(modes[i]), frame);
        b->setObjectName(controlName(QStringLiteral("optMode"), i));
        grid->addWidget(b, grid->rowCount(), 0, 1, 3);
    }
    static const char* const boxes[] = {"Triggerverzögerung aktiv", "Testmodus aktiv", "Autotrigger aktiv"};
    for (int i = 0; i < 3; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(boxes[i]), frame);
        c->setObjectName(controlName(QStringLiteral("chkMode"), i));
        grid->addWidget(c, grid->rowCount(), 0, 1, 3);
        // Called inside the loop so that the delay value lands directly under its check box,
        // chkMode 0, and above the other two.
        if (i == 0)
            addValueBox(frame, {delayBox, 52, 0, false, 65535, true, -1, {}});
    }
}

// Indices 0 to 2 of chkMode belong to addModeControls, so the time windows start at 3: unit 1 gets
// chkMode 4. finishForm uses the same offset for the English captions.
void ScopePage::addTimeWindowBox(QGroupBox* frame, int unit)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    auto* c = new QCheckBox(QStringLiteral("Zeitfenster aktiv"), frame);
    c->setObjectName(controlName(QStringLiteral("chkMode"), 3 + unit));
    grid->addWidget(c, grid->rowCount(), 0, 1, 3);
}

// options gives the optPzd number of each of the five choices, in the order of texts. Numbers must
// differ between groups, as finishForm finds the buttons by name. The rows are fixed at 0 to 4,
// and the buttons exclude one another by their shared parent, so each group needs a frame of its
// own.
void ScopePage::addOutputGroup(QGroupBox* frame, int channel, bool highByte, const std::array<int, 5>& options)
{
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    static const char* const texts[] = {"Schaltschwelle 1", "Schaltschwelle 2", "Pulsbreite", "gültige Triggerzeit", "keine Vorgabe"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), frame);
        b->setObjectName(controlName(QStringLiteral("optPzd"), options[size_t(i)]));
        grid->addWidget(b, i, 0);
    }
    m_outputs.push_back({channel, highByte, options});
}

// Creates an empty list and records it for fillLists. The caller has to put the returned box into
// a layout.
QComboBox* ScopePage::addInputList(QWidget* parent, int index, int channel, int reg)
{
    auto* cb = new QComboBox(parent);
    cb->setObjectName(controlName(QStringLiteral("cmbPzdIn"), index));
    m_inputs.push_back({index, channel, reg});
    return cb;
}

// Builds the tab with the drawn editor. It must run before finishForm, which sets tooltips on the
// pictures of m_editor without checking for null.
void ScopePage::addEditorTab(int selectionFrame, const QStringList& inputTips, const QStringList& eventTips)
{
    QWidget* tab = addTab({QStringLiteral("Triggerlogik"), 4126, {}});
    // Made by hand and not through addFrame, because the contents stand at fixed twips positions
    // and a grid would move them. Without a layout the frame also needs the explicit minimum size
    // below.
    auto* frame = new QGroupBox(tab);
    frame->setObjectName(controlName(QStringLiteral("Frame"), 0));
    static_cast<QGridLayout*>(tab->layout())->addWidget(frame, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    frame->setMinimumSize(forms::twipsSize(8100, 5500));
    // The editor comes first among the frame's children, so the headings and the unit buttons,
    // created later over the same area, stack above it.
    m_editor = new TriggerEditor(m_variant, m_sel, frame);
    m_editor->setObjectName(QStringLiteral("trgEditor"));
    m_editor->move(0, 0);

    // With twelve inputs the first picture stands at 210 twips instead of 540, as inputTops in
    // TriggerEditor.cpp has it, so the source heading moves up too.
    const bool two = m_variant.inputCount() == 12;
    auto head = [this, frame](const char* name, const char* german, int left, int top) {
        auto* l = makeControl<QLabel>(frame, QLatin1String(name), left, top, 1000, 255);
        l->setText(QLatin1String(german));
    };
    head("lblSource", "Quelle", 1380, two ? 0 : 240);
    head("lblEnable", "Freigabe", 2190, 3840);
    head("lblLogic", "Ereignis", 3390, 420);
    head("lblEvent", "Aktion", 6870, 480);

    // Surplus tips are skipped, since no picture is found for them.
    for (int k = 0; k < inputTips.size(); ++k) {
        if (auto* p = findControl<QWidget>(m_editor, QStringLiteral("imgInput"), k))
            p->setToolTip(inputTips[k]);
    }
    for (int k = 0; k < eventTips.size(); ++k) {
        if (auto* p = findControl<QWidget>(m_editor, QStringLiteral("imgLogic"), k))
            p->setToolTip(eventTips[k]);
    }
    static const char* const actions[] = {"Timer auf Null setzen", "Timer speichern", "digitalen Ausgang setzen",
                                          "Aufzeichnung starten", "nächstes Triggermodul freischalten"};
    for (int k = 0; k < kActions; ++k)
        findControl<QWidget>(m_editor, QStringLiteral("imgTarget"), k)->setToolTip(QString::fromUtf8(actions[k]));

    // Two unit buttons stand side by side, so more than two units need the taller box. Unit 3 sits
    // at left 1290, top 630 and ends at 960 of 1095; a third row would not fit.
    auto* sel = makeControl<QGroupBox>(frame, controlName(QStringLiteral("Frame"), selectionFrame), 5520, 4260, 2505,
                                       m_variant.units > 2 ? 1095 : 735);
    sel->setTitle(QStringLiteral("Auswahl"));
    for (int u = 0; u < m_variant.units; ++u) {
        auto* b = makeControl<QPushButton>(sel, controlName(QStringLiteral("cmdUnit"), u), 120 + (u % 2) * 1170,
                                           255 + (u / 2) * 375, 1110, 330);
        b->setText(QStringLiteral("Modul %1").arg(u + 1));
        connect(b, &QPushButton::clicked, this, [this, u] { cmdUnit_Click(u); });
    }
    // Starts the page on the first unit through the click handler, once editor and buttons exist.
    cmdUnit_Click(0);
}

// Last step of building the form, after all tabs, frames, output groups and input lists have been
// added: it translates, fills and measures what is there by then.
void ScopePage::finishForm(bool twoChannels)
{
    QWidget* c = scrolledWindow()->contents();
    auto* header = makeControl<QGroupBox>(c, QStringLiteral("fraHeader"),
        twips::kLeft, twips::kHeaderTop, twips::kTabsWidth, twips::kHeaderHeight);
    auto label = [header](const char* name, const QString& text, int l, int t, int w, Qt::Alignment a = Qt::AlignLeft) {
        auto* lab = makeControl<QLabel>(header, QLatin1String(name), l, t, w, 255);
        lab->setText(text);
        lab->setAlignment(a | Qt::AlignVCenter);
        return lab;
    };
    label("lblPos", QStringLiteral("Pos.:"), 240, 300, 570);
    label("lblValuePos", QStringLiteral("ValuePos"), 810, 300, 1125);
    label("lblChannel", QStringLiteral("Kanal:"), 1980, 300, 1035, Qt::AlignRight);
    label("lblValueChannel", QStringLiteral("ValueKanal"), 3060, 300, 1000);
    label("lblFirmware", QStringLiteral("Firmware:"), 4110, 300, 795, Qt::AlignRight);
    label("lblFirmwareValue", QStringLiteral("ValueFirmware"), 4950, 300, 3405);
    label("lblType", QStringLiteral("Typ:"), 240, 720, 570);
    label("lblValueType", QStringLiteral("ValueType"), 810, 720, 3300);
    // The state line keeps its room in the header whatever it says (StateLine.h).
    m_state = makeControl<StateLabel>(header, QStringLiteral("lblDeviceState"),
        4200, 720, twips::kTabsWidth - 4320, 255);
    m_state->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_state->setWordWrap(true);
    m_state->hide();

    // Apply and Cancel stand in a column beside the scrolled area: in view however far it scrolls.
    m_buttonColumn.emplace(this, twips::kButtonWidth + 240, twips::kTabsTop + 780 + twips::kButtonHeight);
    QWidget* column = m_buttonColumn->widget();
    auto* apply = makeControl<QPushButton>(column, QStringLiteral("cmdApply"),
        120, twips::kTabsTop + 300, twips::kButtonWidth, twips::kButtonHeight);
    apply->setText(QStringLiteral("&Übernehmen"));
    auto* cancel = makeControl<QPushButton>(column, QStringLiteral("cmdCancel"),
        120, twips::kTabsTop + 780, twips::kButtonWidth, twips::kButtonHeight);
    cancel->setText(QStringLiteral("&Abbrechen"));
    connect(apply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { raiseReqUnload(); });

    // Captions from addTab, addFrame and addValueBox are English already. This block replaces the
    // texts that the other methods set in German, finding the controls by name.
    if (lang::isEnglish(m_languageId)) {
        static const CaptionId common[] = {{"cmdApply", 4020}, {"cmdCancel", 4021}, {"lblType", 111}, {"lblChannel", 112}};
        applyEnglishCaptions(this, m_languageId, hwStrings(), common);
        setCaptionOf(QStringLiteral("lblSource"), english({{}, 4120, {}}));
        setCaptionOf(QStringLiteral("lblEnable"), english({{}, 4121, {}}));
        setCaptionOf(QStringLiteral("lblLogic"), english({{}, 4122, {}}));
        setCaptionOf(QStringLiteral("lblEvent"), english({{}, 4123, {}}));
        for (int u = 0; u < m_variant.units; ++u)
            setCaptionOf(controlName(QStringLiteral("cmdUnit"), u), english({{}, 4119, QStringLiteral(" %1").arg(u + 1)}));
        static const int modeIds[] = {4154, 4155, 4156};
        for (int i = 0; i < 3; ++i)
            setCaptionOf(controlName(QStringLiteral("chkMode"), i), english({{}, modeIds[i], {}}));
        for (int u = 0; u < m_variant.units; ++u)
            setCaptionOf(controlName(QStringLiteral("chkMode"), 3 + u), english({{}, 4152, {}}));
        // Pairs of text id and number to append, 0 for none, in the order of texts in
        // addOutputGroup. {4130, 2} gives the text of 4130 with " 2" for the second threshold.
        static const int outputIds[][2] = {{4130, 1}, {4130, 2}, {4131, 0}, {4153, 0}, {4163, 0}};
        for (const OutputGroup& g : m_outputs) {
            for (int i = 0; i < 5; ++i) {
                const int id = outputIds[i][0];
                const QString suffix = outputIds[i][1] ? QStringLiteral(" %1").arg(outputIds[i][1]) : QString();
                setCaptionOf(controlName(QStringLiteral("optPzd"), g.options[size_t(i)]), english({{}, id, suffix}));
            }
        }
        // Repeated ids are inputs that differ only in the analog channel. The one-channel table
        // leaves out the repeats and has nine entries, so twoChannels must agree with inputCount:
        // twelve inputs with false would read past its end.
        static const int inputIds[] = {4162, 4100, 4101, 4102, 4102, 4103, 4104, 4105, 4105, 4106, 4107, 4107};
        static const int oneInputIds[] = {4162, 4100, 4101, 4102, 4103, 4104, 4105, 4106, 4107};
        for (int k = 0; k < m_variant.inputCount(); ++k) {
            const int id = twoChannels ? inputIds[k] : oneInputIds[k];
            findControl<QWidget>(m_editor, QStringLiteral("imgInput"), k)->setToolTip(english({{}, id, {}}));
        }
        // Event tips start at 4108 and action tips at 4114, which leaves ids for six events.
        for (int k = 0; k < kEvents; ++k)
            findControl<QWidget>(m_editor, QStringLiteral("imgLogic"), k)->setToolTip(english({{}, 4108 + k, {}}));
        for (int k = 0; k < kActions; ++k)
            findControl<QWidget>(m_editor, QStringLiteral("imgTarget"), k)->setToolTip(english({{}, 4114 + k, {}}));
        InitLanguage();
    }
    // Captions and list items must be in place before the tabs are measured, or their widths would
    // not count.
    fillLists();
    m_tabs->setCurrentIndex(0);
    // The tabs grow to what their frames need (German captions are longer); the button column
    // takes what its captions need, beside them.
    const QSize need = m_tabs->minimumSizeHint().expandedTo(m_tabs->size());
    // expandedTo keeps the larger value in each direction, so the tabs grow but never fall below
    // their design size. The page size is asked for after this and after the button column is
    // fitted, since both go into it.
    m_tabs->resize(need);
    m_buttonColumn->fitToTexts(twips::kButtonWidth);
    resize(m_buttonColumn->pageSize(scrolledWindow()));
    ResizeScrolledWindow();
    fitControlsToText();
}

// The base class settles the scrolled area first, then the button column is placed beside it. The
// check covers resizes before finishForm has created the column.
void ScopePage::ResizeScrolledWindow()
{
    ViewBase::ResizeScrolledWindow();
    if (m_buttonColumn)
        m_buttonColumn->place(this, scrolledWindow());
}

// Appends to the lists without clearing them, so a second call would double every item.
void ScopePage::fillLists()
{
    const bool en = lang::isEnglish(m_languageId);
    for (const InputList& l : m_inputs) {
        QComboBox* cb = findControl<QComboBox>(this, QStringLiteral("cmbPzdIn"), l.index);
        for (const ListItem& item : kInputImageTexts)
            cb->addItem(en ? english({QString::fromUtf8(item.german), item.englishId, QLatin1String(item.english)})
                           : QString::fromUtf8(item.german));
        // Nothing is selected until the register is read; the box shows the first item's text.
        cb->setCurrentIndex(-1);
        // QComboBox selects the first item added to an empty list, which is why the index is reset
        // after the loop. The placeholder shows only while no item is current.
        cb->setPlaceholderText(cb->itemText(0));
    }
}

} // namespace tvk::termhw
