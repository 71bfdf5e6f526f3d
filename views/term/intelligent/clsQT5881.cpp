/*
 * Edits the feature bits in R32 and the frequency window in R33. The window's label, field and
 * spin button follow box 1: a changed box or a fresh load from the cells runs chkFeature_Click,
 * which reads the tick and sets all three. Their enabled state affects editing alone, as
 * ViewToData takes the field in either case.
 */
#include "views/term/intelligent/clsQT5881.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"
#include "platform/forms/SpinButton.h"

namespace tvk::term {

namespace {
// Boxes 1 and 2 stand for bits 8 and 15, so 0x0100 ticks the frequency measurement alone.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 8}, {2, 15}};
} // namespace

clsQT5881::clsQT5881(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(5040, 2415);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 4800, 1275);
    const char* boxes[] = {"Signale A,B,C im Statusbyte ausgeben", "Frequenz-Messung aktiviert", "Counter Mode aktiv"};
    for (int k = 0; k < 3; ++k) {
        QCheckBox* box =
            addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 4560);
        // All three boxes share the handler; it looks only at box 1, so it need not know which one
        // changed.
        connect(box, &QCheckBox::toggled, this, [this] { chkFeature_Click(); });
    }
    QGroupBox* window = addFrame(frame0, 2, QString(), 120, 1560, 4800, 735);
    addLabel(window, QStringLiteral("LabelReg33"), QStringLiteral("Frequenzfenster [ms]"), 120, 330, 2700);
    addField(window, QStringLiteral("editReg33"), 2880, 300, 1500);
    addSpin(window, QStringLiteral("UpDown1"), 4380, 300);
    UserControl_Initialize();
}

void clsQT5881::InitControls()
{
    setRegisterWindow(32, 2);
    bindSpin(QStringLiteral("UpDown1"), QStringLiteral("editReg33"));
}

void clsQT5881::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},
                                    {"LabelReg33", 3455},
                                    {"chkFeature_0", 3040},
                                    {"chkFeature_1", 3454},
                                    {"chkFeature_2", 3044}});
}

void clsQT5881::chkFeature_Click()
{
    const bool on = isTicked(QStringLiteral("chkFeature"), 1);
    for (const char* name : {"LabelReg33", "editReg33", "UpDown1"}) {
        if (auto* w = forms::findControl<QWidget>(this, QLatin1String(name)))
            w->setEnabled(on);
    }
}

void clsQT5881::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // No toggled signal comes when R32 changes no box, as with 0 on a newly built form, so the
    // state is set here explicitly.
    chkFeature_Click();
    showNumber(QStringLiteral("editReg33"), cell(33));
}

bool clsQT5881::ViewToData()
{
    // Stored before the window is checked, so the new bits stay in the cell when takeField refuses
    // the window.
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // A disabled window still carries its value to the device.
    return takeField(QStringLiteral("editReg33"), 33, captionOf(QStringLiteral("LabelReg33")));
}

} // namespace tvk::term
