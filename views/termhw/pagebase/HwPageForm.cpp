// The form of the hardware pages: the header, the channel choice, the register rows with their
// boxes and spin buttons, the buttons, and where a row and a column stand.
#include "views/termhw/pagebase/HwPageBase.h"

#include <algorithm>
#include <vector>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"
#include "platform/forms/ControlNames.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/SpinButton.h"
#include "platform/forms/TextFit.h"
#include "platform/registry/RegAccess.h"
#include "viewkit/Captions.h"
#include "viewkit/ConvertXml.h"
#include "viewkit/NumberText.h"
#include "viewkit/RegisterEntry.h"
#include "viewkit/ScrolledWindow.h"
#include "viewkit/WriteProblem.h"
#include "views/termhw/pagebase/HwStrings.h"
#include "views/termhw/pagebase/RegisterCall.h"
#include "views/termhw/pagebase/StateLine.h"

namespace tvk::termhw {

using forms::findControl;
using forms::makeControl;

namespace {

// Layout of the form, twips.
constexpr int kHeaderLeft = 240;
constexpr int kHeaderTop = 150;
constexpr int kHeaderHeight = 1215;
constexpr int kAllChannelsTop = 1440;
constexpr int kAreaTop = 1680;
constexpr int kLine = 390;
constexpr int kFirstLine = 330;
constexpr int kBoxFrameWidth = 3465;
constexpr int kCaptionWidth = 2505;
constexpr int kFieldWidth = 1485;
constexpr int kSpinWidth = 255;
// One column takes the field, its spin button and a gap of 150: 1485 + 255 + 150 = 1890.
constexpr int kColumnStep = kFieldWidth + kSpinWidth + 150;
constexpr int kComboWidth = 2880;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

} // namespace

// --- The form --------------------------------------------------------------------------------

void HwPageBase::UserControl_Initialize(bool captionsNow)
{
    // The form is built with its German captions. English ones replace them here only if the
    // caller asks for it, and the fitting comes last because it measures the texts that stand in
    // the controls.
    buildForm();
    LanguageHelper helper;
    int32_t sub = 0;
    helper.GetThreadLanguage(m_languageId, sub);
    if (lang::isEnglish(m_languageId) && captionsNow)
        initLanguage();
    ResizeScrolledWindow();
    fitToText();
}

void HwPageBase::fitToText()
{
    // The margins must be set before the controls grow to their texts, since they are what makes
    // the captions of a frame grow alike.
    alignRegisterColumns();
    fitControlsToText();
    // The header stays as wide as the register area that grew below it.
    auto* header = findChild<QGroupBox*>(QStringLiteral("Frame1"));
    auto* area = findChild<QGroupBox*>(QStringLiteral("Frame2"));
    // The header is only widened: buildForm gave both frames the same width, and the fitting may
    // have changed that.
    if (header && area && header->width() < area->width())
        header->resize(area->width(), header->height());
    // The state line wraps within the header as wide as it is now.
    showDeviceState();
}

void HwPageBase::alignRegisterColumns()
{
    // The row captions of a frame are one column: each asks for the room the longest of them
    // needs (a margin left of its right-aligned text), so that growing them to their texts moves
    // the fields beside them all alike and the fields stay in line in either language.
    for (QGroupBox* f : findChildren<QGroupBox*>()) {
        // Only direct children are looked at, so the captions of a frame nested in Frame2 are
        // lined up among themselves and not with those of its neighbours.
        std::vector<QLabel*> captions;
        int most = 0;
        for (QObject* o : f->children()) {
            auto* l = qobject_cast<QLabel*>(o);
            if (!l || !l->objectName().startsWith(QLatin1String("lblRegister_")))
                continue;
            // Margins left by an earlier run are cleared first, so that a repeated call measures
            // from the bare text again.
            l->setContentsMargins(0, 0, 0, 0);
            captions.push_back(l);
            // isHidden() is true only for a label that was hidden itself, so the captions count
            // even while the form is not yet shown. A hidden caption does not set the room for the
            // visible ones.
            if (!l->isHidden())
                most = std::max(most, forms::textWidthNeeded(l));
        }
        // Where the longest caption needs 180 and another 120, the shorter one gets a margin of 60
        // and both ask for 180. If the longest fits the width a label has, that label keeps no
        // margin.
        for (QLabel* l : captions) {
            if (most > l->width())
                l->setContentsMargins(most - forms::textWidthNeeded(l), 0, 0, 0);
        }
    }
}

void HwPageBase::buildForm()
{
    ScrolledWindow* sw = createScrolledWindow();
    QWidget* c = sw->contents();

    // Lines of each frame, and the frames' widths.
    std::map<int, int> lines;
    std::map<int, int> widths;
    // A frame starts at its least width and is widened further down by the rows that stand in it;
    // boxes do not widen it.
    for (const FrameDef& f : m_map.frames)
        widths[f.index] = std::max(kBoxFrameWidth, f.minWidth);
    // A line given in the map is taken as it is, so several controls can share it; a negative one
    // means the line below the lowest used so far in that frame. Lines given as -1, 4, -1 become
    // 0, 4 and 5.
    auto takeLine = [&lines](int frame, int line) {
        const int l = line >= 0 ? line : lines[frame];
        lines[frame] = std::max(lines[frame], l + 1);
        return l;
    };
    // Boxes take their lines before the rows do, so rows without a line of their own land below
    // the boxes of their frame.
    std::vector<std::pair<const BoxDef*, int>> boxLines;
    for (const BoxDef& b : m_map.boxes)
        boxLines.emplace_back(&b, takeLine(b.frame, b.line));
    std::vector<std::pair<const RowDef*, int>> rowLines;
    for (const RowDef& r : m_map.rows) {
        rowLines.emplace_back(&r, takeLine(r.frame, r.line));
        // The frame must reach past the row's right end. A field in column 0 asks for 4620, a list
        // in column 0 for 2730 + 2880 + 240 = 5850, and a list on its own line for 240 + 2880 +
        // 360 = 3480.
        const bool ownLineList = !r.combo.isEmpty() && r.captionIndex == -2;
        const int right = r.combo.isEmpty() ? fieldLeft(r.column + 1)
                          : ownLineList    ? 240 + kComboWidth + 360
                                           : fieldLeft(r.column) + kComboWidth + 240;
        widths[r.frame] = std::max(widths[r.frame], right);
    }

    // Frames in columns.
    auto* area = makeControl<QGroupBox>(c, QStringLiteral("Frame2"), kHeaderLeft, kAreaTop, 100, 100);
    std::map<int, QGroupBox*> frames;
    std::map<int, int> columnTop;
    std::map<int, int> columnWidth;
    // Frames of one column all get the width of the widest among them, so this has to be known
    // before any frame is placed.
    for (const FrameDef& f : m_map.frames)
        columnWidth[f.column] = std::max(columnWidth[f.column], widths[f.index]);
    std::map<int, int> columnLeft;
    int left = 240;
    // The map runs in ascending column number, whatever the order of the frames, and a column
    // number that no frame uses takes no room. With a first column 4620 wide the second starts at
    // 240 + 4620 + 195 = 5055.
    for (const auto& [col, w] : columnWidth) {
        columnLeft[col] = left;
        left += w + 195;
    }
    int areaHeight = 0;
    for (const FrameDef& f : m_map.frames) {
        const int top = columnTop.count(f.column) ? columnTop[f.column] : 240;
        // Three lines give 330 + 3 * 390 + 60 = 1560; a frame without any line is still one line
        // high. From a top of 240 the next frame of that column starts at 240 + 1560 + 105 = 1905.
        const int height = kFirstLine + std::max({1, lines[f.index], f.minLines}) * kLine + 60;
        auto* g = makeControl<QGroupBox>(area, forms::controlName(QStringLiteral("Frame"), f.index),
                                         columnLeft[f.column], top, columnWidth[f.column], height);
        g->setTitle(f.caption.german);
        frames[f.index] = g;
        columnTop[f.column] = top + height + 105;
        areaHeight = std::max(areaHeight, top + height + 150);
    }
    const int areaWidth = std::max(left + 45, 9135);
    forms::placeTwips(area, kHeaderLeft, kAreaTop, areaWidth, std::max(areaHeight, 2000));

    auto* header = makeControl<QGroupBox>(c, QStringLiteral("Frame1"), kHeaderLeft, kHeaderTop, areaWidth, kHeaderHeight);
    auto label = [](QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    Qt::Alignment align = Qt::AlignLeft) {
        auto* lab = makeControl<QLabel>(parent, QLatin1String(name), l, t, w, 255);
        lab->setText(text);
        lab->setAlignment(align | Qt::AlignVCenter);
        return lab;
    };
    label(header, "lblPos", QStringLiteral("Pos.:"), 240, 300, 570);
    label(header, "lblValuePos", QStringLiteral("ValuePos"), 810, 300, 1125);
    label(header, "lblChannel", QStringLiteral("Kanal:"), 1980, 300, 1035, Qt::AlignRight);
    label(header, "lblValueChannel", QStringLiteral("ValueKanal"), 3060, 300, 1000);
    label(header, "lblFirmware", QStringLiteral("Firmware:"), 4110, 300, 795, Qt::AlignRight);
    label(header, "lblFirmwareValue", QStringLiteral("ValueFirmware"), 4950, 300, 3405);
    label(header, "lblType", QStringLiteral("Typ:"), 240, 720, 570);
    label(header, "lblValueType", QStringLiteral("ValueType"), 810, 720, 3300);
    // The state line keeps its room in the header whatever it says (StateLine.h).
    m_lblDeviceState = makeControl<StateLabel>(header, QStringLiteral("lblDeviceState"), 4200, 720, areaWidth - 4320, 255);
    m_lblDeviceState->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_lblDeviceState->hide();

    m_chkAllChannels = makeControl<QCheckBox>(c, QStringLiteral("chkAllChannels"), 270, kAllChannelsTop, 4965, 255);
    m_chkAllChannels->setText(QStringLiteral("Einstellung für alle Kanäle dieser Klemme übernehmen"));
    // ViewToData tests the same flag of the map before it looks at the tick, so a page without
    // this choice writes only its own data channel.
    m_chkAllChannels->setVisible(m_map.allChannels);

    // Boxes.
    for (const auto& [b, line] : boxLines) {
        // A frame index the map does not define puts the control straight into Frame2. In a frame
        // wider than the least width the box is cut to 2505, so that it ends about where the
        // fields of column 0 begin.
        QGroupBox* f = frames.count(b->frame) ? frames[b->frame] : area;
        auto* box = makeControl<QCheckBox>(f, forms::controlName(b->array, b->index), 240, lineTop(line),
                                           widths[b->frame] > kBoxFrameWidth ? kCaptionWidth : kBoxFrameWidth - 360,
                                           315);
        box->setText(b->caption.german);
        // DataToView sets m_loading while it ticks the boxes and applies the rules once at its
        // end; without the test they would run on half-loaded controls.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                applyEnableRules();
        });
    }
    // Rows.
    for (const auto& [r, line] : rowLines) {
        QGroupBox* f = frames.count(r->frame) ? frames[r->frame] : area;
        const int top = lineTop(line);
        // A captionIndex of -1 means the row's own index, -2 no caption, and any other the label
        // of that index. Rows can share a label: the first one creates it with its text, and the
        // caption text of later ones is not used.
        const int captionIndex = r->captionIndex == -1 ? r->index : r->captionIndex;
        if (captionIndex >= 0 && !findControl<QLabel>(this, QStringLiteral("lblRegister"), captionIndex)) {
            auto* cap = makeControl<QLabel>(f, forms::controlName(QStringLiteral("lblRegister"), captionIndex), 60, top + 30,
                                            kCaptionWidth, 255);
            cap->setText(r->caption.german);
            cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        const int left = fieldLeft(r->column);
        if (!r->combo.isEmpty()) {
            // A list without a caption has its line to itself.
            const bool ownLine = r->captionIndex == -2;
            auto* cb = makeControl<QComboBox>(f, r->combo, ownLine ? 240 : left, top, kComboWidth, 315);
            // activated comes only from a choice by the user. When DataToView selects an entry, or
            // none for a code the list does not know, the cell therefore keeps the value that was
            // read.
            const int reg = r->field.reg;
            // A list of a register shows its value as the list index; the others are the page's.
            if (reg >= family::kRegFeature)
                connect(cb, &QComboBox::activated, this, [this, reg](int index) { setCell(reg, index); });
            // A list gets no entry in m_fields; ViewToData takes its value from the cell.
            continue;
        }
        auto* edit = makeControl<QLineEdit>(f, forms::controlName(QStringLiteral("lblRegValue"), r->index), left, top,
                                            kFieldWidth, 285);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setText(QStringLiteral("0"));
        auto* spin = makeControl<forms::SpinButton>(f, forms::controlName(QStringLiteral("UpDownReg"), r->index),
                                                    left + kFieldWidth, top, kSpinWidth, 285);
        spin->setRange(r->field.min, r->field.max);
        spin->setIncrement(r->field.increment);
        spin->setValue(r->field.initial);
        // The row index names the edit and the spin button and is the key of the field, so no two
        // field rows may share one.
        m_fields.emplace(r->index, EditField(r->field));
        m_fieldOfEdit[edit] = r->index;
        edit->installEventFilter(this);
        const int row = r->index;
        // Connected only after the initial value is set, so that building the form does not count
        // as a change by the user.
        connect(spin, &forms::SpinButton::valueChanged, this, [this, row](int v) { onSpinChanged(row, v); });
        connect(edit, &QLineEdit::editingFinished, this, [this, row] { commitEntry(row); });
        // textEdited reports typing but not setText, so m_edited holds just the rows the user
        // typed in.
        connect(edit, &QLineEdit::textEdited, this, [this, row] { m_edited.insert(row); });
    }

    // A field without a caption of its own is named after what captions its line.
    for (const auto& [r, line] : rowLines) {
        // Lists and rows with a caption text of their own are passed over. For the rest, a
        // captioned row on the same line of the same frame comes first, then a box there: a second
        // field in column 1 with captionIndex -2 is named after the label of the field in column
        // 0.
        if (!r->combo.isEmpty() || (r->captionIndex != -2 && !r->caption.german.isEmpty()))
            continue;
        QWidget* caption = nullptr;
        for (const auto& [other, otherLine] : rowLines) {
            const int index = other->captionIndex == -1 ? other->index : other->captionIndex;
            if (other != r && other->frame == r->frame && otherLine == line && index >= 0)
                caption = findControl<QLabel>(this, QStringLiteral("lblRegister"), index);
            if (caption)
                break;
        }
        for (const auto& [b, boxLine] : boxLines) {
            if (!caption && b->frame == r->frame && boxLine == line)
                caption = findControl<QCheckBox>(this, b->array, b->index);
        }
        if (caption)
            m_lineCaption[r->index] = caption;
    }

    const int buttonLeft = kHeaderLeft + areaWidth + 105;
    auto* apply = makeControl<QPushButton>(c, QStringLiteral("cmdApply"), buttonLeft, 1800, kButtonWidth, kButtonHeight);
    apply->setText(QStringLiteral("&Übernehmen"));
    auto* cancel = makeControl<QPushButton>(c, QStringLiteral("cmdCancel"), buttonLeft, 2280, kButtonWidth, kButtonHeight);
    cancel->setText(QStringLiteral("&Abbrechen"));
    connect(apply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The least size is 9480 + 1215 + 240 = 10935 by 1680 + 2000 + 240 = 3920 twips, from the
    // smallest area width and height.
    resize(forms::twipsSize(buttonLeft + kButtonWidth + 240, kAreaTop + std::max(areaHeight, 2000) + 240));
    // Runs once all boxes, rows and lists exist, as the toggles connected above have not fired
    // yet.
    applyEnableRules();
}

int HwPageBase::fieldLeft(int column)
{
    // Columns 0, 1 and 2 start at 2730, 4620 and 6510, measured from the frame's left edge.
    return 60 + kCaptionWidth + 165 + column * kColumnStep;
}

int HwPageBase::lineTop(int line)
{
    return kFirstLine + line * kLine;
}

} // namespace tvk::termhw
