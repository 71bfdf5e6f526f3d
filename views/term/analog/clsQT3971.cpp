/*
 * Shows the features and the voltage-output switch of R32 and the gain of R38 for a bridge input,
 * and writes them back. Five of the six boxes stand for one bit each and go through the shared
 * table; the sixth stands for a group of four bits and is handled by hand in both data steps. A
 * change to that box therefore has to be made in DataToView and ViewToData alike.
 */
#include "views/term/analog/clsQT3971.h"

#include <QAbstractButton>
#include <QGroupBox>

#include "views/term/analog/AnalogRules.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

namespace {
// Box 4 is bit 5. Box 5 is left out on purpose, since a pair here can name one bit only.
constexpr BoxBit kFeatureBoxes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}};
const char* const kBoxCaptions[] = {"Anwender Skalierung aktiv", "Hersteller Skalierung aktiv", "Watchdog Timer aktiv",
                                    "Betrags-Vorzeichen Darstellung", "Filter 1 aktiv", "Spannungsausgabe"};
// Unlike kFeatureBoxes, this table and the captions include the sixth box, so their loops run to
// 6.
constexpr int kBoxIds[] = {2900, 2901, 2902, 2903, 2908, 3480};
} // namespace

clsQT3971::clsQT3971(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6840, 2820);
    QGroupBox* features = addFrame(frame0, 1, QStringLiteral("Betriebsmodus"), 120, 180, 4800, 2520);
    for (int k = 0; k < 6; ++k)
        addCheck(features, QStringLiteral("chkFeature"), k, QString::fromUtf8(kBoxCaptions[k]), 120, 360 + 360 * k, 4560);
    QGroupBox* gain = addFrame(frame0, 2, QStringLiteral("Gain"), 5040, 180, 1680, 2520);
    const char* captions[] = {"1x", "2x", "4x", "8x", "16x", "32x", "64x"};
    for (int k = 0; k < 7; ++k)
        addOption(gain, QStringLiteral("Reg38Option"), k, QLatin1String(captions[k]), 120, 360 + 300 * k, 1440);
    UserControl_Initialize();
}

void clsQT3971::InitControls()
{
    // Seven registers from R32 on, the fewest that reach the gain in R38.
    setRegisterWindow(32, 7);
    m_gain = new OptionGroup(this, QStringLiteral("Reg38Option"), rules::bridgeGains());
}

void clsQT3971::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    setEnglishCaptions(languageId, {{"Frame_1", 3450}, {"Frame_2", 3479}});
    for (int k = 0; k < 6; ++k) {
        if (const auto text = stringOf(kBoxIds[k]))
            setCaptionOf(QStringLiteral("chkFeature_%1").arg(k), *text);
    }
}

void clsQT3971::DataToView()
{
    bitsToBoxes(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    if (auto* box = findChild<QAbstractButton*>(QStringLiteral("chkFeature_5")))
        box->setChecked((cell(32) & 0xF000) != 0);
    m_gain->show(cell(38));
}

bool clsQT3971::ViewToData()
{
    const int32_t r32 = boxesToBits(QStringLiteral("chkFeature"), kFeatureBoxes, cell(32));
    // Works on the word that already has the five box bits, so that both changes end up in R32.
    cell(32) = rules::withVoltageOutput(r32, isTicked(QStringLiteral("chkFeature"), 5));
    cell(38) = m_gain->apply(cell(38));
    return true;
}

} // namespace tvk::term
