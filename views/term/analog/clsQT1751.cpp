/*
 * Shows and edits the counter settings held in R32, the one register of its window. Two check
 * boxes and a group of four options share that register, so both parts are read from the same cell
 * and written back in one go.
 */
#include "views/term/analog/clsQT1751.h"

#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// Box number, then bit in R32: box 0 is bit 1, box 1 is bit 11.
constexpr BoxBit kFeatureBoxes[] = {{0, 1}, {1, 11}};
} // namespace

clsQT1751::clsQT1751(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(5400, 2970);
    QGroupBox* modes = addFrame(frame0, 2, QStringLiteral("Counter Mode"), 120, 180, 5160, 1620);
    const char* options[] = {"32/24-Bit-Vor/Rückwärts-Zähler", "2 * 16-Bit-Vorwärts-Zähler",
                             "Gated Counter (Zähler sperrt bei Low)", "Gated Counter (Zähler sperrt bei Hi)"};
    for (int k = 0; k < 4; ++k)
        addOption(modes, QStringLiteral("optFeature"), k, QString::fromUtf8(options[k]), 120, 360 + 300 * k, 4920);
    QGroupBox* operating = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 1920, 5160, 930);
    addCheck(operating, QStringLiteral("chkFeature"), 0, QStringLiteral("Alternatives Ausgabeformat"), 120, 360, 4920);
    addCheck(operating, QStringLiteral("chkFeature"), 1, QStringLiteral("Rückwärts-Zähler"), 120, 630, 4920);
    UserControl_Initialize();
}

void clsQT1751::InitControls()
{
    setRegisterWindow(32, 1);
    m_mode = new OptionGroup(this, QStringLiteral("optFeature"), rules::counterModes());
}

void clsQT1751::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},
                                    {"optFeature_0", 3001},
                                    {"optFeature_1", 3002},
                                    {"optFeature_2", 3003},
                                    {"optFeature_3", 3003},
                                    {"chkFeature_0", 3000},
                                    {"chkFeature_1", 3481}});
    // Options 2 and 3 get the same string, 3003, and are told apart by these endings. They must be
    // added after the captions are set, or the new caption would replace them.
    if (lang::isEnglish(languageId)) {
        appendCaption(QStringLiteral("optFeature_2"), QStringLiteral(" Low)"));
        appendCaption(QStringLiteral("optFeature_3"), QStringLiteral(" Hi)"));
    }
}

void clsQT1751::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_mode->show(cell(32));
}

bool clsQT1751::ViewToData()
{
    // The mode is applied to the result of the boxes, not to the old cell. Two separate results
    // from the old value would lose one of the changes.
    cell(32) = m_mode->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
