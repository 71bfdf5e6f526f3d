/*
 * Shows four flags and two timeouts, and converts the timeouts between the milliseconds of the
 * fields and the 10 ms units of the registers. The flags in R32 also steer the form: the first two
 * boxes enable the controls of the receive and the transmit timeout. That state is set anew after
 * each load and after each click on a box. On the way back the flags are stored first, then the
 * two timeouts, and a refused timeout makes the whole step return false.
 */
#include "views/term/serialcomm/clsQT6571.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/forms/ControlNames.h"
#include "platform/forms/SpinButton.h"

namespace tvk::term {

namespace {
// Pairs of box number and R32 bit, used for both directions, so that reading and writing cannot
// drift apart.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
// A timeout register holds units of 10 ms.
constexpr int64_t kTimeoutUnit = 10;
// The largest register value in milliseconds: 65535 × 10 = 655350.
constexpr int64_t kTimeoutMax = 65535 * kTimeoutUnit;
} // namespace

clsQT6571::clsQT6571(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6960, 2580);
    frame0->setTitle(QStringLiteral("Betriebsart"));
    const char* boxes[] = {"RCV-Timeout enabled", "TRS-Timeout enabled", "Klemmenbus wird gepollt",
                           "Daten komplett konsistent übertragen"};
    for (int k = 0; k < 4; ++k) {
        QCheckBox* box = addCheck(frame0, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120,
                                  300 + 330 * k, 4200);
        // The clicked signal comes from the user's action only, not from setChecked, so DataToView
        // has to call enableTimeoutGroups itself.
        connect(box, &QCheckBox::clicked, this, [this] { enableTimeoutGroups(); });
    }
    addLabel(frame0, QStringLiteral("lblRCVTimeout"), QStringLiteral("RCV Timeout [ms]"), 120, 1680, 2400);
    addField(frame0, QStringLiteral("editReg34"), 2640, 1650, 1500);
    addSpin(frame0, QStringLiteral("UpDown1"), 4140, 1650);
    addLabel(frame0, QStringLiteral("lblTRSTimeout"), QStringLiteral("TRS Timeout [ms]"), 120, 2040, 2400);
    addField(frame0, QStringLiteral("editReg35"), 2640, 2010, 1500);
    addSpin(frame0, QStringLiteral("UpDown2"), 4140, 2010);
    UserControl_Initialize();
}

void clsQT6571::InitControls()
{
    // The window spans R32 to R35. R33 lies inside it but is neither shown nor changed by this
    // view.
    setRegisterWindow(32, 4);
    // The timeouts belong to one channel; the view writes its own only.
    if (auto* all = findChild<QCheckBox*>(QStringLiteral("chkAllChannels"))) {
        all->setChecked(false);
        all->hide();
    }
    // The step of 10 ms is one register unit, so each click on the spin button gives a time the
    // register can hold.
    bindSpin(QStringLiteral("UpDown1"), QStringLiteral("editReg34"), 10, 0, static_cast<int>(kTimeoutMax));
    bindSpin(QStringLiteral("UpDown2"), QStringLiteral("editReg35"), 10, 0, static_cast<int>(kTimeoutMax));
}

void clsQT6571::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"lblRCVTimeout", 3035},
                                    {"lblTRSTimeout", 3036},
                                    {"chkFeature_0", 3030},
                                    {"chkFeature_1", 3031},
                                    {"chkFeature_2", 3032},
                                    {"chkFeature_3", 3033}});
}

void clsQT6571::enableTimeoutGroups()
{
    // Ties each flag box to the label, field and spin button that follow it. The names must match
    // those given in the constructor, as a control that is not found is skipped silently.
    const struct {
        int box;
        const char* names[3];
    } groups[] = {{0, {"lblRCVTimeout", "editReg34", "UpDown1"}}, {1, {"lblTRSTimeout", "editReg35", "UpDown2"}}};
    for (const auto& g : groups) {
        const bool on = isTicked(QStringLiteral("chkFeature"), g.box);
        for (const char* n : g.names) {
            if (auto* w = forms::findControl<QWidget>(this, QLatin1String(n)))
                w->setEnabled(on);
        }
    }
}

void clsQT6571::DataToView()
{
    // The boxes come first, because enableTimeoutGroups reads their ticks.
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    enableTimeoutGroups();
    // The mask takes the register as an unsigned word, so values from 32768 up do not turn
    // negative: 250 is shown as 2500 ms, 65535 as 655350 ms.
    showNumber(QStringLiteral("editReg34"), static_cast<int64_t>(cell(34) & 0xFFFF) * kTimeoutUnit);
    showNumber(QStringLiteral("editReg35"), static_cast<int64_t>(cell(35) & 0xFFFF) * kTimeoutUnit);
}

bool clsQT6571::takeTimeout(const QString& field, int reg, const QString& label)
{
    // Beyond 0..655350 ms the register cannot hold the time: refused, the register keeps its value.
    return takeField(field, reg, label, 0, kTimeoutMax, kTimeoutUnit);
}

bool clsQT6571::ViewToData()
{
    // The old word goes in as well, because R32 has more bits than the four boxes cover.
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // Both timeouts are taken whatever their boxes say. The receive timeout goes first, and when
    // it is refused the transmit field is not looked at.
    return takeTimeout(QStringLiteral("editReg34"), 34, captionOf(QStringLiteral("lblRCVTimeout")))
        && takeTimeout(QStringLiteral("editReg35"), 35, captionOf(QStringLiteral("lblTRSTimeout")));
}

} // namespace tvk::term
