#include "views/termhw/measure/MeasurePage.h"

#include <QGroupBox>
#include <QLabel>

#include "interfaces/DeviceFamily.h"
#include "platform/forms/ControlNames.h"

namespace tvk::termhw {

namespace {

// Every measurement page reads the layout word of its own channel, with or without chkAllChannels.
RegisterMap readingTheLayout(RegisterMap map)
{
    map.readsLayout = true;
    return map;
}

} // namespace

MeasurePage::MeasurePage(RegisterMap map, QWidget* parent)
    : HwPageBase(readingTheLayout(std::move(map)), parent)
{
}

void MeasurePage::UserControl_Initialize(bool captionsNow)
{
    HwPageBase::UserControl_Initialize(captionsNow);
    auto* header = findChild<QGroupBox*>(QStringLiteral("Frame1"));
    auto* caption = forms::makeControl<QLabel>(header, QStringLiteral("lblOffset"), 240, 930, 570, 255);
    caption->setText(QStringLiteral("Offset:"));
    caption->hide();
    auto* value = forms::makeControl<QLabel>(header, QStringLiteral("lblValueOffset"), 810, 930, 1125, 255);
    value->setText(QStringLiteral("ValueKanal"));
    value->hide();
}

void MeasurePage::afterFirmware()
{
    m_processImageBits = 0;
    for (int position = 1; position < DevicePos(); ++position) {
        int32_t r11 = 0;
        // A terminal that does not answer stops the opening (readRegisterAt says so).
        if (readRegisterAt(position, 0, family::kRegLayout, r11))
            m_processImageBits += layoutBits(r11);
        else if (readingStopped())
            break;
    }
    setCaptionOf(QStringLiteral("lblValueOffset"),
                 locale().toString(m_processImageBits / 8.0, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" Byte"));
}

} // namespace tvk::termhw
