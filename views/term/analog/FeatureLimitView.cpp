/*
 * Builds and runs input views that edit a block of registers from R32 on, each view described by a
 * constant table. The constructor lays out the controls the table asks for, and the later steps
 * find them again by name. DataToView copies the register cells to the controls and settles which
 * of them are enabled; ViewToData takes them back and stops at the first limit it cannot take. The
 * filter list hangs on two signs that go together: a filterBox of 0 or more in the table, and a
 * non-null m_filter once InitControls has run.
 */
#include "views/term/analog/FeatureLimitView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/analog/ComboCode.h"

namespace tvk::term {

namespace {

// Must stand above the tables: they are filled through boxes() at start-up in the order written
// here, and a table placed earlier would copy this vector before it is constructed. Box number and
// bit part company after the fifth entry: box 5 is bit 8, box 6 is bit 9.
const std::vector<FeatureBox> kCommonBoxes = {
    {0, 0, "Anwender Skalierung aktiv", 2900},
    {1, 1, "Hersteller Skalierung aktiv", 2901},
    {2, 2, "Watchdog Timer aktiv", 2902},
    {3, 3, "Betrags-Vorzeichen Darstellung", 2903},
    {4, 4, "Siemens-Ausgabeformat", 2904},
    {5, 8, "Overrange Protection", 2905},
    {6, 9, "Grenzwert 1 aktiv", 2906},
    {7, 10, "Grenzwert 2 aktiv", 2907},
};
const FeatureBox kFilterBox{8, 11, "Filter 1 aktiv", 2908};
const FeatureBox kBreakBox{9, 12, "Break 1 aktiv", 0, true};

std::vector<FeatureBox> boxes(std::initializer_list<FeatureBox> more)
{
    // Works on a copy, so the next table starts from the same common boxes. The extras go to the
    // end and so to the bottom rows.
    std::vector<FeatureBox> all = kCommonBoxes;
    all.insert(all.end(), more);
    return all;
}

const FeatureLimitTable kQT3552{6, "Betriebsparameter", boxes({kFilterBox}), 6, 7, 8, "QT3514"};
const FeatureLimitTable kQT3582{6, "Betriebsmodus", boxes({kFilterBox, kBreakBox}), 6, 7, 8, nullptr};
const FeatureLimitTable kQT3524{6, "Betriebsmodus", boxes({kBreakBox}), 6, 7, -1, nullptr};
const FeatureLimitTable kQT3514{6, "Betriebsparameter", boxes({}), 6, 7, -1, nullptr};
// Written out in full because its limit boxes are numbers 4 and 5, which kCommonBoxes ties to bits
// 4 and 8.
const FeatureLimitTable kQT3852{5,
                                "Betriebsmodus",
                                {{0, 0, "Anwender Skalierung aktiv", 2900},
                                 {1, 1, "Hersteller Skalierung aktiv", 2901},
                                 {2, 2, "Watchdog Timer aktiv", 2902},
                                 {3, 3, "Betrags-Vorzeichen Darstellung", 2903},
                                 {4, 9, "Grenzwert 1 aktiv", 2906},
                                 {5, 10, "Grenzwert 2 aktiv", 2907}},
                                4,
                                5,
                                -1,
                                nullptr};

// The order counts: InitLanguage gives item k the string kFirstFilterId + k, so the tenth text
// takes id 3476. A text moved here would get its neighbour's English wording.
const char* const kFilterTexts[] = {"FIR-Filter 2 Ordnung",           "IIR-Filter1 Ordnung ( ~ 1kHz)",
                                    "IIR-Filter1 Ordnung ( ~ 100Hz)", "IIR-Filter1 Ordnung ( ~ 50Hz)",
                                    "IIR-Filter1 Ordnung ( ~ 20Hz)",  "IIR-Filter1 Ordnung ( ~ 10Hz)",
                                    "IIR-Filter1 Ordnung ( ~ 5Hz)",   "IIR-Filter1 Ordnung ( ~ 1Hz)",
                                    "FIR-Filter (50Hz)",              "FIR-Filter (60Hz)"};
constexpr int kFirstFilterId = 3467;

void enable(QWidget* root, std::initializer_list<QString> names, bool on)
{
    for (const QString& name : names) {
        if (auto* w = forms::findControl<QWidget>(root, name))
            w->setEnabled(on);
    }
}

} // namespace

// m_table is a reference, not a copy, so the table must outlive the view. The tables above last as
// long as the program.
FeatureLimitView::FeatureLimitView(const FeatureLimitTable& table, QWidget* parent)
    : TermViewBase(Generation::Second, parent), m_table(table)
{
    const int rows = static_cast<int>(table.boxes.size());
    // Nine boxes give 420 + 360 * 9 = 3660; the last one then starts at 360 + 360 * 8 = 3240.
    const int featureHeight = 420 + 360 * rows;
    QGroupBox* frame0 = buildForm(7800, featureHeight + 300);
    QGroupBox* features = addFrame(frame0, 1, QString::fromUtf8(table.frameCaption), 120, 180, 4200, featureHeight);
    for (int row = 0; row < rows; ++row) {
        const FeatureBox& b = table.boxes[static_cast<size_t>(row)];
        // The control is numbered by b.index, not by its row. In kQT3524 the last box stands in
        // row 8 but is box 9, and every later lookup needs the 9.
        QCheckBox* box = addCheck(features, QStringLiteral("chkFeature"), b.index, QString::fromUtf8(b.german), 120,
                                  360 + 360 * row, 3960);
        // toggled, unlike clicked, also fires when code changes the box.
        connect(box, &QCheckBox::toggled, this, [this] { chkFeature_Click(); });
    }
    QGroupBox* limits = addFrame(frame0, 2, QString(), 4440, 180, 3240, featureHeight);
    const char* limitCaptions[] = {"Grenzwert 1", "Grenzwert 2"};
    for (int k = 0; k < 2; ++k) {
        const int reg = 35 + k;
        const int top = 360 + 660 * k;
        addLabel(limits, QStringLiteral("LabelReg%1").arg(reg), QString::fromUtf8(limitCaptions[k]), 120, top, 2880);
        addField(limits, QStringLiteral("editReg%1").arg(reg), 120, top + 270, 1500);
        addSpin(limits, QStringLiteral("UpDownReg%1").arg(reg), 1620, top + 270);
    }
    if (table.filterBox >= 0) {
        addLabel(limits, QStringLiteral("LabelReg37"), QStringLiteral("Filterkonstante"), 120, 1680, 2880);
        auto* combo = forms::makeControl<QComboBox>(limits, QStringLiteral("Reg37Combo"), 120, 1950, 3000, 315);
        // Editable, so that the line can show a text that is no item, as the one set below.
        // NoInsert keeps typed text from becoming an eleventh item, which would upset the match
        // between items and string ids.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const char* text : kFilterTexts)
            combo->addItem(QString::fromUtf8(text));
        combo->setEditText(QStringLiteral("IIR-Filter 2 Ordnung"));
    }
    // Last, since the view steps look up controls by name and need the form complete.
    UserControl_Initialize();
}

void FeatureLimitView::InitControls()
{
    // A count of 6 opens R32 to R37, a count of 5 ends at R36 and leaves out the filter register.
    setRegisterWindow(32, m_table.count);
    for (const FeatureBox& b : m_table.boxes) {
        // Disabling stops the user, not the code: the box stays in boxBits(), so it is loaded and
        // stored like the others.
        if (b.readOnly) {
            if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), b.index))
                box->setEnabled(false);
        }
    }
    bindSpin(QStringLiteral("UpDownReg35"), QStringLiteral("editReg35"));
    bindSpin(QStringLiteral("UpDownReg36"), QStringLiteral("editReg36"));
    // Without a filter list there is no such combo, and m_filter stays null. The later steps test
    // for that.
    if (auto* combo = forms::findControl<QComboBox>(this, QStringLiteral("Reg37Combo")))
        m_filter = new ComboCode(combo, rules::inputFilters(), &rules::inputFilterEntryOf);
}

void FeatureLimitView::InitLanguage(int32_t languageId)
{
    // The constructor's captions are German already and stay for any other language.
    if (!lang::isEnglish(languageId))
        return;
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"LabelReg35", 2912}, {"LabelReg36", 2913}, {"LabelReg37", 3466}});
    if (auto* combo = forms::findControl<QComboBox>(this, QStringLiteral("Reg37Combo"))) {
        for (int k = 0; k < combo->count(); ++k) {
            // An id without a string leaves the German item in place.
            if (const auto text = stringOf(kFirstFilterId + k))
                combo->setItemText(k, *text);
        }
    }
    for (const FeatureBox& b : m_table.boxes) {
        if (b.englishId == 0)
            continue;
        if (const auto text = stringOf(b.englishId))
            setCaptionOf(forms::controlName(QStringLiteral("chkFeature"), b.index), *text);
    }
}

std::vector<BoxBit> FeatureLimitView::boxBits() const
{
    std::vector<BoxBit> map;
    for (const FeatureBox& b : m_table.boxes)
        map.push_back({b.index, b.bit});
    return map;
}

void FeatureLimitView::chkFeature_Click()
{
    const QString box = QStringLiteral("chkFeature");
    // Works out every state afresh instead of asking which box changed, so it serves both a click
    // and a load. The table says which box governs a limit: box 6 for limit 1 on most types, box 4
    // on kQT3852.
    const bool limit1 = isTicked(box, m_table.limit1Box);
    enable(this, {QStringLiteral("LabelReg35"), QStringLiteral("editReg35"), QStringLiteral("UpDownReg35")}, limit1);
    const bool limit2 = isTicked(box, m_table.limit2Box);
    enable(this, {QStringLiteral("LabelReg36"), QStringLiteral("editReg36"), QStringLiteral("UpDownReg36")}, limit2);
    if (m_table.filterBox >= 0)
        enable(this, {QStringLiteral("LabelReg37"), QStringLiteral("Reg37Combo")}, isTicked(box, m_table.filterBox));
}

void FeatureLimitView::DataToView()
{
    // Compares the first six characters of the name, so an entry must be exactly six long to
    // match. The null test has to come first. A hidden box still takes part in the bit map.
    if (m_table.hideFilterBoxFor && deviceName().left(6) == QLatin1String(m_table.hideFilterBoxFor)) {
        if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), m_table.filterBox))
            box->hide();
    }
    const std::vector<BoxBit> map = boxBits();
    bitsToBoxes(QStringLiteral("chkFeature"), map, cell(32));
    // Needed even though toggled is connected: a box whose state does not change on loading sends
    // no signal, and its limit would keep the enabled state it was built with.
    chkFeature_Click();
    // The mask shows the low 16 bits as an unsigned number: a cell of -1 appears as 65535.
    showNumber(QStringLiteral("editReg35"), cell(35) & 0xFFFF);
    showNumber(QStringLiteral("editReg36"), cell(36) & 0xFFFF);
    if (m_filter)
        m_filter->show(cell(37));
}

bool FeatureLimitView::ViewToData()
{
    const std::vector<BoxBit> map = boxBits();
    // The old value goes in with the boxes, as they cover just some bits of R32.
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), map, cell(32));
    // Both limits are taken whether their boxes enable them or not.
    if (!takeField(QStringLiteral("editReg35"), 35, captionOf(QStringLiteral("LabelReg35")))
        || !takeField(QStringLiteral("editReg36"), 36, captionOf(QStringLiteral("LabelReg36"))))
        return false;
    // The filter goes to the device only while its box is ticked.
    if (m_filter && isTicked(QStringLiteral("chkFeature"), m_table.filterBox))
        cell(37) = m_filter->apply(cell(37));
    return true;
}

clsQT3552::clsQT3552(QWidget* parent) : FeatureLimitView(kQT3552, parent) {}
clsQT3582::clsQT3582(QWidget* parent) : FeatureLimitView(kQT3582, parent) {}
clsQT3524::clsQT3524(QWidget* parent) : FeatureLimitView(kQT3524, parent) {}
clsQT3514::clsQT3514(QWidget* parent) : FeatureLimitView(kQT3514, parent) {}
clsQT3852::clsQT3852(QWidget* parent) : FeatureLimitView(kQT3852, parent) {}

} // namespace tvk::term
