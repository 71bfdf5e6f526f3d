/*
 * Edits three registers: mode switches scattered over register 0, a diagnostic flag in bit 0 of
 * register 1 and a watchdog time in register 2. Bits that no box shows are carried over from the
 * cell when the view is applied. The watchdog controls start hidden and appear once DataToView
 * sees a matching device name, but their register is read and written for each device.
 */
#include "views/term/coupler/clsSpecificHV4550.h"

#include <QGroupBox>

namespace tvk::term::coupler {

namespace {

// The operation-mode boxes and the bits of R0 they show.
constexpr int kModeBits[4] = {0, 1, 2, 15};

QString modeBox(int i)
{
    return QStringLiteral("chkHV4x50Spez_%1").arg(i);
}

} // namespace

clsSpecificHV4550::clsSpecificHV4550(QWidget* parent) : CouplerViewBase(3, parent)
{
    QGroupBox* frame = buildForm(6000, 3180);
    QGroupBox* mode = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Betriebsart"), 120, 180, 5760, 1500);
    // The captions hold umlauts as UTF-8, hence fromUtf8 below; fromLatin1 would garble them.
    const char* const german[4] = {"Synchronmodus", "Unterstützung der Wortgrößen 6/7", "Unterstützung der Bytegrößen",
                                   "Freilaufbetrieb mit minimaler Zykluszeit"};
    for (int i = 0; i < 4; ++i)
        addCheck(mode, QStringLiteral("chkHV4x50Spez"), i, QString::fromUtf8(german[i]), 240, 300 + i * 285, 5400);
    QGroupBox* diag = addFrame(frame, QStringLiteral("Frame"), 2, QStringLiteral("Gerätediagnose"), 120, 1770, 5760, 660);
    addCheck(diag, QStringLiteral("chkHV4x50DeviceDiag"), -1, QStringLiteral("Modulfehlermeldung zur Masteranschaltung"),
             240, 300, 5400);
    addLabel(frame, QStringLiteral("lblTab100Reg2"), -1, QStringLiteral("Interne Watchdogzeit [ms]"), 240, 2610, 3600);
    addSpinField(frame, QStringLiteral("editTab100Reg2"), QStringLiteral("Tab100Reg2UpDown"), 3960, 2580, 1200);
    UserControl_Initialize();
}

void clsSpecificHV4550::InitControls()
{
    showText(QStringLiteral("editTab100Reg2"), QStringLiteral("0"));
    setVisibleAll({"editTab100Reg2", "Tab100Reg2UpDown", "lblTab100Reg2"}, false);
}

void clsSpecificHV4550::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 2575},
                                    {"Frame_2", 2531},
                                    {"chkHV4x50Spez_0", 2570},
                                    {"chkHV4x50Spez_1", 2571},
                                    {"chkHV4x50Spez_2", 2572},
                                    {"chkHV4x50Spez_3", 2573},
                                    {"chkHV4x50DeviceDiag", 2574},
                                    {"lblTab100Reg2", 3483}});
}

void clsSpecificHV4550::DataToView()
{
    // Only the first six characters count, so a device name with a suffix matches too.
    // InitControls has hidden these controls before.
    if (deviceName().left(6) == QLatin1String("HV4580"))
        setVisibleAll({"editTab100Reg2", "Tab100Reg2UpDown", "lblTab100Reg2"}, true);
    // Box i shows bit kModeBits[i], not bit i: 0x8002 ticks boxes 1 and 3.
    for (int i = 0; i < 4; ++i)
        setTicked(modeBox(i), (cell(0) >> kModeBits[i]) & 1);
    setTicked(QStringLiteral("chkHV4x50DeviceDiag"), cell(1) & 1);
    // Filled even while hidden, because ViewToData reads this field for each device and writes it
    // back to register 2.
    showNumber(QStringLiteral("editTab100Reg2"), cell(2));
}

bool clsSpecificHV4550::ViewToData()
{
    const auto r2 = takeNumber(QStringLiteral("editTab100Reg2"), QStringLiteral("lblTab100Reg2"));
    if (!r2)
        return false;   // the view's only number field
    // The mask drops the four shown bits 0, 1, 2 and 15 and keeps bits 3 to 14. With 0x8013 in the
    // cell, 0x0010 is left; ticking boxes 0 and 3 then gives 0x8011.
    int32_t w = cell(0) & 0x7FF8;
    for (int i = 0; i < 4; ++i) {
        if (isTicked(modeBox(i)))
            w |= 1 << kModeBits[i];
    }
    cell(0) = w;
    // Only bit 0 follows the box; the other bits of the 16-bit register stay.
    cell(1) = isTicked(QStringLiteral("chkHV4x50DeviceDiag")) ? (cell(1) | 1) : (cell(1) & 0xFFFE);
    cell(2) = static_cast<int32_t>(*r2);
    return true;
}

} // namespace tvk::term::coupler
