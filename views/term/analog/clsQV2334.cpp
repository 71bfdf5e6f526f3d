/*
 * Fills two forms for current settings of output modules and carries their entries to the register
 * image and back. Each constructor places its controls and then starts the base class's set-up,
 * which finds them again by name, so the names made here must match those bound later. One view
 * converts eight fields by a factor of ten; the other leaves the bit work to an OptionGroup. Both
 * change cells of the image, while reading, writing and restoring it stay with TermViewBase.
 */
#include "views/term/analog/clsQV2334.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
QString field(int reg) { return QStringLiteral("editReg%1").arg(reg); }
QString rowLabel(int reg)
{
    // Registers 34 to 37 give lblChannel1A to lblChannel4A, and 38 to 41 give lblChannel1ms to
    // lblChannel4ms.
    return reg < 38 ? QStringLiteral("lblChannel%1A").arg(reg - 33) : QStringLiteral("lblChannel%1ms").arg(reg - 37);
}
} // namespace

// --- clsQV2334 ---------------------------------------------------------------------------------

clsQV2334::clsQV2334(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(7680, 2160);
    auto* limits = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frmCurrentlimit"), 120, 180, 3600, 1860);
    limits->setTitle(QStringLiteral("Stromlimit"));
    auto* times = forms::makeControl<QGroupBox>(frame0, QStringLiteral("frmReactionTime"), 3840, 180, 3720, 1860);
    times->setTitle(QString::fromUtf8("Totzeit für die Überstromabschaltung"));
    for (int k = 0; k < 4; ++k) {
        const int row = 360 + 360 * k;
        addLabel(limits, rowLabel(34 + k), QStringLiteral("Kanal %1 [mA]").arg(k + 1), 120, row + 30, 1560);
        addField(limits, field(34 + k), 1740, row, 1200);
        addSpin(limits, QStringLiteral("udReg%1").arg(34 + k), 2940, row);
        addLabel(times, rowLabel(38 + k), QStringLiteral("Kanal %1 [ms]").arg(k + 1), 120, row + 30, 1560);
        addField(times, field(38 + k), 1740, row, 1200);
        addSpin(times, QStringLiteral("udReg%1").arg(38 + k), 2940, row);
    }
    // Runs last, when the controls exist, and from this constructor's body, where virtual calls
    // already reach this class.
    UserControl_Initialize();
}

void clsQV2334::InitControls()
{
    setRegisterWindow(34, 8);
    if (auto* all = forms::findControl<QCheckBox>(this, QStringLiteral("chkAllChannels"))) {
        // Hiding alone would not do: channelsToWrite goes by the tick, not by whether the box is
        // visible.
        all->setChecked(false);
        all->hide();
    }
    for (int k = 0; k < 4; ++k) {
        bindSpin(QStringLiteral("udReg%1").arg(34 + k), field(34 + k), 10, 0, rules::kMaxCurrentMilliamperes);
        bindSpin(QStringLiteral("udReg%1").arg(38 + k), field(38 + k), 10, 0, rules::kMaxReactionMilliseconds);
    }
}

void clsQV2334::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    setCaptionOf(QStringLiteral("frmCurrentlimit"), QStringLiteral("Current Limit"));
    setCaptionOf(QStringLiteral("frmReactionTime"), QStringLiteral("Reaction Time"));
    for (int k = 0; k < 4; ++k) {
        setCaptionOf(rowLabel(34 + k), QStringLiteral("Channel %1 [mA]").arg(k + 1));
        setCaptionOf(rowLabel(38 + k), QStringLiteral("Channel %1 [ms]").arg(k + 1));
    }
}

void clsQV2334::DataToView()
{
    // A cell of 125 is shown as 1250.
    for (int reg = 34; reg <= 41; ++reg)
        showNumber(field(reg), int64_t(cell(reg)) * 10);
}

bool clsQV2334::ViewToData()
{
    for (int reg = 34; reg <= 41; ++reg) {
        // The entry is checked in the field's unit; the register keeps its value when refused.
        if (!takeField(field(reg), reg, captionOf(rowLabel(reg)), 0,
                       reg < 38 ? rules::kMaxCurrentMilliamperes : rules::kMaxReactionMilliseconds, 10))
            return false;
    }
    return true;
}

// --- clsQV23341001 -----------------------------------------------------------------------------

clsQV23341001::clsQV23341001(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(4800, 3330);
    QGroupBox* options = addFrame(frame0, 1, QString::fromUtf8("Schaltschwelle für Stromerkennung"), 120, 180, 4560, 3030);
    // Ascending thresholds, in columns of eight from top to bottom.
    for (int rank = 0; rank < 27; ++rank) {
        // Ranks 0 to 5 take options 26 down to 21, ranks 6 to 26 take options 0 to 20; the
        // button's index stays the option number whatever its place.
        const int option = rank < 6 ? 26 - rank : rank - 6;
        addOption(options, QStringLiteral("optMA"), option, QStringLiteral("%1 mA").arg(rules::thresholdMilliamperes(option)),
                  120 + 1110 * (rank / 8), 360 + 330 * (rank % 8), 1050);
    }
    UserControl_Initialize();
}

void clsQV23341001::InitControls()
{
    // R6 and R7 lie in the window but are not touched here, so they are written back as read.
    setRegisterWindow(5, 3);
    m_threshold = new OptionGroup(this, QStringLiteral("optMA"), rules::currentThresholds());
}

void clsQV23341001::InitLanguage(int32_t languageId)
{
    if (lang::isEnglish(languageId))
        setCaptionOf(QStringLiteral("Frame_1"), QStringLiteral("Threshold for current detection"));
}

void clsQV23341001::DataToView()
{
    m_threshold->show(cell(5));
}

bool clsQV23341001::ViewToData()
{
    // A choice of buttons cannot be refused, hence the constant true below.
    cell(5) = m_threshold->apply(cell(5));
    return true;
}

} // namespace tvk::term
