/*
 * Builds the table of English texts that the coupler views look up by number, and hands out one
 * shared instance. The coupler entries pass through libraryViewStrings, and what that returns is
 * what callers see. CouplerViewBase gives the table to InitCommonCaptions and applyEnglishCaptions
 * together with the language id, so a control reaches its text through its number. An entry's
 * place in the list therefore carries no meaning, while changing its number cuts off the controls
 * that name it.
 */
#include "views/term/coupler/CouplerStrings.h"

#include "viewkit/ViewStrings.h"

namespace tvk::term::coupler {

const StringTable& couplerStrings()
{
    // The function-local static is built on the first call, and C++ makes that step thread-safe,
    // so the table depends on no start-up order among source files. The numbers have gaps, such as
    // 2584 and 2589, so a text's number can't be derived from its neighbour's. The comments
    // between the entries group them for the reader and have no effect on the lookup.
    static const StringTable table = libraryViewStrings({
        // The checksum line of the service functions: "Checksum: " and the number.
        {kChecksumPrefixId, QStringLiteral("Checksum:")},
        {2531, QStringLiteral("Device diagnostic")},
        // DeviceNet.
        {2540, QStringLiteral("Poll-Mode (produced)")},
        {2541, QStringLiteral("Change of State / Cyclic (produced)")},
        {2542, QStringLiteral("Poll-Mode /COS/ Cyclic (consumed)")},
        {2543, QStringLiteral("Change of State: Inhibit Time [ms]")},
        // Raylink.
        {2560, QStringLiteral("Activate IIO-Interrupt 1 [Byte.Bit]")},
        {2561, QStringLiteral("Activate IIO-Interrupt 2 [Byte.Bit]")},
        {2562, QStringLiteral("Activate IIO-Interrupt 3 [Byte.Bit]")},
        {2563, QStringLiteral("Activate IIO-Interrupt 4 [Byte.Bit]")},
        // Interbus.
        {2570, QStringLiteral("Synchron mode")},
        {2571, QStringLiteral("Support word size 6/7")},
        {2572, QStringLiteral("Support byte size")},
        {2573, QStringLiteral("Free run mode with min. cycle time")},
        {2574, QStringLiteral("Report modul error to the master")},
        {2575, QStringLiteral("Operation mode")},
        // PROFIBUS.
        {2576, QStringLiteral("Maximal length of DP-Diagnostic data")},
        {2577, QStringLiteral("Minimal telegram response time (min TSDR)")},
        // CAN and CANopen.
        {2580, QStringLiteral("Baudrate DIP 7,8 (0,0)")},
        {2581, QStringLiteral("Baudrate DIP 7,8 (1,0)")},
        {2582, QStringLiteral("Baudrate DIP 7,8 (0,1)")},
        {2583, QStringLiteral("Baudrate DIP 7,8 (1,1)")},
        {2585, QStringLiteral("Baud rate")},
        {2586, QStringLiteral("Node class")},
        {2587, QStringLiteral("Guard-time [ms]")},
        {2588, QStringLiteral("Life-Time-Factor")},
        {2590, QStringLiteral("DP and FMS mode")},
        {2591, QStringLiteral("Only DP mode")},
        {2592, QStringLiteral("Only FMS mode")},
        {3483, QStringLiteral("Internal watchdog time [ms]")},
        {3484, QStringLiteral("Auto baud rate detection (active with DIP7,8 == 0,0)")},
        {3488, QStringLiteral("IP Address")},
        {3489, QStringLiteral("SubNet Mask")},
        {3490, QStringLiteral("MSAC_C1 connection activated")},
        {3491, QStringLiteral("MSAC_C2 connections")},
        {3492, QStringLiteral("Max. DPV1 data length [Byte]")},
        {3493, QStringLiteral("Max. input data length [Byte]")},
        {3494, QStringLiteral("Max. output data length [Byte]")},
        {3495, QStringLiteral("Max. diagnosis data length [Byte]")},
        {3496, QStringLiteral("Max. config data length [Byte]")},
        {3497, QStringLiteral("Baud rate watchdog factor [s]")},
        {3498, QStringLiteral("User watchdog factor [DP cycles]")},
        {3499, QStringLiteral("Max. parameter data length [Byte]")},
        {3500, QStringLiteral("Profile")},
        // The Ethernet views' IP settings and DIP-switch calculators.
        {3520, QStringLiteral("Specific IP")},
        {3521, QStringLiteral("IP Settings")},
        {3522, QStringLiteral("Specific IP Settings")},
        {3523, QStringLiteral("DIP Switch Settings")},
        {3524, QStringLiteral("Enter the last desired number of the IP address:")},
        {3525, QStringLiteral("Quelbrin module: DIP Switch Settings")},
        {3526, QStringLiteral("Show")},
    });
    // The reference stays valid until static objects are destroyed at program exit, so callers may
    // keep it without copying the table.
    return table;
}

} // namespace tvk::term::coupler
