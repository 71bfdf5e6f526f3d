#pragma once
// The IO-Link time code of a cycle time: bits 7 and 6 the time base, bits 5 to 0 a multiplier m.
// Base 0: 0.1 ms × m; base 1: 6.4 ms + 0.4 ms × m; base 2: 32 ms + 1.6 ms × m; base 3 (this
// program's extension): 134.4 ms + 6.4 ms × m.
#include <cstdint>
#include <optional>
#include <QLocale>
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"

namespace tvk::iolink {

// The milliseconds of a time code.
double cycleTimeMs(uint8_t code);

// The code of a device's minimum cycle time typed in the create-device dialog (0.4 to 400.4 ms; a
// value within 0.05 ms below a step counts as that step). Empty with the message otherwise.
std::optional<uint8_t> deviceCycleTimeCode(double milliseconds, QString* error = nullptr);

// The milliseconds of a cycle time typed on the settings page or in the create-device dialog
// (ReadDecimalEntry; languageId the interface language, in whose notation it is read). Nothing for
// any other text.
std::optional<double> cycleTimeEntry(const QString& text, const QLocale& locale = QLocale(), int32_t languageId = 0);

// The code of the master cycle time typed on the settings page (0.01 ms tolerance). Empty with the
// message for a time no code stands for: "CycleTime too short" for a negative time, "CycleTime too
// long: 396.8 ms at most" for 400 ms and more (and beyond the longest step), "CycleTime between two
// steps: 6.8 ms or 7.2 ms" for a time between two steps (7 ms), which is never rounded.
inline constexpr double kLongestMasterCycleMs = 400;
inline constexpr uint8_t kLongestMasterCycleCode = 0xE9;   // 396.8 ms
std::optional<uint8_t> masterCycleTimeCode(double milliseconds, QString* error = nullptr);

// What the user typed for a device without a description file.
struct GenericDeviceInput {
    QString vendorName;
    QString vendorId;
    QString deviceName;
    QString deviceId;
    uint32_t pdInBits = 0;
    uint32_t pdOutBits = 0;
    double minCycleTimeMs = 2.3;
    bool isduSupported = false;
    bool revision11 = false;
};

// Describes the device in the standard's encodings. Returns the message of the first input that is
// out of range (and leaves the description partly written), or an empty text.
QString makeGenericDevice(const GenericDeviceInput& input, IOLINKDEVICEDESCRIPTION& description);

} // namespace tvk::iolink
