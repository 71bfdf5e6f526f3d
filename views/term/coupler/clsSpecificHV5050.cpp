#include "views/term/coupler/clsSpecificHV5050.h"

#include <QGroupBox>

#include "views/term/base/OptionGroup.h"

namespace tvk::term::coupler {

namespace {

// Frame k holds the options 3k..3k+2 and shows register kRegs[k].
constexpr int kRegs[3] = {0, 4, 1};

} // namespace

clsSpecificHV5050::clsSpecificHV5050(QWidget* parent) : CouplerViewBase(6, parent)
{
    QGroupBox* frame = buildForm(6600, 4140);
    const char* const captions[3] = {"Poll-Mode (produced)", "Change of State / Cyclic (produced)",
                                     "Poll-Mode (consumed)"};
    const char* const options[3] = {"Digital I/O", "Analog I/O", "Digital + Analog I/O"};
    for (int k = 0; k < 3; ++k) {
        QGroupBox* group = addFrame(frame, QStringLiteral("Frame1"), k, QString::fromLatin1(captions[k]), 120,
                                    120 + k * 1200, 6360, 1110);
        for (int j = 0; j < 3; ++j)
            addOption(group, QStringLiteral("Option1"), 3 * k + j, QString::fromLatin1(options[j]), 240, 270 + j * 270,
                      5800);
        // The options of frame k are Option1(3k) to (3k + 2): the entries before them stand for no
        // code (-1 never matches a register). R0 and R1 show a code without option as "Digital +
        // Analog I/O", R4 as "Digital I/O".
        const auto& codes = k == 2 ? kConsumedCodes : kProducedCodes;
        std::vector<int32_t> list(static_cast<size_t>(3 * k), -1);
        list.insert(list.end(), codes.begin(), codes.end());
        const int fallback = 3 * k + (k == 1 ? 0 : 2);
        m_groups[static_cast<size_t>(k)] =
            new OptionGroup(group, QStringLiteral("Option1"), CodeField(0xFFFF, list, fallback, 0));
    }
    addLabel(frame, QStringLiteral("lblHV5050"), 0, QStringLiteral("Production inhibit time"), 240, 3780, 3900);
    addSpinField(frame, QStringLiteral("editTab100Reg5"), QStringLiteral("Tab100Reg5UpDown"), 4440, 3750, 1200);
    UserControl_Initialize();
}

void clsSpecificHV5050::InitControls()
{
    showText(QStringLiteral("editTab100Reg5"), QStringLiteral("0"));
}

void clsSpecificHV5050::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame1_0", 2540}, {"Frame1_1", 2541}, {"Frame1_2", 2542}, {"lblHV5050_0", 2543}});
}

void clsSpecificHV5050::DataToView()
{
    for (size_t k = 0; k < 3; ++k)
        m_groups[k]->show(cell(kRegs[k]));
    showNumber(QStringLiteral("editTab100Reg5"), cell(5));
}

bool clsSpecificHV5050::ViewToData()
{
    const auto r5 = takeNumber(QStringLiteral("editTab100Reg5"), QStringLiteral("lblHV5050_0"));
    if (!r5)
        return false;
    for (size_t k = 0; k < 3; ++k)
        cell(kRegs[k]) = m_groups[k]->apply(cell(kRegs[k]));
    cell(5) = static_cast<int32_t>(*r5);
    return true;
}

} // namespace tvk::term::coupler
