/*
 * Shows and edits the six parameter registers of a serial coupler in one of two layouts: the data
 * format is picked either from a list or from a group of options. The constructor builds the
 * controls under names that the other methods look up again, so both sides must spell them alike.
 * DataToView spreads the cells over the controls and then greys out what the current mode does not
 * use. ViewToData reads the three number fields first and writes cells only if all were accepted.
 * Just one of m_formatList and m_formatGroup is set, and that one handles register 2.
 */
#include "views/term/coupler/SerialViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/forms/ControlNames.h"
#include "views/term/base/OptionGroup.h"
#include "views/term/coupler/CodeCombo.h"

namespace tvk::term::coupler {

namespace {

// The captions keep the order of kDataFormats, so a position in the list or in the option group is
// also an index into that table.
QStringList formatCaptions()
{
    QStringList captions;
    for (const DataFormat& f : kDataFormats)
        captions << QString::fromLatin1(f.caption);
    return captions;
}

// The code of a baud rate is its position in serialBaudRates(): the third entry has code 2.
// Reordering that list would change what register 3 means.
std::vector<int32_t> baudCodes()
{
    std::vector<int32_t> codes;
    for (int i = 0; i < serialBaudRates().size(); ++i)
        codes.push_back(i);
    return codes;
}

} // namespace

// The branches build the frames and the format control; mode, baud rate and the three number rows
// are then added by shared code, with rowTop as the next free row. With the list, the format takes
// 300 and the rows follow at 690, 1080 and 1470; with options they sit at 300, 690 and 1080.
SerialViewBase::SerialViewBase(bool formatOptions, QWidget* parent)
    : CouplerViewBase(6, parent), m_formatOptions(formatOptions),
      m_prefix(formatOptions ? QStringLiteral("HV7970") : QStringLiteral("HV7950"))
{
    const QString lblReg4 = QStringLiteral("lbl%1Reg4").arg(m_prefix);
    const QString lblReg5 = QStringLiteral("lbl%1Reg5").arg(m_prefix);
    const QString lblWatchdog = QStringLiteral("lbl%1").arg(m_prefix);
    const QString baudCombo = QStringLiteral("combo%1").arg(m_prefix);
    QGroupBox* frame = nullptr;
    QGroupBox *mode = nullptr, *baud = nullptr, *rows = nullptr;
    int rowTop = 300;
    if (!formatOptions) {
        frame = buildForm(7200, 3240);
        mode = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Modus"), 120, 120, 3420, 1140);
        baud = addFrame(frame, QStringLiteral("Frame"), 2, QStringLiteral("Baudrate"), 3660, 120, 3420, 1140);
        rows = addFrame(frame, QStringLiteral("Frame"), 3, QString(), 120, 1320, 6960, 1800);
        addLabel(rows, QStringLiteral("lblHV7950"), 2, QStringLiteral("Frame"), 120, rowTop + 30, 2700);
        addCombo(rows, QStringLiteral("comboHV7950"), 0, formatCaptions(), 2880, rowTop, 3900);
        rowTop += 390;
    } else {
        frame = buildForm(9000, 3900);
        mode = addFrame(frame, QStringLiteral("Frame"), 1, QStringLiteral("Modus"), 120, 120, 3960, 1020);
        baud = addFrame(frame, QStringLiteral("Frame"), 2, QStringLiteral("Baudrate"), 120, 1200, 3960, 1020);
        rows = addFrame(frame, QStringLiteral("frmHV7970"), -1, QStringLiteral("Frame"), 120, 2280, 3960, 1500);
        auto* formats = addFrame(frame, QStringLiteral("Frame"), 3, QString(), 4200, 120, 4680, 3660);
        const QStringList captions = formatCaptions();
        for (int i = 0; i < captions.size(); ++i)
            addOption(formats, QStringLiteral("optDataBit"), i, captions[i], 240, 240 + i * 330, 4200);
        m_formatGroup = new OptionGroup(formats, QStringLiteral("optDataBit"),
                                        CodeField(0xFFFF, dataFormatCodes(), kDefaultDataFormat, 0));
        // The rows start below the caption of their frame.
    }
    addOption(mode, QStringLiteral("optModus"), 0, QStringLiteral("RTU"), 240, 300, 2000);
    addOption(mode, QStringLiteral("optModus"), 1, QStringLiteral("ASCII"), 240, 630, 2000);
    m_mode = new OptionGroup(mode, QStringLiteral("optModus"), CodeField(0x1, {0, 1}, 0, 0xFFFE));
    m_mode->onChosen = [this](int) { optModus_Click(); };
    auto* fix = addCheck(baud, QStringLiteral("chkFix"), -1, QStringLiteral("Fixed"), 240, 270, 2000);
    fix->setEnabled(false);
    QComboBox* list = addCombo(baud, baudCombo, 1, serialBaudRates(), 240, 570, 2200);
    m_baud = new CodeCombo(list, 0x7FFF, baudCodes());
    // This combo is built only in the list layout, so with format options the lookup finds nothing
    // and m_formatList stays null.
    if (auto* format = forms::findControl<QComboBox>(this, QStringLiteral("comboHV7950"), 0))
        m_formatList = new CodeCombo(format, 0xFFFF, dataFormatCodes());

    const int labelWidth = formatOptions ? 2400 : 2700;
    const int fieldLeft = labelWidth + 180;
    addLabel(rows, lblReg4, -1, QStringLiteral("RTU End of Frame [ms]"), 120, rowTop + 30, labelWidth);
    addSpinField(rows, QStringLiteral("editTab100Reg4"), QStringLiteral("Tab100Reg4UpDown"), fieldLeft, rowTop, 1000);
    rowTop += 390;
    addLabel(rows, lblReg5, -1, QStringLiteral("ASCII End of Frame [s]"), 120, rowTop + 30, labelWidth);
    addSpinField(rows, QStringLiteral("editTab100Reg5"), QStringLiteral("Tab100Reg5UpDown"), fieldLeft, rowTop, 1000);
    rowTop += 390;
    addLabel(rows, lblWatchdog, 0, QStringLiteral("Watchdog"), 120, rowTop + 30, labelWidth);
    addSpinField(rows, QStringLiteral("editTab100Reg0"), QStringLiteral("Tab100Reg0UpDown"), fieldLeft, rowTop, 1000);
    // Comes last, when all controls exist. The derived constructor has not run yet, so virtual
    // calls made from here reach the steps of SerialViewBase, not an override in a derived view.
    UserControl_Initialize();
}

void SerialViewBase::InitControls()
{
    for (const char* f : {"editTab100Reg0", "editTab100Reg4", "editTab100Reg5"})
        showText(QString::fromLatin1(f), QStringLiteral("0"));
}

void SerialViewBase::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"Frame_2", 3444}});
}

bool SerialViewBase::ascii() const
{
    return m_mode->selected() == 1;
}

// Runs when the user picks a mode and at the end of DataToView. It changes only which controls are
// enabled, so a 7-data-bit option can stay selected while it is greyed out in RTU mode; ViewToData
// deals with that case.
void SerialViewBase::optModus_Click()
{
    const bool rtu = !ascii();
    for (const QString& name : {QStringLiteral("lbl%1Reg4").arg(m_prefix), QStringLiteral("editTab100Reg4"),
                                QStringLiteral("Tab100Reg4UpDown")}) {
        if (auto* w = forms::findControl<QWidget>(this, name))
            w->setEnabled(rtu);
    }
    for (const QString& name : {QStringLiteral("lbl%1Reg5").arg(m_prefix), QStringLiteral("editTab100Reg5"),
                                QStringLiteral("Tab100Reg5UpDown")}) {
        if (auto* w = forms::findControl<QWidget>(this, name))
            w->setEnabled(!rtu);
    }
    // The 7-data-bit formats exist in ASCII mode only.
    if (m_formatOptions) {
        for (int i = 0; i < static_cast<int>(kDataFormats.size()); ++i) {
            if (isSevenBitFormat(i)) {
                if (auto* o = forms::findControl<QRadioButton>(this, QStringLiteral("optDataBit"), i))
                    o->setEnabled(!rtu);
            }
        }
    }
}

void SerialViewBase::DataToView()
{
    showNumber(QStringLiteral("editTab100Reg0"), cell(0));
    m_mode->show(cell(1));
    if (m_formatList)
        m_formatList->show(cell(2));
    if (m_formatGroup)
        m_formatGroup->show(cell(2));
    // The list looks at bits 0 to 14 only: 0x8003 selects entry 3, while its bit 15 ticks the
    // disabled box below.
    m_baud->show(cell(3));
    setTicked(QStringLiteral("chkFix"), (cell(3) & kBaudFixedFlag) != 0);
    showNumber(QStringLiteral("editTab100Reg4"), cell(4));
    showNumber(QStringLiteral("editTab100Reg5"), cell(5));
    // Must follow m_mode->show, because ascii() reads the selected option.
    optModus_Click();
}

bool SerialViewBase::ViewToData()
{
    // Every field is read, so that all refused ones are named at once.
    const auto r0 = takeNumber(QStringLiteral("editTab100Reg0"), QStringLiteral("lbl%1_0").arg(m_prefix));
    const auto r4 = takeNumber(QStringLiteral("editTab100Reg4"), QStringLiteral("lbl%1Reg4").arg(m_prefix));
    const auto r5 = takeNumber(QStringLiteral("editTab100Reg5"), QStringLiteral("lbl%1Reg5").arg(m_prefix));
    // Leaves before the first cell is written, so a refused entry keeps all six registers as they
    // were.
    if (!r0 || !r4 || !r5)
        return false;
    cell(0) = static_cast<int32_t>(*r0);
    cell(1) = m_mode->apply(cell(1));
    if (m_formatList)
        cell(2) = m_formatList->apply(cell(2));
    if (m_formatGroup) {
        // A 7-data-bit format the user picked counts only in ASCII mode; in RTU mode it is written
        // as 8 data bits without parity. A format the user did not pick stays as the coupler has it.
        const int chosen = m_formatGroup->selected();
        // Reached, for example, when the user picks a 7-data-bit format in ASCII mode and then
        // switches to RTU.
        if (m_formatGroup->userChose() && isSevenBitFormat(chosen) && !ascii())
            cell(2) = kDataFormats[kDefaultDataFormat].code;
        else
            cell(2) = m_formatGroup->apply(cell(2));
    }
    // Bits 0..14 take the baud rate the user picked (else they stay); bit 15 is shown, not changed.
    cell(3) = m_baud->apply(cell(3));
    // Both end-of-frame times are written in either mode, also the one whose field is greyed out.
    cell(4) = static_cast<int32_t>(*r4);
    cell(5) = static_cast<int32_t>(*r5);
    return true;
}

} // namespace tvk::term::coupler
