#pragma once
// Which outputs a live view zeroes as it leaves them (it closes, loses the focus, the program logs out
// or ends). The zeros switch off what the view may have switched on, so they go to the outputs that
// switch something: the bits of the digital output terminals and the value word of the terminals
// whose output word is what they drive (an analog output, a PWM output, a dimmer, a motor output
// stage). They never go to the words through which a terminal takes commands or acknowledges data,
// since a zero there is a command of its own: the DALI master sends its data-out word as a frame when
// its control byte's toggle bit changes, a serial interface's control byte acknowledges what it
// received and asks it to send, a counter takes its preset on its control bits. So a leave writes
// nothing to
// - the control byte of a complex terminal's channel and the further outputs of a channel mapped as a
//   whole (directions CONTROL and HIDDEN_OUTPUT);
// - any output word of the communication interfaces (DALI, serial, IO-Link, LON, radio, safety
//   connection), of the counter, encoder, SSI and pulse-train terminals (a preset, a set-point the
//   control bits take), of the stepper terminal (its page stops the drive itself) and of the analog
//   inputs (register access through the process image);
// - the outputs of a terminal it does not know.
#include <QString>

#include "native/support/pd/ProcessData.h"

namespace tvk::native {

// The type number of a device by its order number ("QT4264-0000" gives 4264, "QV2334-..." 2334);
// -1 when the name does not begin with two letters and four digits.
int terminalTypeOfName(const QString& deviceName);

// Whether a leave zeroes the variable of the device named deviceName (its node's Name).
bool zeroedOnLeave(const QString& deviceName, const CVarType& variable);

} // namespace tvk::native
