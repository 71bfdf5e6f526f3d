/*
 * Describes the encoder page as data, one frame and five check boxes tied to register bits, and
 * hands that map to MeasurePage.
 */
#include "views/termhw/measure/configQT5871.h"

#include <QCheckBox>

#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

RegisterMap encoderMap()
{
    // The German text is decoded as UTF-8 because of the ä in "Zähler"; the English goes through
    // Latin-1 and so must stay plain ASCII. Id 0 makes HwPageBase::english use the literal itself.
    auto box = [](int index, int bit, bool inverted, const char* german, const char* english) {
        return BoxDef{index, bit, inverted, {QString::fromUtf8(german), 0, QLatin1String(english)}, 0};
    };
    RegisterMap m;
    m.lastRegister = 32;
    m.dataChannel = 0;
    m.frames = {parts::modeFrame()};
    m.boxes = {
        box(0, 15, false, "Counter Mode aktiv", "Counter mode active"),
        box(1, 7, false, "Zweikanalbetrieb aktiv", "Dual channel mode active"),
        box(2, 6, true, "gesamtes Prozessabbild anzeigen", "Show complete process image"),
        box(3, 5, false, "positiver Pegel am Gate sperrt den Zähler", "Counter locked by positive gate level"),
        box(4, 4, false, "negativer Pegel am Gate sperrt den Zähler", "Counter locked by negative gate level"),
    };
    return m;
}

} // namespace

configQT5871::configQT5871(QWidget* parent)
    : MeasurePage(encoderMap(), parent)
{
    UserControl_Initialize();
    box(1)->hide();
}

} // namespace tvk::termhw
