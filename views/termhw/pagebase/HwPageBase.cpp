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
constexpr int kColumnStep = kFieldWidth + kSpinWidth + 150;
constexpr int kComboWidth = 2880;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

} // namespace

HwPageBase::HwPageBase(RegisterMap map, QWidget* parent)
    : ViewBase(parent), m_map(std::move(map)), m_convert(std::make_unique<clsConvertXml>())
{
}

HwPageBase::~HwPageBase() = default;

bool HwPageBase::takeChannel(const QVariant& userData, int32_t& channel)
{
    const Params::Reading params = Params::parse(userData);
    const auto number = params.hasUserData ? parseWholeNumber(params.params.UserData) : std::nullopt;
    if (!params.ok || !number)
        return false;
    channel = *number;
    return true;
}

QString HwPageBase::firmwareText(int32_t r9)
{
    return QStringLiteral("Version ") + QChar((r9 >> 8) & 0xFF) + u' ' + QChar(r9 & 0xFF);
}

// --- The form --------------------------------------------------------------------------------

void HwPageBase::UserControl_Initialize(bool captionsNow)
{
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
    alignRegisterColumns();
    fitControlsToText();
    // The header stays as wide as the register area that grew below it.
    auto* header = findChild<QGroupBox*>(QStringLiteral("Frame1"));
    auto* area = findChild<QGroupBox*>(QStringLiteral("Frame2"));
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
        std::vector<QLabel*> captions;
        int most = 0;
        for (QObject* o : f->children()) {
            auto* l = qobject_cast<QLabel*>(o);
            if (!l || !l->objectName().startsWith(QLatin1String("lblRegister_")))
                continue;
            l->setContentsMargins(0, 0, 0, 0);
            captions.push_back(l);
            if (!l->isHidden())
                most = std::max(most, forms::textWidthNeeded(l));
        }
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
    for (const FrameDef& f : m_map.frames)
        widths[f.index] = std::max(kBoxFrameWidth, f.minWidth);
    auto takeLine = [&lines](int frame, int line) {
        const int l = line >= 0 ? line : lines[frame];
        lines[frame] = std::max(lines[frame], l + 1);
        return l;
    };
    std::vector<std::pair<const BoxDef*, int>> boxLines;
    for (const BoxDef& b : m_map.boxes)
        boxLines.emplace_back(&b, takeLine(b.frame, b.line));
    std::vector<std::pair<const RowDef*, int>> rowLines;
    for (const RowDef& r : m_map.rows) {
        rowLines.emplace_back(&r, takeLine(r.frame, r.line));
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
    for (const FrameDef& f : m_map.frames)
        columnWidth[f.column] = std::max(columnWidth[f.column], widths[f.index]);
    std::map<int, int> columnLeft;
    int left = 240;
    for (const auto& [col, w] : columnWidth) {
        columnLeft[col] = left;
        left += w + 195;
    }
    int areaHeight = 0;
    for (const FrameDef& f : m_map.frames) {
        const int top = columnTop.count(f.column) ? columnTop[f.column] : 240;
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
    m_chkAllChannels->setVisible(m_map.allChannels);

    // Boxes.
    for (const auto& [b, line] : boxLines) {
        QGroupBox* f = frames.count(b->frame) ? frames[b->frame] : area;
        auto* box = makeControl<QCheckBox>(f, forms::controlName(b->array, b->index), 240, lineTop(line),
                                           widths[b->frame] > kBoxFrameWidth ? kCaptionWidth : kBoxFrameWidth - 360,
                                           315);
        box->setText(b->caption.german);
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_loading)
                applyEnableRules();
        });
    }
    // Rows.
    for (const auto& [r, line] : rowLines) {
        QGroupBox* f = frames.count(r->frame) ? frames[r->frame] : area;
        const int top = lineTop(line);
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
            const int reg = r->field.reg;
            // A list of a register shows its value as the list index; the others are the page's.
            if (reg >= family::kRegFeature)
                connect(cb, &QComboBox::activated, this, [this, reg](int index) { setCell(reg, index); });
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
        m_fields.emplace(r->index, EditField(r->field));
        m_fieldOfEdit[edit] = r->index;
        edit->installEventFilter(this);
        const int row = r->index;
        connect(spin, &forms::SpinButton::valueChanged, this, [this, row](int v) { onSpinChanged(row, v); });
        connect(edit, &QLineEdit::editingFinished, this, [this, row] { commitEntry(row); });
    }

    // A field without a caption of its own is named after what captions its line.
    for (const auto& [r, line] : rowLines) {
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

    resize(forms::twipsSize(buttonLeft + kButtonWidth + 240, kAreaTop + std::max(areaHeight, 2000) + 240));
    applyEnableRules();
}

// --- Language --------------------------------------------------------------------------------

QString HwPageBase::pick(const QString& german, const QString& english) const
{
    return lang::pick(m_languageId, german, english);
}

QString HwPageBase::english(const Caption& caption) const
{
    if (caption.englishId != 0) {
        if (const auto t = hwStrings().text(caption.englishId))
            return *t + caption.english;   // a literal beside an id is its suffix
    }
    return caption.english.isEmpty() ? caption.german : caption.english;
}

void HwPageBase::setCaptionOf(const QString& name, const QString& text)
{
    setCaption(this, name, text);
}

void HwPageBase::initLanguage()
{
    if (!lang::isEnglish(m_languageId))
        return;
    static const CaptionId common[] = {
        {"cmdApply", 4020}, {"cmdCancel", 4021}, {"lblType", 111}, {"lblChannel", 112}, {"chkAllChannels", 2870},
    };
    applyEnglishCaptions(this, m_languageId, hwStrings(), common);
    for (const FrameDef& f : m_map.frames)
        setCaptionOf(forms::controlName(QStringLiteral("Frame"), f.index), english(f.caption));
    for (const BoxDef& b : m_map.boxes)
        setCaptionOf(forms::controlName(b.array, b.index), english(b.caption));
    for (const RowDef& r : m_map.rows) {
        const int captionIndex = r.captionIndex == -1 ? r.index : r.captionIndex;
        if (captionIndex >= 0)
            setCaptionOf(forms::controlName(QStringLiteral("lblRegister"), captionIndex), english(r.caption));
    }
    InitLanguage();
}

// --- Controls --------------------------------------------------------------------------------

const EditField* HwPageBase::field(int row) const
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

EditField* HwPageBase::fieldOf(int row)
{
    const auto it = m_fields.find(row);
    return it == m_fields.end() ? nullptr : &it->second;
}

void HwPageBase::setSpinLimits(int row, int min, int max)
{
    if (EditField* f = fieldOf(row))
        f->setLimits(min, max);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setRange(min, max);
        m_loading = was;
    }
}

void HwPageBase::setRowVisible(int row, bool visible)
{
    for (const char* name : {"lblRegister", "lblRegValue", "UpDownReg"}) {
        if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
            w->setVisible(visible);
    }
    if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
        if (auto* cb = combo(r->combo))
            cb->setVisible(visible);
    }
}

void HwPageBase::setRowSigned(int row, bool isSigned)
{
    for (RowDef& r : m_map.rows) {
        if (r.index == row)
            r.field.isSigned = isSigned;
    }
    if (EditField* f = fieldOf(row))
        f->setSigned(isSigned);
}

void HwPageBase::keepWriteProblemsAsState()
{
    m_readProblems << m_writeProblems;
    m_writeProblems.clear();
}

int HwPageBase::fieldLeft(int column)
{
    return 60 + kCaptionWidth + 165 + column * kColumnStep;
}

int HwPageBase::lineTop(int line)
{
    return kFirstLine + line * kLine;
}

void HwPageBase::setRowCaption(int row, const QString& text)
{
    setCaptionOf(forms::controlName(QStringLiteral("lblRegister"), row), text);
}

QCheckBox* HwPageBase::box(int index, const QString& array) const
{
    return findControl<QCheckBox>(const_cast<HwPageBase*>(this), array, index);
}

QComboBox* HwPageBase::combo(const QString& name) const
{
    return findControl<QComboBox>(const_cast<HwPageBase*>(this), name);
}

QGroupBox* HwPageBase::frame(int index) const
{
    return findControl<QGroupBox>(const_cast<HwPageBase*>(this), QStringLiteral("Frame"), index);
}

QString HwPageBase::keptValueNote(const QString& field, const QString& typed, const QString& value) const
{
    if (typed.isEmpty())
        return pick(QStringLiteral("%1: kein Wert eingegeben; es bleibt %2"), QStringLiteral("%1: nothing typed; %2 stays"))
            .arg(field, value);
    return pick(QStringLiteral("%1: \"%2\" nicht übernommen, das Feld ist abgeschaltet; es bleibt %3"),
                QStringLiteral("%1: \"%2\" not taken, the field is switched off; %3 stays"))
        .arg(field, typed, value);
}

void HwPageBase::applyEnableRules()
{
    bool dropped = false;
    for (const EnableRule& rule : m_map.enables) {
        const QCheckBox* b = box(rule.box, rule.array);
        const bool on = b && b->isChecked();
        for (int row : rule.rows) {
            // A field switched off cannot be corrected: a refused entry in it ends, the field shows
            // its value again, and the state line says which text was not taken.
            auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
            if (!on && e && m_refused.has(e->objectName())) {
                if (const EditField* f = fieldOf(row)) {
                    m_refused.take(e->objectName());
                    m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), e->text(), fieldText(row, *f)));
                    e->setText(fieldText(row, *f));
                    dropped = true;
                }
            }
            for (const char* name : {"lblRegValue", "UpDownReg"}) {
                if (auto* w = findControl<QWidget>(this, QLatin1String(name), row))
                    w->setEnabled(on);
            }
            if (rule.captions) {
                if (auto* w = findControl<QWidget>(this, QStringLiteral("lblRegister"), row))
                    w->setEnabled(on);
            }
            if (const RowDef* r = m_map.row(row); r && !r->combo.isEmpty()) {
                if (auto* cb = combo(r->combo))
                    cb->setEnabled(on);
            }
        }
        for (const QString& name : rule.controls) {
            if (auto* w = findChild<QWidget*>(name))
                w->setEnabled(on);
        }
    }
    if (dropped)
        showDeviceState();
}

void HwPageBase::ShowRegValues()
{
    // A field holding a refused entry keeps it as typed.
    for (const auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && !m_refused.has(e->objectName()))
            e->setText(fieldText(row, f));
    }
}

void HwPageBase::loadField(int row, int32_t value)
{
    EditField* f = fieldOf(row);
    if (!f)
        return;
    f->load(value);
    if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
        const bool was = m_loading;
        m_loading = true;
        s->setValue(f->spin());
        m_loading = was;
    }
}

void HwPageBase::onSpinChanged(int row, int value)
{
    if (m_loading)
        return;
    EditField* f = fieldOf(row);
    if (!f)
        return;
    if (f->setSpin(value)) {
        m_refused.take(forms::controlName(QStringLiteral("lblRegValue"), row));
        m_keptValues.take(forms::controlName(QStringLiteral("lblRegValue"), row));
    }
    ShowRegValues();
    showDeviceState();
}

void HwPageBase::commitEntry(int row)
{
    EditField* f = fieldOf(row);
    auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
    if (!f || !e)
        return;
    const QString typed = e->text();
    // An emptied field is no entry: it shows its value again. A field that showed its value says
    // in the state line that this value stays (one that held a refused text drops it: the refusal
    // ends); the value it shows is taken as it stands.
    if (typed.trimmed().isEmpty() || typed == fieldText(row, *f)) {
        const bool wasRefused = m_refused.has(e->objectName());
        m_refused.take(e->objectName());
        e->setText(fieldText(row, *f));
        if (typed.trimmed().isEmpty() && !wasRefused)
            m_keptValues.refuse(e->objectName(), keptValueNote(fieldCaption(row), QString(), fieldText(row, *f)));
        else
            m_keptValues.take(e->objectName());
        showDeviceState();
        return;
    }
    m_keptValues.take(e->objectName());
    const EditField::Entry result = f->enter(typed, locale(), m_languageId);
    const QString why = f->reason(result, fieldCaption(row), typed, m_languageId, locale());
    if (why.isEmpty()) {
        m_refused.take(e->objectName());
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), row)) {
            const bool was = m_loading;
            m_loading = true;
            s->setValue(f->spin());
            m_loading = was;
        }
    } else {
        // Refused: the field keeps what was typed, the state line says why at once, and every Apply
        // while it stands names it and writes nothing.
        m_refused.refuse(e->objectName(), why);
    }
    ShowRegValues();
    showDeviceState();
}

QString HwPageBase::fieldCaption(int row) const
{
    const RowDef* r = m_map.row(row);
    if (!r)
        return QStringLiteral("R%1").arg(row);
    QString caption = r->caption.german.isEmpty() ? QString()
                      : lang::isEnglish(m_languageId) ? english(r->caption)
                                                      : r->caption.german;
    const int captionIndex = r->captionIndex == -1 ? r->index : r->captionIndex;
    if (captionIndex != -2 && !caption.isEmpty())
        return caption;
    // No caption of its own: the caption of its line names it.
    if (caption.isEmpty()) {
        if (const auto it = m_lineCaption.find(row); it != m_lineCaption.end()) {
            if (const auto* l = qobject_cast<const QLabel*>(it->second))
                caption = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(it->second))
                caption = b->text();
            caption = caption.remove(u'&').trimmed();
            if (caption.endsWith(u':'))
                caption.chop(1);
        }
    }
    return (caption.isEmpty() ? QString() : caption + u' ') + QStringLiteral("(R%1)").arg(r->field.reg);
}


void HwPageBase::commitPendingEntries()
{
    // A text still being typed counts as left, and a refused one is read again: corrected, it is
    // taken; still standing, it is refused again.
    for (auto& [row, f] : m_fields) {
        auto* e = findControl<QLineEdit>(this, QStringLiteral("lblRegValue"), row);
        if (e && (e->text() != fieldText(row, f) || m_refused.has(e->objectName())))
            commitEntry(row);
    }
}

bool HwPageBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && m_fieldOfEdit.count(watched)) {
        auto* e = static_cast<QLineEdit*>(watched);
        // A field holding a refused entry keeps it, to be corrected.
        if (m_map.emptyOnFocus && !m_refused.has(e->objectName()))
            e->clear();
        else
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return ViewBase::eventFilter(watched, event);
}

// --- Device access ---------------------------------------------------------------------------

int32_t HwPageBase::deviceCall(bool write, int channel, int reg, int32_t& value, QString& why)
{
    return registerCall(devCom(), write, m_position, channel, reg, value, why);
}

bool HwPageBase::readRegister(int channel, int reg, int32_t& value)
{
    QString why;
    if (deviceCall(false, channel, reg, value, why) == ComErrNo)
        return true;
    m_readProblems << pick(QStringLiteral("R%1 nicht gelesen (%2)"), QStringLiteral("R%1 not read (%2)")).arg(reg).arg(why);
    return false;
}

bool HwPageBase::writeRegister(int channel, int reg, int32_t value)
{
    QString why;
    const int32_t err = deviceCall(true, channel, reg, value, why);
    if (err == ComErrNo)
        return true;
    m_lastWriteError = err;
    m_writeProblems << writeProblem(m_languageId,
                                    pick(QStringLiteral("Kanal %1: R%2"), QStringLiteral("Channel %1: R%2"))
                                        .arg(channel + 1)
                                        .arg(reg),
                                    err, why);
    return false;
}

void HwPageBase::setFirmwareCaption(const QString& text)
{
    setCaptionOf(QStringLiteral("lblFirmwareValue"), text);
}

void HwPageBase::tell(const QString& text, bool critical)
{
    forms::MsgBox::show(this, text, QString(), critical ? forms::MsgBox::Icon::Critical : forms::MsgBox::Icon::Information,
                        forms::MsgBox::Buttons::Ok);
}

void HwPageBase::showDeviceState()
{
    QStringList parts = m_readProblems + m_keptValues.reasons();
    if (const QString refused = m_refused.line(m_languageId); !refused.isEmpty())
        parts << refused;
    // Each piece is reported once while it stands: a value kept for an emptied field as well.
    showStateLine(m_lblDeviceState, parts.join(QStringLiteral("; ")),
                  m_readProblems + m_keptValues.reasons() + m_refused.reasons());
}

uint16_t HwPageBase::bracketCodeWord() const
{
    return devcom::terminalCodeWord();
}

// --- RefreshData -----------------------------------------------------------------------------

QVariant HwPageBase::RefreshData(xml::Node& objDeviceNode, DevComPtr& objDevCom, QVariant& UserData)
{
    keepRefreshArguments(objDeviceNode, objDevCom);
    if (!takeChannel(UserData, m_channel))
        return {};
    m_online = objDevCom != nullptr;

    int32_t position = -1;
    m_convert->GetDevicePos(objDeviceNode, position);
    m_position = position;
    if (m_position == -1)
        return {};
    m_convert->GetDeviceDesc(objDeviceNode, m_languageId, m_desc);
    setCaptionOf(QStringLiteral("lblValuePos"), QString::number(m_position));
    setCaptionOf(QStringLiteral("lblValueChannel"), QString::number(qint64(m_channel) + 1));
    setCaptionOf(QStringLiteral("lblValueType"), m_desc);
    applyVariants();
    if (!m_online) {
        afterOffline();
        fitToText();
        return {};
    }
    m_readProblems.clear();
    readFirmware();
    if (m_map.allChannels || m_map.readsLayout) {
        int32_t r11 = 0;
        const bool ok = readRegister(m_channel, family::kRegLayout, r11);
        m_channelCount = ok ? (r11 & 0xFF00) / 256 : 0;
        // Without the layout word the terminal's channels are not known.
        m_chkAllChannels->setEnabled(ok);
    }
    const QStringList headerProblems = m_readProblems;
    afterFirmware();
    DataToView();
    m_readProblems = headerProblems + m_readProblems;
    showDeviceState();
    fitToText();
    return {};
}

void HwPageBase::readFirmware()
{
    int32_t r9 = 0;
    if (readRegister(m_channel, family::kRegFirmware, r9))
        setFirmwareCaption(firmwareText(r9));
    else
        setFirmwareCaption(QStringLiteral("?"));
}

// --- Device to controls and back ---------------------------------------------------------------

void HwPageBase::DataToView()
{
    forms::Hourglass hourglass;
    if (!m_online || m_position == -1)
        return;
    m_readProblems.clear();
    std::array<int32_t, 64> read = m_read;
    bool ok = true;
    for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg) {
        if (!inBlock(reg))
            continue;
        int32_t v = 0;
        if (!readRegister(dataChannel(), reg, v))
            ok = false;
        read[static_cast<size_t>(reg)] = v & 0xFFFF;
    }
    m_registersRead = ok;
    if (!ok) {
        // Nothing of a failed read is shown or kept for writing.
        showDeviceState();
        return;
    }
    m_read = read;
    m_refused.clear();
    m_keptValues.clear();
    for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg)
        if (inBlock(reg))
            setCell(reg, EditField::fromRegister(static_cast<uint16_t>(m_read[size_t(reg)]), m_map.isSigned(reg)));

    m_loading = true;
    for (const BoxDef& b : m_map.boxes) {
        if (QCheckBox* c = box(b.index, b.array))
            c->setChecked(boxChecked(b, m_read[size_t(b.reg)]));
    }
    for (const RowDef& r : m_map.rows) {
        if (!r.combo.isEmpty()) {
            if (r.field.reg < family::kRegFeature)
                continue;
            // A code the list has no entry for selects nothing; its cell goes back as read.
            QComboBox* cb = combo(r.combo);
            const int32_t v = cell(r.field.reg);
            if (cb)
                cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : -1);
            continue;
        }
        EditField* f = fieldOf(r.index);
        if (r.field.reg < 0 || r.field.reg >= int(m_read.size()))
            continue;   // a field the page unpacks itself (showExtra)
        f->load(m_read[size_t(r.field.reg)]);
        if (auto* s = findControl<forms::SpinButton>(this, QStringLiteral("UpDownReg"), r.index))
            s->setValue(f->spin());
    }
    showExtra();
    m_loading = false;
    applyEnableRules();
    ShowRegValues();
    showDeviceState();
}

void HwPageBase::ViewToData()
{
    forms::Hourglass hourglass;
    if (!m_online)
        return;
    setCell(family::kRegFeature,
            composeBits(m_map.boxes, family::kRegFeature, cell(family::kRegFeature) & m_map.featureKeep,
                        [this](const BoxDef& b) { return box(b.index, b.array) && box(b.index, b.array)->isChecked(); }));
    for (int reg = family::kRegFeature + 1; reg <= m_map.lastRegister; ++reg) {
        setCell(reg, composeBits(m_map.boxes, reg, cell(reg),
                                 [this](const BoxDef& b) { return box(b.index, b.array) && box(b.index, b.array)->isChecked(); }));
    }
    for (const auto& [row, f] : m_fields) {
        if (f.spec().reg >= family::kRegFeature && f.spec().reg <= m_map.lastRegister)
            setCell(f.spec().reg, f.cell());
    }
    composeExtra();

    std::vector<int> channels;
    if (m_map.allChannels && m_chkAllChannels->isChecked()) {
        for (int c = 0; c < m_channelCount; ++c)
            channels.push_back(c);
    } else {
        channels.push_back(dataChannel());
    }
    writeBlock(channels);
}

void HwPageBase::writeBlock(const std::vector<int>& channels)
{
    for (int ch : channels) {
        // Without the code word taken the terminal takes none of the registers behind it (it may
        // acknowledge them all the same): they are not written, and the bracket is closed in case
        // a code word whose answer was lost opened it.
        if (!writeRegister(ch, family::kRegCodeWord, bracketCodeWord())) {
            m_writeProblems << pick(QStringLiteral("Kanal %1: die Register R%2..R%3 wurden nicht geschrieben."),
                                    QStringLiteral("Channel %1: the registers R%2..R%3 were not written."))
                                   .arg(ch + 1)
                                   .arg(family::kRegFeature)
                                   .arg(m_map.lastRegister);
            writeRegister(ch, family::kRegCodeWord, 0);
            continue;
        }
        afterCodeWord(ch);
        for (int reg = family::kRegFeature; reg <= m_map.lastRegister; ++reg) {
            if (inBlock(reg))
                writeRegister(ch, reg, cell(reg) & 0xFFFF);
        }
        writesAfterRegisters(ch);
        writeRegister(ch, family::kRegCodeWord, 0);
    }
}

// --- Buttons ---------------------------------------------------------------------------------

void HwPageBase::cmdApply_Click()
{
    if (!m_online) {
        forms::Hourglass hourglass;
        return;
    }
    if (m_position == -1) {
        tell(pick(QStringLiteral("Die Klemme hat keine Position. Es wurde nichts geschrieben."),
                  QStringLiteral("The terminal has no position. Nothing was written.")),
             true);
        return;
    }
    if (!m_registersRead) {
        tell(pick(QStringLiteral("Die Register dieses Kanals konnten nicht gelesen werden. Es wurde nichts geschrieben; "
                                 "die Register werden neu gelesen."),
                  QStringLiteral("The registers of this channel could not be read. Nothing was written; the registers "
                                 "are read again.")),
             true);
        DataToView();
        return;
    }
    commitPendingEntries();
    if (m_refused.tell(this, m_languageId))
        return;
    if (!confirmApply())
        return;
    m_writeProblems.clear();
    ViewToData();
    if (m_map.readBack)
        DataToView();
    afterApply();
    if (!m_writeProblems.isEmpty())
        tell(m_writeProblems.join(u'\n'), true);
}

void HwPageBase::cmdCancel_Click()
{
    raiseReqUnload();
}

} // namespace tvk::termhw
