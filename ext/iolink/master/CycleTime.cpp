/*
 * Converts between milliseconds and the one-byte time code, and builds a device description from
 * typed entries. The two encoders pick the time base by range and cut the quotient down to a whole
 * multiplier, but differ between steps: the device's takes the shorter step, the master's decodes
 * its result with cycleTimeMs and refuses a time that does not match. makeGenericDevice uses the
 * device's encoder and stops at the first entry refused.
 */
#include "ext/iolink/master/CycleTime.h"

#include "ext/iolink/iodd/Encodings.h"
#include "ext/iolink/master/NumberText.h"

namespace tvk::iolink {

// The bases follow each other without overlap: 0 to 6.3 ms, 6.4 to 31.6 ms, 32 to 132.8 ms, then
// from 134.4 ms. Code 0xE9 has base 3 and m = 41, so 134.4 + 262.4 = 396.8 ms.
double cycleTimeMs(uint8_t code)
{
    const int m = code & 0x3F;
    switch (code >> 6) {
    case 0: return 0.1 * m;
    case 1: return 6.4 + 0.4 * m;
    case 2: return 32 + 1.6 * m;
    default: return 134.4 + 6.4 * m;
    }
}

std::optional<uint8_t> deviceCycleTimeCode(double milliseconds, QString* error)
{
    // The casts below cut off the fraction, so a quotient just under a whole number would lose a
    // step without this margin. 2.3 ms becomes 2.35 and 23.5, hence code 23; 7 ms becomes 7.05 and
    // 1.6 steps above 6.4, hence 0x41, which is 6.8 ms.
    const double f = milliseconds + 0.05;
    auto fail = [&](const char* text) -> std::optional<uint8_t> {
        if (error)
            *error = QString::fromLatin1(text);
        return std::nullopt;
    };
    // Written as a negation so that a NaN, for which each comparison is false, is refused here
    // too.
    if (!(f >= 0.4))
        return fail("CycleTime too short");
    if (f < 6.4)
        return static_cast<uint8_t>(static_cast<int>(f / 0.1));
    if (f < 32)
        return static_cast<uint8_t>(0x40 + static_cast<int>((f - 6.4) / 0.4));
    if (f < 134.4)
        return static_cast<uint8_t>(0x80 + static_cast<int>((f - 32) / 1.6));
    // This bound keeps the multiplier at 41 or less, so the longest code given is 0xE9.
    if (f < 400.5)
        return static_cast<uint8_t>(0xC0 + static_cast<int>((f - 134.4) / 6.4));
    return fail("CycleTime too large");
}

std::optional<double> cycleTimeEntry(const QString& text, const QLocale& locale, int32_t languageId)
{
    return ReadDecimalEntry(text, locale, languageId);
}

std::optional<uint8_t> masterCycleTimeCode(double milliseconds, QString* error)
{
    if (milliseconds < 0) {
        if (error)
            *error = QStringLiteral("CycleTime too short");
        return std::nullopt;
    }
    const double t = milliseconds + 0.01;
    // A NaN passes the test for negative times and is caught by this negated comparison.
    if (!(t < kLongestMasterCycleMs)) {
        if (error)
            *error = QStringLiteral("CycleTime too long: %1 ms at most").arg(cycleTimeMs(kLongestMasterCycleCode), 0, 'f', 1);
        return std::nullopt;
    }
    uint8_t code = 0;
    if (t < 6.4)
        code = static_cast<uint8_t>(static_cast<int>(t / 0.1));
    else if (t < 32)
        code = static_cast<uint8_t>(0x40 + (static_cast<int>((t - 6.4) / 0.4) & 0x3F));
    else if (t < 134.4)
        code = static_cast<uint8_t>(0x80 + (static_cast<int>((t - 32) / 1.6) & 0x3F));
    else
        code = static_cast<uint8_t>(0xC0 + static_cast<int>((t - 134.4) / 6.4));
    // A time between two steps is no code's time: it is refused with the two steps beside it, never
    // taken as the shorter one.
    if (milliseconds > cycleTimeMs(code) + 0.01) {
        // After multiplier 63 the next step is the first of the next base: 6.35 ms gives code
        // 0x3F, and its neighbour is 0x40, 6.4 ms.
        const uint8_t next = (code & 0x3F) < 0x3F ? static_cast<uint8_t>(code + 1) : static_cast<uint8_t>((code & 0xC0) + 0x40);
        // Above the longest code there is no second step to offer: 398 ms gives 0xE9 with 0xEA
        // next, so the message names the limit instead.
        if (error) {
            *error = next <= kLongestMasterCycleCode
                         ? QStringLiteral("CycleTime between two steps: %1 ms or %2 ms")
                               .arg(cycleTimeMs(code), 0, 'f', 1)
                               .arg(cycleTimeMs(next), 0, 'f', 1)
                         : QStringLiteral("CycleTime too long: %1 ms at most").arg(cycleTimeMs(kLongestMasterCycleCode), 0, 'f', 1);
        }
        return std::nullopt;
    }
    return code;
}

namespace {

struct Identifier {
    uint32_t value = 0;
    QString error;
};

// An identifier as typed: an empty field is 0, the dialog's default; a text that is no number or a
// number beyond the largest identifier is refused with the field's range.
Identifier identifierEntry(const QString& text, uint32_t largest, const QString& field, const QString& largestText)
{
    const NumberEntry entry = ReadNumberEntry(text);
    if (entry.outcome == NumberEntry::Outcome::Empty)
        return {};
    if (entry.outcome == NumberEntry::Outcome::NotANumber)
        return {0, QStringLiteral("%1 \"%2\" is no number (0 - %3)").arg(field, text.trimmed(), largestText)};
    const auto v = entry.asUnsigned();
    // A number that asUnsigned cannot give is reported like one that is too large. The caller
    // tells success by the empty error, as value is 0 in both refusals.
    if (!v || *v > largest)
        return {0, QStringLiteral("%1 out of Range (0 - %2)").arg(field, largestText)};
    return {static_cast<uint32_t>(*v), {}};
}

} // namespace

// Variables and process data items are emptied before the first check, so a refused entry leaves
// them empty. Numbers are stored as they pass, in the order of the checks.
QString makeGenericDevice(const GenericDeviceInput& in, IOLINKDEVICEDESCRIPTION& d)
{
    d.fileName.clear();
    d.variables.clear();
    d.processDataIn.items.clear();
    d.processDataOut.items.clear();
    d.clearNumbers();
    d.ioLinkRevision = in.revision11 ? 0x11 : 0x10;
    const auto inCode = processDataLengthCode(in.pdInBits, false);
    if (!inCode)
        return QStringLiteral("length of Procesdata In too large ( max 256Bit)");
    d.pdInLengthCode = *inCode;
    const auto outCode = processDataLengthCode(in.pdOutBits, false);
    if (!outCode)
        return QStringLiteral("length of Procesdata Out too large ( max 256Bit)");
    d.pdOutLengthCode = *outCode;
    if (in.isduSupported)
        d.isduSupported = 1;
    QString error;
    const auto cycle = deviceCycleTimeCode(in.minCycleTimeMs, &error);
    if (!cycle)
        return error;
    d.minCycleTimeCode = *cycle;
    const auto vendor = identifierEntry(in.vendorId, 0xFFFF, QStringLiteral("Vendor ID"), QStringLiteral("0xFFFF"));
    if (!vendor.error.isEmpty())
        return vendor.error;
    d.vendorId = vendor.value;
    const auto device = identifierEntry(in.deviceId, 0xFFFFFF, QStringLiteral("Device ID"), QStringLiteral("0x0FFFFFF"));
    if (!device.error.isEmpty())
        return device.error;
    d.deviceId = device.value;
    // Reached only when each entry has passed, so the names, paths and menus below are not
    // assigned after a refusal.
    d.vendorName = in.vendorName;
    d.productName = in.deviceName.isEmpty() ? QStringLiteral("IO-Link Device") : in.deviceName;
    d.deviceFamily.clear();
    d.vendorLogoPath.clear();
    d.deviceIconPath.clear();
    d.deviceSymbolPath.clear();
    d.roleMenus = {};
    d.portSetting = 0;
    return QString();
}

} // namespace tvk::iolink
