/*
 * Shows and edits the scaling, watchdog, sign and activation value settings of the analog output
 * terminals, held in the cells R32 to R35. DataToView spreads the cells over boxes and fields, and
 * ViewToData collects them again. The boxes of R32 decide what can be edited: a changed box runs
 * EnableUserFields, which reads the ticks from the form and not from the cell. The constructor
 * creates the controls under fixed names and the other methods look them up by those names, so a
 * control must be renamed in all places together.
 */
#include "views/term/intelligent/clsQT4552.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"

namespace tvk::term {

namespace {
// Each pair is a box number and its bit in R32. The numbers part after box 3: box 4 stands for bit
// 5 and box 5 for bit 8, so 0x0121 ticks boxes 0, 4 and 5.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 8}};
} // namespace

clsQT4552::clsQT4552(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(7560, 3195);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 4200, 2895);
    const char* boxes[] = {"Anwender Skalierung aktiv",      "Hersteller Skalierung aktiv", "Watchdog Timer aktiv",
                           "Betrags-Vorzeichen Darstellung", "Betragsbildung",              "Anwender Einschaltwert"};
    for (int k = 0; k < 6; ++k) {
        QCheckBox* box =
            addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 3960);
        // Qt emits toggled for changes made by code as well as by the user, so filling the boxes
        // from R32 can also run this handler.
        connect(box, &QCheckBox::toggled, this, [this, k] { chkFeature_Click(k); });
    }
    addLabel(features, QStringLiteral("lblReg35"), QStringLiteral("Wert:"), 120, 2400, 1200);
    addField(features, QStringLiteral("txtReg35"), 1440, 2370, 1500);

    QGroupBox* scaling = addFrame(frame0, 2, QStringLiteral("Anwender Skalierung"), 4440, 180, 3000, 1215);
    addLabel(scaling, QStringLiteral("lblReg33"), QStringLiteral("Offset:"), 120, 330, 1000);
    addField(scaling, QStringLiteral("txtReg33"), 1200, 300, 1560);
    addLabel(scaling, QStringLiteral("lblReg34"), QStringLiteral("Gain:"), 120, 735, 1000);
    addField(scaling, QStringLiteral("txtReg34"), 1200, 705, 1560);
    UserControl_Initialize();
}

int clsQT4552::boxHiddenFor(const QString& deviceName)
{
    // A name such as "QT4582-0010" is cut to "QT4582", so a suffix plays no part; a name shorter
    // than six characters matches nothing and gives -1.
    const QString type = deviceName.left(6);
    if (type == QLatin1String("QT4582") || type == QLatin1String("QT4502") || type == QLatin1String("QT4592"))
        return 4;
    if (type == QLatin1String("QT4882") || type == QLatin1String("QT4892"))
        return 3;
    return -1;
}

void clsQT4552::InitControls()
{
    setRegisterWindow(32, 4);
}

void clsQT4552::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},
                                    {"chkFeature_0", 2900},
                                    {"chkFeature_1", 2901},
                                    {"chkFeature_2", 2902},
                                    {"chkFeature_3", 2903},
                                    {"chkFeature_4", 2909},
                                    {"chkFeature_5", 2950}});
    if (lang::isEnglish(languageId)) {
        setCaptionOf(QStringLiteral("Frame_2"), QStringLiteral("User scaling"));
        setCaptionOf(QStringLiteral("lblReg35"), QStringLiteral("Value:"));
    }
    // The labels say only "Offset:" and "Gain:", so ViewToData hands these fuller names to
    // takeField.
    m_offsetName = pick(QStringLiteral("Analogausgang Offset:"), QStringLiteral("Analog Output Offset:"));
    m_gainName = pick(QStringLiteral("Analogausgang Gain:"), QStringLiteral("Analog Output Gain:"));
}

void clsQT4552::EnableUserFields()
{
    const bool value = isTicked(QStringLiteral("chkFeature"), 5);
    for (const char* name : {"txtReg35", "lblReg35"}) {
        if (auto* w = forms::findControl<QWidget>(this, QLatin1String(name)))
            w->setEnabled(value);
    }
    const bool scaling = isTicked(QStringLiteral("chkFeature"), 0);
    for (const char* name : {"Frame_2", "lblReg33", "txtReg33", "lblReg34", "txtReg34"}) {
        if (auto* w = forms::findControl<QWidget>(this, QLatin1String(name)))
            w->setEnabled(scaling);
    }
}

void clsQT4552::chkFeature_Click(int /*index*/)
{
    EnableUserFields();
}

void clsQT4552::DataToView()
{
    const int hidden = boxHiddenFor(deviceName());
    if (hidden >= 0) {
        if (auto* box = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), hidden))
            box->hide();
    }
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // Called although toggled is connected: no signal comes when R32 leaves every box as it was,
    // and the fields would then keep their old state.
    EnableUserFields();
    showNumber(QStringLiteral("txtReg33"), cell(33));
    showNumber(QStringLiteral("txtReg34"), cell(34));
    showNumber(QStringLiteral("txtReg35"), cell(35));
}

// R32 is stored before the fields are checked, so a refused field returns false with the new
// feature bits already in cell(32). The first refusal ends the checks.
bool clsQT4552::ViewToData()
{
    // A hidden box still holds the bit as read, so the bit goes back unchanged.
    cell(32) = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // The three fields are checked whether enabled or not, in this order.
    if (!takeField(QStringLiteral("txtReg35"), 35, captionOf(QStringLiteral("lblReg35"))))
        return false;
    if (!takeField(QStringLiteral("txtReg33"), 33, m_offsetName))
        return false;
    return takeField(QStringLiteral("txtReg34"), 34, m_gainName);
}

} // namespace tvk::term
