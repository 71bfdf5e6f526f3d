/*
 * Provides one page for two families of analog outputs, which differ here just in the order number
 * that marks the signed type. The map is the same for both; applyVariants() then sets how the
 * switch-on value is read.
 */
#include "views/termhw/drive/configQT42x4.h"

#include "views/termhw/drive/PageParts.h"

namespace tvk::termhw {

namespace {

RegisterMap analogOutputMap()
{
    using namespace parts;
    RegisterMap m;
    m.lastRegister = 35;
    m.allChannels = true;
    m.emptyOnFocus = true;
    m.frames = {modeFrame(), registersFrame()};
    BoxDef watchdog = watchdogBox();
    watchdog.inverted = false;   // these terminals' box shows the bit as it is
    // Index and bit differ in the last two boxes: index 4 shows bit 5 and index 5 shows bit 8.
    m.boxes = {userScalingBox(),
               makerScalingBox(),
               watchdog,
               signedAmountBox(QStringLiteral(" active")),
               {4, 5, false, {QStringLiteral("Betragsbildung aktiv"), 2909, QStringLiteral(" active")}},
               {5, 8, false, {QStringLiteral("Anwender Einschaltwert aktiv"), 2950, QStringLiteral(" active")}}};
    m.rows = {userOffsetRow(0), userGainRow(1, plainField(34)),
              {2, {QStringLiteral("Anwender Einschaltwert"), 2950, {}}, plainField(35)}};
    return m;
}

} // namespace

AnalogOutputPage::AnalogOutputPage(const QString& signedPrefix, QWidget* parent)
    : HwPageBase(analogOutputMap(), parent), m_signedPrefix(signedPrefix)
{
    UserControl_Initialize();
}

void AnalogOutputPage::applyVariants()
{
    const bool isSigned = parts::hasPrefix(DeviceDesc(), m_signedPrefix);
    // Sign and limits must change together: the register value 0xFFFF is -1 when signed and 65535
    // otherwise. Both cases set the limits, so nothing remains from an earlier type.
    setRowSigned(2, isSigned);
    if (isSigned)
        setSpinLimits(2, -32768, 32767);
    else
        setSpinLimits(2, 0, 65535);
}

} // namespace tvk::termhw
