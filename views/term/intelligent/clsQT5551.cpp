/*
 * Edits the settings of an SSI encoder terminal held in R32 to R34: feature bits as boxes, the
 * baud rate as one choice out of seven, the data length as a number with a spin button. DataToView
 * fills the form from the cells and ViewToData writes it back. Both use the option group that
 * InitControls creates, without testing the pointer, so InitControls has to run before either.
 */
#include "views/term/intelligent/clsQT5551.h"

#include <QGroupBox>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
// Code 0 and 8 to 255 have no option: "71 KHz" is shown.
constexpr int kBaudFallback = 5;
} // namespace

clsQT5551::clsQT5551(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6480, 3135);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 4200, 1995);
    const char* boxes[] = {"Gray-Dualzahlenwandlung", "Alternatives Ausgabeformat", "Synchrone Betriebsart",
                           "Single-Turn Auswertung des Gebers", "Frame Error abschalten"};
    for (int k = 0; k < 5; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 3960);

    QGroupBox* length = addFrame(frame0, 2, QString(), 120, 2280, 4200, 735);
    addLabel(length, QStringLiteral("LabelReg34"), QStringLiteral("Datenlänge (0-32 Bit)"), 120, 330, 2400);
    addField(length, QStringLiteral("editReg34"), 2640, 300, 1080);
    addSpin(length, QStringLiteral("UpDown1"), 3720, 300);

    QGroupBox* baud = addFrame(frame0, 3, QStringLiteral("Baudrate"), 4440, 180, 1920, 2835);
    const char* rates[] = {"1 MHz", "250 KHz", "125 KHz", "100 KHz", "83 KHz", "71 KHz", "62,5 KHz"};
    for (int k = 0; k < 7; ++k)
        addOption(baud, QStringLiteral("optBaud"), k, QLatin1String(rates[k]), 120, 300 + 330 * k, 1680);
    UserControl_Initialize();
}

void clsQT5551::InitControls()
{
    setRegisterWindow(32, 3);
    if (auto* field = forms::findControl<QLineEdit>(this, QStringLiteral("editReg34"))) {
        field->setText(QStringLiteral("0"));
        field->setAlignment(Qt::AlignRight);
    }
    bindSpin(QStringLiteral("UpDown1"), QStringLiteral("editReg34"), 1, 0, 32);
    // Codes 1 to 7 stand for options 0 to 6, one apart: a low byte of 3 selects option 2, "125
    // KHz". The fallback is an option number and not a code, so 5 means "71 KHz", whose code is 6.
    // The mask 0xFF00 covers the high byte of R33, which is no part of the rate.
    m_baud = new OptionGroup(this, QStringLiteral("optBaud"), CodeField(0x00FF, {1, 2, 3, 4, 5, 6, 7}, kBaudFallback, 0xFF00));
}

void clsQT5551::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},     {"Frame_3", 3444},      {"LabelReg34", 2962},
                                    {"optBaud_0", 2963},   {"optBaud_1", 2964},    {"optBaud_2", 2965},
                                    {"optBaud_3", 2966},   {"optBaud_4", 2967},    {"optBaud_5", 2968},
                                    {"optBaud_6", 2969},   {"chkFeature_0", 2960}, {"chkFeature_1", 2961},
                                    {"chkFeature_2", 2970}, {"chkFeature_3", 2971}, {"chkFeature_4", 2972}});
}

void clsQT5551::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_baud->show(cell(33));
    showNumber(QStringLiteral("editReg34"), cell(34));
}

// The features and the rate are already in their cells when the length is checked, so a refused
// length leaves the new R32 and R33 in place.
bool clsQT5551::ViewToData()
{
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    cell(33) = m_baud->apply(cell(33));
    // The spin button keeps to 0..32; a typed length is written as typed when it fits the register.
    return takeField(QStringLiteral("editReg34"), 34, captionOf(QStringLiteral("LabelReg34")));
}

} // namespace tvk::term
