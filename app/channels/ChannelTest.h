#pragma once
// The Test of the channel dialogs, without a window: open the port of the channel's device object
// and read two registers of the coupler (position 0, table 9, registers 0 and 1) until a read
// succeeds, at most four reads. A port that does not open is a failed Test.
#include <cstdint>
#include <functional>
#include <QString>

#include "interfaces/DeviceObj.h"

namespace tvk::channels {

inline constexpr int kTestReads = 4;

struct ChannelTestOutcome {
    bool portOpened = false;
    int reads = 0;
    // The device error code of the last read; ComErrNotSent when the port did not open (or there is
    // no device object): no read was sent.
    int32_t code = ComErrNo;
    QString openError;   // why the port did not open, when the device object tells
    bool succeeded() const { return portOpened && code == ComErrNo; }
};

// between runs before each read after the first (the dialogs let waiting window messages run).
ChannelTestOutcome testChannel(IHvDeviceObj* device, const std::function<void()>& between = {});

// The texts of the Test's report, the same in both languages.
QString testTitle();          // "Test communication"
QString testSuccessText();    // "Communication with coupler successful"
// "No communication with coupler!", two line breaks, "Code: " and the code in decimal; for a port
// that did not open, a line with the reason follows when it is known.
QString testFailureText(const ChannelTestOutcome& outcome);

} // namespace tvk::channels
