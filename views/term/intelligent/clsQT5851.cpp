/*
 * Edits a single register, R32, which holds both independent feature bits and a two-bit choice of
 * signal evaluation. The boxes and the option group each handle their own bits, and ViewToData
 * chains them so that both end up in one word. The group is created in InitControls, which
 * therefore has to run before either transfer.
 */
#include "views/term/intelligent/clsQT5851.h"

#include <QGroupBox>

#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// The bits are 1, 4 and 15, so 0x8010 ticks boxes 1 and 2.
constexpr BoxBit kFeatureBoxes[] = {{0, 1}, {1, 4}, {2, 15}};
} // namespace

clsQT5851::clsQT5851(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6960, 1575);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsart"), 120, 180, 4800, 1275);
    const char* boxes[] = {"Zähler sperrt mit Low-Pegel am Gate-Eingang", "Periodendauer Messung aktiviert",
                           "Counter Mode aktiv"};
    for (int k = 0; k < 3; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(boxes[k]), 120, 300 + 330 * k, 4560);
    QGroupBox* evaluation = addFrame(frame0, 2, QStringLiteral("Auswertung"), 5040, 180, 1800, 1275);
    const char* options[] = {"4-fach", "1-fach", "2-fach"};
    for (int k = 0; k < 3; ++k)
        addOption(evaluation, QStringLiteral("optFeature"), k, QString::fromUtf8(options[k]), 120, 300 + 330 * k, 1560);
    UserControl_Initialize();
}

void clsQT5851::InitControls()
{
    setRegisterWindow(32, 1);
    // The codes stand in option order, so 0x0400 in R32 selects option 1, "1-fach". The code
    // 0x0C00 has no option and falls back to option 0, "4-fach".
    m_evaluation = new OptionGroup(this, QStringLiteral("optFeature"), CodeField(0x0C00, {0x0000, 0x0400, 0x0800}, 0, 0xF3FF));
}

void clsQT5851::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"Frame_1", 3450},
                                    {"Frame_2", 3482},
                                    {"chkFeature_0", 3451},
                                    {"chkFeature_1", 3043},
                                    {"chkFeature_2", 3044},
                                    {"optFeature_0", 3045},
                                    {"optFeature_1", 3046},
                                    {"optFeature_2", 3047}});
}

void clsQT5851::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    m_evaluation->show(cell(32));
}

bool clsQT5851::ViewToData()
{
    // The group works on the word that already carries the box bits; giving it cell(32) instead
    // would lose the changed boxes.
    cell(32) = m_evaluation->apply(boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32)));
    return true;
}

} // namespace tvk::term
