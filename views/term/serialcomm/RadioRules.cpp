/*
 * Turns raw register words and the device description of a radio terminal into what a view can
 * use: mode letters, a caption with its colour, a slave count and the place of the control byte.
 * modeText yields a two-character text of the kind modeOf interprets, and an unknown one gives a
 * red "Unknown".
 */
#include "views/term/serialcomm/RadioRules.h"

#include <vector>

#include "native/support/log/ModuleLog.h"
#include "native/support/pd/ProcessData.h"
#include "native/support/pd/VarTables.h"

namespace tvk::term::radio {

namespace {
// The bytes run blue, green, red from the top, so 0xFF0000 is blue.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;
} // namespace

QString modeText(int32_t r16)
{
    // The high byte comes first: 0x4D41 gives "MA".
    QString text;
    text += QChar(static_cast<char16_t>((r16 >> 8) & 0xFF));
    text += QChar(static_cast<char16_t>(r16 & 0xFF));
    return text;
}

Mode modeOf(const QString& mode)
{
    if (mode == QLatin1String("AM") || mode == QLatin1String("MA"))
        return {QStringLiteral("Master"), mode == QLatin1String("MA") ? kBlue : kBlack, true};
    if (mode.size() == 2) {
        // Digit or "B" with "S": the switch's reading order gives the colour.
        for (int order = 0; order < 2; ++order) {
            // "S3" matches at order 0 and gives a blue "Slave 3"; "3S" matches at order 1 and
            // gives a black one.
            const QChar s = mode[order];
            const QChar n = mode[1 - order];
            if (s != u'S')
                continue;
            const uint32_t colour = order == 0 ? kBlue : kBlack;
            if (n >= u'1' && n <= u'7')
                return {QStringLiteral("Slave %1").arg(n), colour, false};
            if (n == u'B')
                return {QStringLiteral("Slave Broadcast"), colour, false};
        }
    }
    return {QStringLiteral("Unknown"), kRed, false};
}

int slaveCount(int32_t r40)
{
    int count = 0;
    for (int slave = 1; slave <= 7; ++slave)
        count += slaveFound(r40, slave) ? 1 : 0;
    return count;
}

std::optional<ControlByte> controlByteOf(const xml::Node& device)
{
    std::vector<native::PD_CChannel> channels;
    native::LOG_CReport log;
    native::PD_ParseProcessData(device, channels, log);
    const int control = native::varDirByName(QStringLiteral("CONTROL"));
    std::optional<ControlByte> found;
    for (const native::PD_CChannel& c : channels) {
        for (const native::CVarType& v : c.variables) {
            // The loops run on after a match, so the last matching variable wins. The offset is
            // split by 16: 35 gives 2 and 3. Negative offsets are passed over, and without a match
            // the result is empty.
            if (v.direction == control && v.offset >= 0)
                found = ControlByte{v.offset / 16, v.offset % 16};
        }
    }
    return found;
}

} // namespace tvk::term::radio
