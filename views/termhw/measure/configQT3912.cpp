/*
 * Assembles the two-channel scope page: trigger editor, general settings, four trigger units,
 * process data and a tab that holds only a notice. Both channels use the same register numbers, so
 * a value box is told apart by its channel index, 0 or 1, and by its box number, which is unique
 * on the page. The box numbers return in the filling order set at the end of the constructor.
 * Frames and labels are found again by object name in InitLanguage, so the numbers given to them
 * here must match there.
 */
#include "views/termhw/measure/configQT3912.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "platform/forms/ControlNames.h"

namespace tvk::termhw {

namespace {

// These captions are shared: pulse width and valid time by the four trigger units, offset and gain
// by the two channels. The channel or unit is named by the surrounding frame.
const Caption kPulse{QStringLiteral("Pulsbreite"), 4131, {}};
const Caption kValidTime{QString::fromUtf8("gültige Triggerzeit"), 4153, {}};
const Caption kOffset{QStringLiteral("Anwender Offset"), 4159, {}};
const Caption kGain{QStringLiteral("Anwender Gain"), 4160, {}};

} // namespace

configQT3912::configQT3912(QWidget* parent)
    : ScopePage(ScopeVariant::twoChannel(), parent)
{
    // The 1 is the number of the tab's frame, which InitLanguage looks up as Frame_1.
    addEditorTab(1,
                 {QStringLiteral("Snapshot"), QStringLiteral("Timer"), QStringLiteral("digitaler Eingang"),
                  QStringLiteral("analoger Eingang 1"), QStringLiteral("analoger Eingang 2"), QStringLiteral("immer freigegeben"),
                  QStringLiteral("digitaler Eingang HIGH"), QString::fromUtf8("analoger Eingang 1 über Schwellwert"),
                  QString::fromUtf8("analoger Eingang 2 über Schwellwert"), QStringLiteral("digitaler Eingang LOW"),
                  QStringLiteral("analoger Eingang 1 unter Schwellwert"), QStringLiteral("analoger Eingang 2 unter Schwellwert")},
                 {QStringLiteral("steigende Flanke"), QStringLiteral("fallende Flanke"),
                  QString::fromUtf8("positiver Puls grösser als eingestellte Pulsweite"),
                  QStringLiteral("positiver Puls kleiner als eingestellte Pulsweite"),
                  QString::fromUtf8("negativer Puls grösser als eingestellte Pulsweite"),
                  QStringLiteral("negativer Puls kleiner als eingestellte Pulsweite")});

    // General settings.
    QWidget* general = addTab({QStringLiteral("Allgemeine Einstellungen"), 4166, {}});
    QGroupBox* mode = addFrame(general, 3, {QStringLiteral("Betriebsart"), 4001, {}}, 0, 0, 2);
    // The number 12 handed over here is left free by the value boxes and has its own place in the
    // filling order below.
    addModeControls(mode, 12);
    QGroupBox* common = addFrame(general, 2, {QStringLiteral("Allgemein"), 4158, {}}, 0, 1);
    // The three common values are taken from channel 0 alone. The sample amount stops at 4000,
    // while the other two use the full unsigned 16-bit range.
    addValueBox(common, {2, 35, 0, false, 65535, true, 2, {QStringLiteral("Sample-Rate"), 0, QStringLiteral("Sample-Rate")}});
    addValueBox(common, {3, 36, 0, false, 4000, true, 3, {QStringLiteral("Sample-Amount"), 0, QStringLiteral("Sample-Amount")}});
    addValueBox(common, {13, 56, 0, false, 65535, true, 13, {QStringLiteral("Triggerfrequenz"), 4165, {}}});
    // Box numbers do not follow the channels: channel 1 has boxes 14 and 15, channel 2 has boxes 0
    // and 1. Both pairs use R33 and R34, so only the channel index keeps them apart.
    QGroupBox* scale1 = addFrame(general, 18, {QStringLiteral("Skalierung Kanal 1"), 4167, QStringLiteral(" 1")}, 1, 1);
    addValueBox(scale1, {14, 33, 0, true, 32767, false, 14, kOffset});
    addValueBox(scale1, {15, 34, 0, false, 65535, false, 12, kGain});
    QGroupBox* scale2 = addFrame(general, 19, {QStringLiteral("Skalierung Kanal 2"), 4167, QStringLiteral(" 2")}, 2, 1);
    addValueBox(scale2, {0, 33, 1, true, 32767, false, 1, kOffset});
    addValueBox(scale2, {1, 34, 1, false, 65535, false, 0, kGain});

    // Trigger values of the four units.
    QWidget* values = addTab({QStringLiteral("Triggerwerte"), 4127, {}});
    struct UnitFrame {
        int frame;
        int firstBox;
        int channel;
        int firstReg;
        std::array<int, 4> labels;
    };
    // Units 1 and 2 belong to channel index 0, units 3 and 4 to index 1, and each pair uses R41 to
    // R44 and R47 to R50. The label numbers run up or down depending on the unit, so they are
    // listed and not computed.
    static const UnitFrame units[] = {
        {9, 4, 0, 41, {7, 6, 5, 4}}, {11, 8, 0, 47, {8, 9, 10, 11}}, {12, 16, 1, 41, {15, 16, 17, 18}}, {13, 20, 1, 47, {22, 21, 20, 19}}};
    for (int u = 0; u < 4; ++u) {
        const UnitFrame& f = units[u];
        // The index counts from 0 but the user sees channels from 1, so index 1 reads "Kanal 2".
        const QString ch = QStringLiteral(" (Kanal %1)").arg(f.channel + 1);
        QGroupBox* frame = addFrame(values, f.frame,
                                    {QStringLiteral("Triggermodul %1").arg(u + 1) + ch, 4161,
                                     QStringLiteral(" %1 (Ch. %2)").arg(u + 1).arg(f.channel + 1)},
                                    u / 2, u % 2);
        const Caption captions[] = {thresholdCaption(1), thresholdCaption(2), kPulse, kValidTime};
        // Thresholds (i = 0 and 1) are signed up to 32767, the two times unsigned up to 65535. For
        // the third unit, i = 1 gives box 17 on R42 of channel index 1, with label 16.
        for (int i = 0; i < 4; ++i)
            addValueBox(frame, {f.firstBox + i, f.firstReg + i, f.channel, i < 2, i < 2 ? 32767 : 65535, false,
                                f.labels[size_t(i)], captions[i]});
        addTimeWindowBox(frame, u);
    }

    // Process data.
    QWidget* process = addTab({QStringLiteral("Prozessdaten"), 4148, {}});
    QGroupBox* output = addFrame(process, 4, {QStringLiteral("Ausgangsabbild"), 4150, {}}, 0, 0);
    // Frame numbers of the output words 0 to 3. InitLanguage has the same list in the same order;
    // if the two differ, a caption lands on the wrong word.
    static const int groupFrames[] = {6, 5, 8, 10};
    for (int g = 0; g < 4; ++g) {
        // Two words belong to each channel: words 0 and 1 to index 0, words 2 and 3 to index 1.
        const int ch = g / 2;
        auto* sub = new QGroupBox(output);
        sub->setObjectName(forms::controlName(QStringLiteral("Frame"), groupFrames[g]));
        sub->setTitle(QStringLiteral("Datenwort %1 (Kanal %2)").arg(g).arg(ch + 1));
        new QGridLayout(sub);
        static_cast<QGridLayout*>(output->layout())->addWidget(sub, 0, g);
        // The flag marks the second word of a channel. Five control numbers follow per word, so
        // word 2 has 10 to 14.
        addOutputGroup(sub, ch, g % 2 == 1, {g * 5, g * 5 + 1, g * 5 + 2, g * 5 + 3, g * 5 + 4});
    }
    QGroupBox* input = addFrame(process, 7, {QStringLiteral("Eingangsabbild"), 4149, {}}, 1, 0);
    auto* grid = static_cast<QGridLayout*>(input->layout());
    // The register repeats for each channel: word 3 is channel index 1 and R39, word 2 the same
    // channel and R38.
    for (int k = 0; k < 4; ++k) {
        auto* label = new QLabel(input);
        label->setObjectName(forms::controlName(QStringLiteral("Label1"), k));
        label->setText(k == 0 ? QStringLiteral("Datenwort 0  (Kanal 1)") : QStringLiteral("Datenwort %1 (Kanal %2)").arg(k).arg(k / 2 + 1));
        grid->addWidget(label, k, 0);
        grid->addWidget(addInputList(input, k, k / 2, 38 + k % 2), k, 1);
    }

    // The oscilloscope tab: a notice only.
    QWidget* scope = addTab({QStringLiteral("Oszilloskop"), 4128, {}});
    // This frame is built directly and has no value boxes, so the tab takes no part in the filling
    // order.
    auto* notice = new QGroupBox(scope);
    notice->setObjectName(forms::controlName(QStringLiteral("Frame"), 15));
    static_cast<QGridLayout*>(scope->layout())->addWidget(notice, 0, 0);
    auto* text = new QLabel(QString::fromUtf8("Diese Funktion ist zur Zeit noch nicht verfügbar."), notice);
    text->setObjectName(forms::controlName(QStringLiteral("Label4"), 0));
    // The label's font is copied, enlarged and set back, which leaves the fonts of the other
    // controls unchanged.
    QFont f = text->font();
    f.setPointSize(12);
    text->setFont(f);
    text->setAlignment(Qt::AlignCenter);
    (new QGridLayout(notice))->addWidget(text, 0, 0);

    // Showing the registers fills the boxes in this order, in its step 9.
    setBoxFilling({0, 1, 14, 15, 2, 3, 12, 13, 4, 8, 16, 20, 5, 9, 17, 21, 6, 10, 18, 22, 7, 11, 19, 23}, 9);
    // Runs after the last control is made and the filling order is known.
    finishForm(true);
}

void configQT3912::InitLanguage()
{
    setCaptionOf(QStringLiteral("Frame_1"), english({{}, 4124, {}}));
    // The notice gets a fixed English text, whereas the other captions here are fetched by number.
    setCaptionOf(QStringLiteral("Label4_0"), QStringLiteral("This function is actually not available."));
    static const int groupFrames[] = {6, 5, 8, 10};
    for (int g = 0; g < 4; ++g) {
        // Word 3 gives " 3 (Ch. 2)". The suffix goes to the output frame and to the input label of
        // the same word, so both images name it alike.
        const QString suffix = QStringLiteral(" %1 (Ch. %2)").arg(g).arg(g / 2 + 1);
        setCaptionOf(forms::controlName(QStringLiteral("Frame"), groupFrames[g]), english({{}, 4151, suffix}));
        setCaptionOf(forms::controlName(QStringLiteral("Label1"), g), english({{}, 4151, suffix}));
    }
}

} // namespace tvk::termhw
