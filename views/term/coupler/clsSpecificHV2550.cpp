/*
 * Edits four interrupt registers, each an on/off flag in bit 15 with a byte and bit position, and
 * a watchdog time in register 9. Each check box governs the field beside it: a clear box greys the
 * field out and makes ViewToData write 0 for that register. DataToView sets box and field from the
 * cell and then runs the click handler to match the enabled state. ViewToData collects everything
 * in local variables and touches the cells only when no entry was refused.
 */
#include "views/term/coupler/clsSpecificHV2550.h"

#include <QCheckBox>
#include <QGroupBox>

#include "platform/forms/DecimalSeparator.h"
#include "platform/forms/ControlNames.h"

namespace tvk::term::coupler {

namespace {

QString box(int i)
{
    return QStringLiteral("chkEnableInterupts_%1").arg(i);
}
QString field(int i)
{
    return QStringLiteral("editTab100Reg_%1").arg(i);
}
// Reg0 is part of the name in all four rows; only the suffix tells the rows apart.
QString spin(int i)
{
    return QStringLiteral("Tab100Reg0UpDown_%1").arg(i);
}

} // namespace

clsSpecificHV2550::clsSpecificHV2550(QWidget* parent) : CouplerViewBase(10, parent)
{
    QGroupBox* frame = buildForm(6600, 2460);
    QGroupBox* f1 = addFrame(frame, QStringLiteral("Frame1"), -1, QStringLiteral("Betriebsart"), 120, 120, 6360, 2220);
    for (int i = 0; i < 4; ++i) {
        const int top = 300 + i * 360;
        auto* b = addCheck(f1, QStringLiteral("chkEnableInterupts"), i,
                           // The German field writes byte and bit with a comma, as its caption does.
                           QStringLiteral("Aktivieren IIO-Interrupt %1 [Byte,Bit]").arg(i + 1), 120, top + 15, 4300);
        addSpinField(f1, field(i), spin(i), 4560, top, 1200, 1, 0, 509, QStringLiteral("0.0"));
        // The index is captured by value, so each box keeps its own row after the loop has ended.
        connect(b, &QCheckBox::clicked, this, [this, i] { chkEnableInterupts_Click(i); });
    }
    // The watchdog continues the grid of the interrupt rows: 300 + 4 * 360 = 1740 for its field,
    // with the box 15 lower.
    auto* wd = addCheck(f1, QStringLiteral("checkTab100Reg9"), -1, QStringLiteral("Watchdog [ms]"), 120, 1755, 4300);
    addSpinField(f1, QStringLiteral("editTab100Reg9"), QStringLiteral("Tab100Reg9UpDown"), 4560, 1740, 1200);
    connect(wd, &QCheckBox::clicked, this, [this] { checkTab100Reg9_Click(); });
    UserControl_Initialize();
}

void clsSpecificHV2550::InitControls()
{
    showText(QStringLiteral("editTab100Reg9"), QStringLiteral("0"));
    for (int i = 0; i < 4; ++i)
        showText(field(i), QStringLiteral("0.0"));
}

void clsSpecificHV2550::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame1", 2575},
                                    {"chkEnableInterupts_0", 2560},
                                    {"chkEnableInterupts_1", 2561},
                                    {"chkEnableInterupts_2", 2562},
                                    {"chkEnableInterupts_3", 2563}});
}

void clsSpecificHV2550::checkTab100Reg9_Click()
{
    const bool on = isTicked(QStringLiteral("checkTab100Reg9"));
    setEnabledAll({"editTab100Reg9", "Tab100Reg9UpDown"}, on);
}

void clsSpecificHV2550::chkEnableInterupts_Click(int index)
{
    const bool on = isTicked(box(index));
    if (auto* f = forms::findControl<QWidget>(this, field(index)))
        f->setEnabled(on);
    if (auto* s = forms::findControl<QWidget>(this, spin(index)))
        s->setEnabled(on);
}

void clsSpecificHV2550::DataToView()
{
    // A time of 0 means off, so the box has no register bit of its own. Ticking it and leaving 0
    // in the field stores 0, and the box is clear at the next display.
    setTicked(QStringLiteral("checkTab100Reg9"), cell(9) >= 1);
    showNumber(QStringLiteral("editTab100Reg9"), cell(9));
    checkTab100Reg9_Click();
    for (int i = 0; i < 4; ++i) {
        setTicked(box(i), (cell(i) & 0x8000) != 0);
        showText(field(i), byteBitText(cell(i), forms::interfaceLocale(languageId())));
        // Qt emits clicked for user clicks but not for setChecked, so the handler is called here
        // to bring the field in line with the box.
        chkEnableInterupts_Click(i);
    }
}

bool clsSpecificHV2550::ViewToData()
{
    // Every field is read, so that all refused ones are named at once.
    int32_t r9 = 0;
    // With the box clear the field is not read, so its text cannot be refused and r9 stays 0.
    if (isTicked(QStringLiteral("checkTab100Reg9"))) {
        if (const auto v = takeNumber(QStringLiteral("editTab100Reg9"), QStringLiteral("checkTab100Reg9")))
            r9 = static_cast<int32_t>(*v);
    }
    // Each interrupt register is built anew from its box and its field: a clear box writes 0, a
    // ticked one bit 15 with the byte and the bit. Bits 12 to 14, which no control shows, go back
    // as 0, as do the byte and bit of an interrupt that is off.
    int32_t regs[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!isTicked(box(i)))
            continue;
        const auto reg = byteBitRegister(fieldText(field(i)), QLocale(), languageId());
        if (!reg) {
            // The check box serves as the label of its field, so its caption names the refused
            // entry. The loop then goes on to the next row.
            refuseEntry(field(i), captionOf(box(i)),
                        pick(QStringLiteral("ist keine Angabe Byte,Bit (Byte 0 bis 511, Bit 0 bis 7)"),
                             QStringLiteral("is no byte.bit (byte 0 to 511, bit 0 to 7)")));
            continue;
        }
        regs[i] = *reg;
    }
    if (anyRefused())
        return false;
    cell(9) = r9;
    for (int i = 0; i < 4; ++i)
        cell(i) = regs[i];
    return true;
}

} // namespace tvk::term::coupler
