/*
 * Edits bit rate, node class, two guarding values and four timer cycle times, which lie scattered
 * over 17 registers. kFieldRegs ties the six number fields to their registers, and its order also
 * fixes which label belongs to which field. The node class controls the guarding fields: class 0
 * greys them out and makes their values 0, both when the user picks it and when the view is
 * applied. ViewToData checks all fields before it changes a cell.
 */
#include "views/term/coupler/clsSpecificHV5550.h"

#include <QComboBox>
#include <QGroupBox>

#include "views/term/coupler/CodeCombo.h"

namespace tvk::term::coupler {

namespace {

// The fields and the registers they show.
constexpr int kFieldRegs[6] = {2, 3, 13, 14, 15, 16};

} // namespace

clsSpecificHV5550::clsSpecificHV5550(QWidget* parent) : CouplerViewBase(17, parent)
{
    QGroupBox* frame = buildForm(9000, 1980);
    QGroupBox* left = addFrame(frame, QStringLiteral("Frame"), 1, QString(), 120, 120, 4320, 1740);
    QGroupBox* right = addFrame(frame, QStringLiteral("Frame1"), -1, QString(), 4560, 120, 4320, 1740);
    const char* const german[4] = {"CAN Baudrate", "Knotenklasse", "Guardtime", "Life-Time-Factor"};
    for (int i = 0; i < 4; ++i)
        addLabel(left, QStringLiteral("lblHV5x50"), i, QString::fromLatin1(german[i]), 120, 270 + i * 360, 2400);
    auto* rate = addCombo(left, QStringLiteral("comboHV5x50"), 0, canBitRates(), 2640, 240, 1455);
    auto* nodeClass = addCombo(left, QStringLiteral("comboHV5x50"), 1, {QStringLiteral("0"), QStringLiteral("2")}, 2640,
                               600, 1455);
    addSpinField(left, table100Field(2), QStringLiteral("Taj588Ezz9VdQhtt"), 2640, 960, 1200);
    addSpinField(left, table100Field(3), QStringLiteral("Tab100Reg3UpDown"), 2640, 1320, 1200, 1, 0, 255);
    // Timer t uses register 13 + t and label 4 + t, so timer 4 has register 16 and label 7.
    // ViewToData relies on this numbering.
    for (int t = 0; t < 4; ++t) {
        addLabel(right, QStringLiteral("lblHV5x50"), 4 + t, QStringLiteral("Timer %1 Modus Cycle [ms]").arg(t + 1), 120,
                 270 + t * 360, 2640);
        addSpinField(right, table100Field(13 + t), QStringLiteral("Tab100Reg%1UpDown").arg(13 + t), 2820, 240 + t * 360, 1200);
    }
    m_bitRate = new CodeCombo(rate, 0x7, {0, 1, 2, 3, 4, 5, 6, 7});
    // Node classes 1 and 3 are shown as "2".
    m_nodeClass = new CodeCombo(nodeClass, 0x3, {0, 2});
    m_nodeClass->onChosen = [this](int) { comboHV5x50_Click(1); };
    UserControl_Initialize();
}

void clsSpecificHV5550::InitControls()
{
    for (int reg : kFieldRegs)
        showText(table100Field(reg), QStringLiteral("0"));
}

void clsSpecificHV5550::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId,
                       {{"lblHV5x50_0", 2585}, {"lblHV5x50_1", 2586}, {"lblHV5x50_2", 2587}, {"lblHV5x50_3", 2588}});
}

void clsSpecificHV5550::enableGuarding(bool enabled)
{
    setEnabledAll({"lblHV5x50_2", "editTab100Reg2", "Taj588Ezz9VdQhtt", "lblHV5x50_3", "editTab100Reg3",
                   "Tab100Reg3UpDown"},
                  enabled);
}

// Called when the user picks a node class. Class 0 overwrites both guarding fields with 0, so
// going back to class 2 does not bring the earlier values back.
void clsSpecificHV5550::comboHV5x50_Click(int index)
{
    if (index != 1)
        return;
    // selected() is compared as a list position: 0 is the entry "0", 1 the entry "2".
    const bool guarded = m_nodeClass->selected() != 0;
    if (!guarded) {
        showText(table100Field(2), QStringLiteral("0"));
        showText(table100Field(3), QStringLiteral("0"));
    }
    enableGuarding(guarded);
}

void clsSpecificHV5550::DataToView()
{
    m_bitRate->show(cell(0));
    m_nodeClass->show(cell(1));
    // Sets the enabled state directly instead of going through comboHV5x50_Click, which would put
    // 0 in the fields. The loop below shows the register values as read, even for class 0. Classes
    // 1 and 3 count as guarded, in line with their display as "2".
    enableGuarding((cell(1) & 3) != 0);
    for (int reg : kFieldRegs)
        showNumber(table100Field(reg), cell(reg));
}

bool clsSpecificHV5550::ViewToData()
{
    // Node class 0 has no guarding: guard time and life-time factor go to the coupler as 0, whether
    // the class was chosen or read.
    if (m_nodeClass->selected() == 0) {
        // The zeros go into the fields, not just the cells, so the loop below reads them like any
        // entry and the view shows what is written.
        showText(table100Field(2), QStringLiteral("0"));
        showText(table100Field(3), QStringLiteral("0"));
    }
    int64_t values[6] = {};
    for (int i = 0; i < 6; ++i) {
        const int reg = kFieldRegs[i];
        // Labels 0 and 1 belong to the two lists, so the fields start at label 2: i = 2 is
        // register 13 with label 4, the first timer.
        const QString label = QStringLiteral("lblHV5x50_%1").arg(i + 2);
        if (const auto v = takeNumber(table100Field(reg), label))
            values[i] = *v;
    }
    // Every field is read first, so that all refused ones are named at once.
    if (anyRefused())
        return false;
    cell(0) = m_bitRate->apply(cell(0));
    cell(1) = m_nodeClass->apply(cell(1));
    for (int i = 0; i < 6; ++i)
        cell(kFieldRegs[i]) = static_cast<int32_t>(values[i]);
    return true;
}

} // namespace tvk::term::coupler
