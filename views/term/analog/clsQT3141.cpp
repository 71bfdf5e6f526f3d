/*
 * Shows four feature bits and the presentation of R32 and the zero-compensation interval of R33,
 * and puts the choices back into the two cells. The controls are built before
 * UserControl_Initialize is called, since both option groups and the captions refer to them by
 * name. ViewToData has nothing to refuse, because boxes and options cannot hold an invalid entry.
 */
#include "views/term/analog/clsQT3141.h"

#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// Box number, then bit of R32. R32 = 0x0884 has bits 2, 7 and 11 set and ticks boxes 0, 1 and 3.
constexpr BoxBit kFeatureBoxes[] = {{0, 2}, {1, 7}, {2, 8}, {3, 11}};
} // namespace

clsQT3141::clsQT3141(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(7560, 3360);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 3960, 1620);
    const char* boxes[] = {"Watchdog Timer aktiv", "Frequenz 60 Hz", "Benutzer Kalibrierung aktiv", "Filter aktiv"};
    for (int k = 0; k < 4; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QLatin1String(boxes[k]), 120, 360 + 300 * k, 3720);
    QGroupBox* presentation = addFrame(frame0, 2, QStringLiteral("Presentation"), 120, 1920, 3960, 1320);
    const char* options[] = {"Left Aligned", "Right Aligned", "Scaled", "Real"};
    // Rows are 240 apart here instead of 300, so that the fourth, at 1050, still fits into the
    // frame of 1320.
    for (int k = 0; k < 4; ++k)
        addOption(presentation, QStringLiteral("Reg32Option"), k, QLatin1String(options[k]), 120, 330 + 240 * k, 3720,
                  240);
    QGroupBox* interval = addFrame(frame0, 3, QStringLiteral("Zero Compensation Interval"), 4200, 180, 3240, 1920);
    const char* intervals[] = {"Abgeschaltet", "10 Sekunden", "1 Minute", "10 Minuten", "Automatische Korrektur"};
    for (int k = 0; k < 5; ++k)
        addOption(interval, QStringLiteral("Reg33Option"), k, QLatin1String(intervals[k]), 120, 360 + 300 * k, 3000);
    UserControl_Initialize();
}

void clsQT3141::InitControls()
{
    // Two registers from R32 on, which covers both cells the data steps use.
    setRegisterWindow(32, 2);
    m_presentation = new OptionGroup(this, QStringLiteral("Reg32Option"), rules::presentations());
    m_interval = new OptionGroup(this, QStringLiteral("Reg33Option"), rules::compensationIntervals());
}

void clsQT3141::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"chkFeature_0", 2902}});
    setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("Presentation"));
    setCaptionOf(QStringLiteral("Frame_3"), QStringLiteral("Zero Compensation Interval"));
    setCaptionOf(QStringLiteral("chkFeature_1"), QStringLiteral("Frequency 60 Hz"));
    setCaptionOf(QStringLiteral("chkFeature_2"), QStringLiteral("Enable User Calibration"));
    setCaptionOf(QStringLiteral("chkFeature_3"), QStringLiteral("Filter enable"));
}

void clsQT3141::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_presentation->show(cell(32));
    m_interval->show(cell(33));
}

bool clsQT3141::ViewToData()
{
    // Kept in a local because withPresentation needs the word twice: as it is after the boxes, and
    // with the chosen option applied to it. Reading cell(32) for either would drop the box
    // changes.
    const int32_t r32 = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    cell(32) = rules::withPresentation(r32, m_presentation->apply(r32));
    // The interval has a register of its own, so it starts from the old R33 and is independent of
    // the boxes.
    cell(33) = m_interval->apply(cell(33));
    return true;
}

} // namespace tvk::term
