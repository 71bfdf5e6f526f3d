/*
 * Assembles the one-channel scope page tab by tab: the trigger editor, the trigger values with
 * operating mode and scaling, and the process data. The constructor only describes controls; each
 * value box is handed its number, register and channel, and ScopePage does the work with them. Box
 * numbers tie the value boxes to the filling order set at the end, and object names tie the frames
 * to InitLanguage, which finds them again by name. Numbers and names therefore have to agree
 * across the constructor and InitLanguage.
 */
#include "views/termhw/measure/configQT3911.h"

#include <QGridLayout>
#include <QGroupBox>

#include "platform/forms/ControlNames.h"

namespace tvk::termhw {

configQT3911::configQT3911(QWidget* parent)
    : ScopePage(ScopeVariant::oneChannel(), parent)
{
    // The 10 is the number of the tab's frame, which InitLanguage finds again as Frame_10.
    addEditorTab(10,
                 {QStringLiteral("Snapshot"), QStringLiteral("Zeitgeber"), QStringLiteral("digitaler Eingang"),
                  QStringLiteral("analoger Eingang"), QStringLiteral("immer freigegeben"), QStringLiteral("digitaler Eingang HIGH"),
                  QString::fromUtf8("analoger Eingang über Schwellwert"), QStringLiteral("digitaler Eingang LOW"),
                  QStringLiteral("analoger Eingang unter Schwellwert")},
                 {QStringLiteral("steigende Flanke"), QStringLiteral("fallende Flanke"),
                  QString::fromUtf8("positiver Puls grösser als eingstellte Pulsweite"),
                  QStringLiteral("positiver Puls kleiner als eingstellte Pulsweite"),
                  QString::fromUtf8("negativer Puls grösser als eingstellte Pulsweite"),
                  QStringLiteral("negativer Puls kleiner als eingstellte Pulsweite")});

    // The operating mode on the left; the common values and the scaling with a trigger module
    // below each, so that the tab is no taller than a small screen's document area.
    QWidget* values = addTab({QStringLiteral("Triggerwerte"), 4127, {}});
    QGroupBox* mode = addFrame(values, 1, {QStringLiteral("Betriebsart"), 4001, {}}, 0, 0, 2);
    addModeControls(mode, 12);
    QGroupBox* common = addFrame(values, 2, {QStringLiteral("Allgemein"), 4158, {}}, 0, 1);
    // An entry starts with box number, register, channel, sign and largest value: this is box 2,
    // R35 of channel 0, unsigned up to 65535.
    addValueBox(common, {2, 35, 0, false, 65535, false, 2, {QStringLiteral("Sample-Rate"), 0, QStringLiteral("Sample-Rate")}});
    addValueBox(common, {3, 36, 0, false, 65535, false, 3, {QStringLiteral("Sample-Amount"), 0, QStringLiteral("Sample-Amount")}});
    addValueBox(common, {13, 56, 0, false, 65535, false, 13, {QStringLiteral("Triggerfrequenz"), 4165, {}}});
    QGroupBox* scale = addFrame(values, 12, {QStringLiteral("Skalierung Kanal 1"), 0, QStringLiteral("Scale")}, 0, 2);
    addValueBox(scale, {0, 33, 0, true, 32767, false, 0, {QStringLiteral("Anwender Offset"), 4159, {}}});
    addValueBox(scale, {1, 34, 0, false, 65535, false, 1, {QStringLiteral("Anwender Gain"), 4160, {}}});
    struct UnitFrame {
        int frame;
        int firstBox;
        int firstReg;
        std::array<int, 4> labels;
    };
    // Each module has four boxes on four successive registers: the first uses boxes 4 to 7 on R41
    // to R44, the second boxes 8 to 11 on R47 to R50. The label numbers are listed singly because
    // they run backwards in the first module.
    static const UnitFrame units[] = {{9, 4, 41, {7, 6, 5, 4}}, {11, 8, 47, {8, 9, 10, 11}}};
    for (int u = 0; u < 2; ++u) {
        const UnitFrame& f = units[u];
        QGroupBox* frame = addFrame(values, f.frame, {QStringLiteral("Triggermodul %1").arg(u + 1), 4161, QStringLiteral(" %1").arg(u + 1)},
                                    1, u + 1);
        const Caption captions[] = {thresholdCaption(1), thresholdCaption(2), {QStringLiteral("Pulsbreite"), 4131, {}},
                                    {QString::fromUtf8("gültige Triggerzeit"), 4153, {}}};
        // The first two boxes are signed thresholds, the other two unsigned times. For the second
        // module, i = 2 gives box 10 on R49 with label 10.
        for (int i = 0; i < 4; ++i)
            addValueBox(frame, {f.firstBox + i, f.firstReg + i, 0, i < 2, i < 2 ? 32767 : 65535, false, f.labels[size_t(i)], captions[i]});
        addTimeWindowBox(frame, u);
    }

    QWidget* process = addTab({QStringLiteral("Prozessdaten"), 4148, {}});
    QGroupBox* output = addFrame(process, 3, {QStringLiteral("Ausgangsabbild"), 4150, {}}, 0, 0);
    // The fifth control of each data word is numbered 8 or 9, after the first four of both words,
    // so the numbers cannot be computed from the word alone.
    static const std::array<int, 5> groups[] = {{0, 1, 2, 3, 8}, {4, 5, 6, 7, 9}};
    for (int g = 0; g < 2; ++g) {
        auto* sub = new QGroupBox(output);
        sub->setObjectName(forms::controlName(QStringLiteral("Frame"), 4 + g));
        sub->setTitle(QStringLiteral("Datenwort %1").arg(g));
        new QGridLayout(sub);
        // The cast relies on addFrame giving its frame a grid layout; another layout type would
        // make it invalid.
        static_cast<QGridLayout*>(output->layout())->addWidget(sub, 0, g);
        addOutputGroup(sub, 0, g == 1, groups[g]);
    }
    QGroupBox* input = addFrame(process, 6, {QStringLiteral("Eingangsabbild"), 4149, {}}, 1, 0);
    // Input word k is shown from register 38 + k, so word 1 comes from R39.
    for (int k = 0; k < 2; ++k) {
        auto* sub = new QGroupBox(input);
        sub->setObjectName(forms::controlName(QStringLiteral("Frame"), 7 + k));
        sub->setTitle(QStringLiteral("Datenwort %1").arg(k));
        (new QGridLayout(sub))->addWidget(addInputList(sub, k, 0, 38 + k), 0, 0);
        // One below the other: each list as wide as its longest entry, within the area's width.
        static_cast<QGridLayout*>(input->layout())->addWidget(sub, k, 0);
    }

    // Showing the registers fills the boxes in this order, in its step 6.
    setBoxFilling({0, 1, 2, 3, 4, 8, 5, 9, 6, 10, 7, 11, 12, 13}, 6);
    // Comes last, when the tabs, the value boxes and the filling order are in place.
    finishForm(false);
}

void configQT3911::InitLanguage()
{
    setCaptionOf(QStringLiteral("Frame_10"), english({{}, 4124, {}}));
    for (int k = 0; k < 2; ++k) {
        // Output word k sits in frame 4 + k and input word k in frame 7 + k. Both get the same
        // caption, so word 1 reads alike in the two images.
        for (int frame : {4 + k, 7 + k})
            setCaptionOf(forms::controlName(QStringLiteral("Frame"), frame), english({{}, 4151, QStringLiteral(" %1").arg(k)}));
    }
}

} // namespace tvk::termhw
