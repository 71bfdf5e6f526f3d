/*
 * Edits the operating mode in R32 and the period, duty cycle and pulse duration in R35 to R37 of a
 * PWM terminal. InitLanguage() completes the captions with units and frequency ranges that depend
 * on the device variant, so it needs the device name. DataToView() and ViewToData() carry the
 * values between cells and fields. R32 is shared by the feature boxes and the mode options, and
 * R37 is shown multiplied by kPulseStep.
 */
#include "views/term/intelligent/clsQT2752.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {

// Boxes 0 to 2 stand for the bits of the same number, well clear of the mode in the top three bits
// of R32.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}};

// The German name becomes the option's first caption; InitLanguage() later appends one of the two
// ranges. The fine range is four times the standard one, matching the unit of 0.25 µs instead of 1
// µs.
struct ModeText {
    const char* german;
    const char* standardRange;
    const char* fineRange;
};
// The index is the option number and must match the order of the codes given to m_mode in
// InitControls().
constexpr ModeText kModes[] = {
    {"PWMH-Modus", " (250Hz - 20kHz)", " (1kHz - 80kHz)"},
    {"PWML-Modus", " (2Hz - 250Hz)", " (8Hz - 1kHz)"},
    {"Frq-Cnt-PWM-Modus", " (2Hz - 2kHz)", " (8Hz - 8kHz)"},
    {"Frq-Cnt-Impuls-Modus", " (2Hz - 2kHz)", " (8Hz - 8kHz)"},
    {"Cnt-Cnt-PWM-Modus", " (250Hz - 8kHz)", " (1kHz - 32kHz)"},
};

// R37 holds the pulse duration in steps of 8 of the caption's unit.
constexpr int kPulseStep = 8;

} // namespace

clsQT2752::clsQT2752(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(8160, 3675);

    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 3600, 1335);
    const char* boxes[] = {"Anwender Skalierung aktiv", "Hersteller Skalierung aktiv", "Watchdog aktiv"};
    for (int k = 0; k < 3; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 3360);

    QGroupBox* modes = addFrame(frame0, 2, QString(), 3840, 180, 4200, 1935);
    for (int k = 0; k < 5; ++k)
        addOption(modes, QStringLiteral("optFeature"), k, QString::fromUtf8(kModes[k].german), 120, 240 + 330 * k, 3960);

    QGroupBox* values = addFrame(frame0, 3, QStringLiteral("Registerwerte"), 120, 2220, 7920, 1335);
    const char* labels[] = {"Periodendauer PWM-Modus", "Duty Cycle", "Impulsdauer Schrittmotor-Mode"};
    for (int k = 0; k < 3; ++k) {
        // The register number forms the control names, so rows 0 to 2 become editReg35 to
        // editReg37, the names used by the other methods.
        const QString reg = QString::number(35 + k);
        const int top = 300 + 330 * k;
        addLabel(values, QStringLiteral("LabelReg") + reg, QString::fromUtf8(labels[k]), 120, top + 30, 5160);
        addField(values, QStringLiteral("editReg") + reg, 5400, top, 1800);
        addSpin(values, QStringLiteral("UpDownReg") + reg, 7200, top);
    }

    UserControl_Initialize();
}

void clsQT2752::InitControls()
{
    // Six registers, R32 to R37; R33 and R34 have no control in this view.
    setRegisterWindow(32, 6);
    bindSpin(QStringLiteral("UpDownReg35"), QStringLiteral("editReg35"), 1);
    bindSpin(QStringLiteral("UpDownReg36"), QStringLiteral("editReg36"), 1);
    // One click moves the field by 8, which is one step of the register.
    bindSpin(QStringLiteral("UpDownReg37"), QStringLiteral("editReg37"), kPulseStep);
    // The two scaling boxes only display their bits; the watchdog box, number 2, can still be
    // changed.
    for (int k = 0; k < 2; ++k) {
        if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), k))
            box->setEnabled(false);
    }
    // The mode lies in bits 13 to 15, and the codes are in option order: 0x6000 is option 2 and
    // 0xA000 option 3. The values 0x4000, 0x8000 and 0xC000 have no option.
    m_mode = new OptionGroup(this, QStringLiteral("optFeature"),
                             CodeField(0xE000, {0x0000, 0x2000, 0x6000, 0xA000, 0xE000}, 0, 0x1FFF));
}

void clsQT2752::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},     {"Frame_3", 3514},     {"LabelReg35", 3015},
                                    {"LabelReg36", 3016},  {"LabelReg37", 3017},  {"optFeature_0", 3010},
                                    {"optFeature_1", 3011}, {"optFeature_2", 3012}, {"optFeature_3", 3013},
                                    {"optFeature_4", 3014}, {"chkFeature_0", 2900}, {"chkFeature_1", 2901},
                                    {"chkFeature_2", 2902}});
    // The variant decides units and ranges, so the name is read now if it is not known yet.
    const QString name = deviceName().isEmpty() ? readDeviceName() : deviceName();
    const bool standard = isStandardVariant(name);
    const QString unit = standard ? QStringLiteral(" [µs]") : QStringLiteral(" [0.25µs]");
    // The suffixes must come after the captions of the language, since a caption set later would
    // replace them.
    appendCaption(QStringLiteral("LabelReg35"), unit);
    // On this scale an entry of 16384 is a duty cycle of about 50%.
    appendCaption(QStringLiteral("LabelReg36"), QStringLiteral(" (32767=100%)"));
    appendCaption(QStringLiteral("LabelReg37"), unit);
    for (int k = 0; k < 5; ++k)
        appendCaption(forms::controlName(QStringLiteral("optFeature"), k),
                      QLatin1String(standard ? kModes[k].standardRange : kModes[k].fineRange));
}

void clsQT2752::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_mode->show(cell(32));
    showNumber(QStringLiteral("editReg35"), cell(35));
    showNumber(QStringLiteral("editReg36"), cell(36));
    // A register value of 100 is shown as 800; the largest, 65535, gives 524280.
    showNumber(QStringLiteral("editReg37"), static_cast<int64_t>(cell(37)) * kPulseStep);
}

bool clsQT2752::ViewToData()
{
    // The mode is applied to the result of the boxes, so that both end up in the same R32.
    cell(32) = m_mode->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    if (!takeField(QStringLiteral("editReg35"), 35, captionOf(QStringLiteral("LabelReg35"))))
        return false;
    if (!takeField(QStringLiteral("editReg36"), 36, captionOf(QStringLiteral("LabelReg36"))))
        return false;
    // The limit is on the scale of the field, 65535 * 8 = 524280, and the last argument scales
    // back to the register, so 800 is stored as 100. This check is reached only when the two
    // fields before it were accepted.
    return takeField(QStringLiteral("editReg37"), 37, captionOf(QStringLiteral("LabelReg37")), 0,
                     int64_t(65535) * kPulseStep, kPulseStep);
}

} // namespace tvk::term
