/*
 * Edits four counter tracks of one channel, each on its own tab with eight option boxes and three
 * times. Control names and registers are both computed from the track number, so the constructor,
 * InitControls and the two transfer methods have to use the same arithmetic: boxes and registers
 * both advance by 8 per track. DataToView fills all tabs from the cells. ViewToData stores the
 * feature words first, then tries every time field and reports the refusals as one result.
 */
#include "views/term/intelligent/clsQT5801.h"

#include <array>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>

#include "platform/forms/ControlNames.h"
#include "platform/forms/Twips.h"

namespace tvk::term {

namespace {

// Box k of a track shows bit k, box 7 bit 12.
std::array<BoxBit, 8> trackBoxes(int track)
{
    // Box numbers run on across the tracks while the bits start again at 0. For track 3 first is
    // 16, so box 16 shows bit 0, box 22 bit 6 and box 23 bit 12 of that track's word.
    std::array<BoxBit, 8> map{};
    const int first = 8 * (track - 1);
    for (int k = 0; k < 8; ++k)
        map[static_cast<size_t>(k)] = BoxBit{first + k, k == 7 ? 12 : k};
    return map;
}

// The frames of a track: options and times.
constexpr int kOptionFrames[] = {1, 3, 4, 5};
// Both frame tables are indexed by track less one, as the numbers follow no single formula: track
// 1 has frames 1 and 2, track 2 has 3 and 6.
constexpr int kTimeFrames[] = {2, 6, 7, 8};

const char* const kBoxCaptions[] = {"Vor/Rückwärtszähler (Impulsgeber)",  "Auswertung der positiven Flanke",
                                    "Auswertung der negativen Flanke",    "Ausgänge in negativer Logik geschaltet",
                                    "Watchdog-Timer aktiviert",           "Latch beim positiven Pegel aktiv",
                                    "Latch beim negativen Pegel aktiv",   "Strich-Betrieb"};
// Parallel to kBoxCaptions: entry k is the English text id of the same box, so the two lists must
// be reordered together.
constexpr int kBoxIds[] = {3456, 3457, 3458, 3459, 2902, 3460, 3461, 3462};
const char* const kTimeCaptions[] = {"Impulsdauer Ti [µs]", "Vorhaltezeit Tv [µs]", "Periodendauer Td [µs]"};
constexpr int kTimeIds[] = {3463, 3464, 3465};

QString field(int reg) { return QStringLiteral("editReg%1").arg(reg); }
QString label(int reg) { return QStringLiteral("reg%1Label").arg(reg); }

} // namespace

clsQT5801::clsQT5801(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(6960, 5400);
    auto* tabs = forms::makeControl<QTabWidget>(frame0, QStringLiteral("SSTab1"), 120, 180, 6720, 5100);
    for (int t = 1; t <= kTracks; ++t) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("SSTab1Page%1").arg(t));
        tabs->addTab(page, QStringLiteral("Kanal %1").arg(t));
        QGroupBox* options = addFrame(page, kOptionFrames[t - 1], QStringLiteral("Betriebsart"), 120, 120, 6360, 3015);
        for (int k = 0; k < 8; ++k)
            addCheck(options, QStringLiteral("chkFeature"), 8 * (t - 1) + k, QString::fromUtf8(kBoxCaptions[k]), 120,
                     300 + 330 * k, 6120);
        QGroupBox* times = addFrame(page, kTimeFrames[t - 1], QString(), 120, 3240, 6360, 1275);
        for (int k = 0; k < 3; ++k) {
            // Track 2 starts at R40, so its times are R41 to R43 and their fields are named
            // editReg41 to editReg43.
            const int reg = trackBase(t) + 1 + k;
            const int top = 240 + 330 * k;
            addLabel(times, label(reg), QString::fromUtf8(kTimeCaptions[k]), 120, top + 30, 3600);
            addField(times, field(reg), 3840, top, 1500);
            addSpin(times, QStringLiteral("UpDownReg%1").arg(reg), 5340, top);
        }
    }
    UserControl_Initialize();
}

void clsQT5801::InitControls()
{
    // Covers R32 to R59. A track uses four registers out of each eight, so the block also holds
    // gaps such as R36 to R39, which the transfer methods here leave untouched.
    setRegisterWindow(32, 28);
    if (auto* all = forms::findControl<QCheckBox>(this, QStringLiteral("chkAllChannels"))) {
        all->setChecked(false);
        all->hide();
    }
    for (int t = 1; t <= kTracks; ++t) {
        // These are boxes 7, 15, 23 and 31. Disabling stops the user but not code, so they still
        // show bit 12.
        if (auto* line = forms::findControl<QCheckBox>(this, QStringLiteral("chkFeature"), 8 * (t - 1) + 7))
            line->setEnabled(false);
        for (int k = 1; k <= 3; ++k) {
            const int reg = trackBase(t) + k;
            bindSpin(QStringLiteral("UpDownReg%1").arg(reg), field(reg));
        }
    }
}

void clsQT5801::InitLanguage(int32_t languageId)
{
    if (!lang::isEnglish(languageId))
        return;
    if (auto* tabs = forms::findControl<QTabWidget>(this, QStringLiteral("SSTab1"))) {
        if (const auto channel = stringOf(2279)) {
            for (int t = 0; t < tabs->count(); ++t)
                tabs->setTabText(t, *channel + QStringLiteral(" %1").arg(t + 1));
        }
    }
    std::vector<CaptionId> captions;
    std::vector<QByteArray> names;   // keeps the names alive while the captions are set
    // One frame, eight boxes and three labels per track make 48 names.
    names.reserve(kTracks * 12);
    for (int frame : kOptionFrames) {
        names.push_back(forms::controlName(QStringLiteral("Frame"), frame).toLatin1());
        captions.push_back({names.back().constData(), 3450});
    }
    for (int t = 1; t <= kTracks; ++t) {
        for (int k = 0; k < 8; ++k) {
            names.push_back(forms::controlName(QStringLiteral("chkFeature"), 8 * (t - 1) + k).toLatin1());
            captions.push_back({names.back().constData(), kBoxIds[k]});
        }
        for (int k = 0; k < 3; ++k) {
            names.push_back(label(trackBase(t) + 1 + k).toLatin1());
            captions.push_back({names.back().constData(), kTimeIds[k]});
        }
    }
    setEnglishCaptions(languageId, captions);
}

void clsQT5801::DataToView()
{
    for (int t = 1; t <= kTracks; ++t) {
        const int base = trackBase(t);
        bitsToBoxes(QStringLiteral("chkFeature"), trackBoxes(t), cell(base));
        for (int k = 1; k <= 3; ++k)
            showNumber(field(base + k), cell(base + k));
    }
}

bool clsQT5801::ViewToData()
{
    for (int t = 1; t <= kTracks; ++t)
        cell(trackBase(t)) = boxesToBits(QStringLiteral("chkFeature"), trackBoxes(t), cell(trackBase(t)));
    auto* tabs = forms::findControl<QTabWidget>(this, QStringLiteral("SSTab1"));
    for (int t = 1; t <= kTracks; ++t) {
        for (int k = 1; k <= 3; ++k) {
            const int reg = trackBase(t) + k;
            // The track's tab names the field, since every track has the same captions.
            const QString caption = (tabs ? tabs->tabText(t - 1) + QStringLiteral(", ") : QString()) + captionOf(label(reg));
            // Every field is read, so that all refused ones are named at once.
            takeField(field(reg), reg, caption);
        }
    }
    // The results of takeField are dropped in the loop, so this call is what turns one refused
    // field among the twelve into a failure.
    return !anyRefused();
}

} // namespace tvk::term
