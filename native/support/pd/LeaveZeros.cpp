#include "native/support/pd/LeaveZeros.h"

#include <algorithm>
#include <array>

#include "interfaces/MapInfo.h"

namespace tvk::native {

namespace {

using namespace tvk::mapping;

// The bits of a digital output terminal, one or a few to a variable.
bool bitType(int type)
{
    switch (type) {
    case VARTYPE_BIT: case VARTYPE_BIT2: case VARTYPE_BIT3: case VARTYPE_BIT4: case VARTYPE_BIT5:
    case VARTYPE_BIT6: case VARTYPE_BIT7: case VARTYPE_BIT8: case VARTYPE_BITARR4:
        return true;
    default:
        return false;
    }
}

// The complex terminals whose output word is what they drive, beside the analog outputs (type numbers
// 4000 to 4999): the PWM output, the intelligent digital outputs, the dimmer and its control-value
// variant, the motor output stages.
constexpr std::array<int, 8> kDrivingOutputs{2162, 2334, 2361, 2371, 2752, 2772, 2792, 2795};

} // namespace

int terminalTypeOfName(const QString& deviceName)
{
    if (deviceName.size() < 6 || !deviceName.at(0).isLetter() || !deviceName.at(1).isLetter())
        return -1;
    int type = 0;
    for (int i = 2; i < 6; ++i) {
        const QChar c = deviceName.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        type = type * 10 + (c.unicode() - u'0');
    }
    if (deviceName.size() > 6 && deviceName.at(6) >= u'0' && deviceName.at(6) <= u'9')
        return -1;   // more than four digits: no order number of the family
    return type;
}

bool zeroedOnLeave(const QString& deviceName, const CVarType& variable)
{
    if (variable.output != 1 || variable.direction != VARDIR_OUTPUT)
        return false;
    if (bitType(variable.type))
        return true;
    const int type = terminalTypeOfName(deviceName);
    if (type >= 4000 && type <= 4999)
        return true;
    return std::find(kDrivingOutputs.begin(), kDrivingOutputs.end(), type) != kDrivingOutputs.end();
}

} // namespace tvk::native
