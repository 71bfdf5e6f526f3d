/*
 * Supplies the English texts of the terminal views by number. The pairs listed here are handed to
 * libraryViewStrings, and TermViewBase looks texts up in the resulting table when it sets captions
 * or answers stringOf.
 */
#include "views/term/base/TermStrings.h"

#include "viewkit/ViewStrings.h"

namespace tvk::term {

// The table is a function-local static: it is built at the first call, not at program start, and
// C++ guarantees a single initialisation even when threads call at once. Later calls return the
// same object.
const StringTable& termStrings()
{
    // An id is the link between a caption and its text, so a number changed here has to change in
    // the views that ask for it. Entries are grouped by kind of terminal and not sorted by id;
    // 3482, for example, stands before 3456. The texts go to the screen as written, units and
    // signs included.
    static const StringTable table = libraryViewStrings({
        // Up/down counter: tab captions ("Channel 1" ...).
        {2279, QStringLiteral("Channel")},
        // SSI encoder.
        {2960, QStringLiteral("Gray-binary number conversion")},
        {2961, QStringLiteral("Alternate output format")},
        {2962, QStringLiteral("Data length (0-32 Bits)")},
        {2963, QStringLiteral("1 MHz")},
        {2964, QStringLiteral("250 KHz")},
        {2965, QStringLiteral("125 KHz")},
        {2966, QStringLiteral("100 KHz")},
        {2967, QStringLiteral("83 KHz")},
        {2968, QStringLiteral("71 KHz")},
        {2969, QStringLiteral("62.5 KHz")},
        {2970, QStringLiteral("Synchronous mode")},
        {2971, QStringLiteral("Single-turn evaluation of the sensor")},
        {2972, QStringLiteral("Disable Frame-Error")},
        // PWM output.
        {3010, QStringLiteral("PWMH-mode")},
        {3011, QStringLiteral("PWML-mode")},
        {3012, QStringLiteral("Frq-Cnt-PWM-mode")},
        {3013, QStringLiteral("Frq-Cnt-puls-mode")},
        {3014, QStringLiteral("Cnt-Cnt-PWM-mode")},
        {3015, QStringLiteral("Period for PWM mode")},
        {3016, QStringLiteral("Duty Cycle")},
        {3017, QStringLiteral("Pulse duration for Frq-Cnt-PWM")},
        // Incremental encoders.
        {3040, QStringLiteral("Signals A,B,C are output in statusbyte")},
        {3043, QStringLiteral("Period measurement activated")},
        {3044, QStringLiteral("Counter mode enabled")},
        {3045, QStringLiteral("4-fold")},
        {3046, QStringLiteral("1-fold")},
        {3047, QStringLiteral("2-fold")},
        {3451, QStringLiteral("Counter inhibit with low-level at Gate-input")},
        {3454, QStringLiteral("Frequency measurement activated")},
        {3455, QStringLiteral("Frequency window [ms]")},
        {3482, QStringLiteral("Evaluation")},
        // Up/down counter.
        {3456, QStringLiteral("Up/Down counter (pulse generator)")},
        {3457, QStringLiteral("Evaluate rising edge")},
        {3458, QStringLiteral("Evaluate falling edge")},
        {3459, QStringLiteral("Negative logic for outputs")},
        {3460, QStringLiteral("Lach is active at positive level")},
        {3461, QStringLiteral("Lach is active at negative level")},
        {3462, QStringLiteral("Line operation")},
        {3463, QStringLiteral("Pulse duration Ti [µs]")},
        {3464, QStringLiteral("Hold-up time Tv [µs]")},
        {3465, QStringLiteral("Period Td [µs]")},
        // Pulse train output.
        {3502, QStringLiteral("Ramp function activated")},
        {3503, QStringLiteral("Ramp basic frequency 1000Hz/sec")},
        {3504, QStringLiteral("Direct imput mode")},
        {3505, QStringLiteral("User switching mode")},
        {3506, QStringLiteral("Fundamental frequency")},
        {3507, QStringLiteral("Ramp time constant (rising)")},
        {3508, QStringLiteral("Ramp time constant (falling)")},
        {3509, QStringLiteral("Frequency factor [Digit x 10mHz] ")},
        {3510, QStringLiteral("Frequency modulation")},
        {3511, QStringLiteral("Pulse direction selection")},
        {3512, QStringLiteral("Incremental decoder")},
        {3513, QStringLiteral("Negativ logic")},
        {3515, QStringLiteral("Linear path control")},
    });
    // The reference stays good until the statics are destroyed at program end, so callers need no
    // copy of the table during normal running.
    return table;
}

} // namespace tvk::term
