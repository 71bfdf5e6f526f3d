#pragma once
// The register rules of the counter, analog, watchdog, current-limit and temperature views, apart
// from their widgets: the code tables of their option groups and lists, and the conversions
// between register values and the numbers the user sees.
#include <cstdint>
#include <optional>
#include <QString>

#include "views/term/base/RegisterRules.h"

namespace tvk::term::rules {

// Counter (R32): options 0 to 3 for the modes 1, 2, 4 and 5 in bits 8 to 10; modes 0, 3, 6 and 7
// show option 0.
CodeField counterModes();

// Output watchdog and fall time: the largest entry in µs (65535 steps of 500 µs), and the register
// for an entry as typed (the nearest step, a half to the even one); nothing below 0 or above the
// largest.
inline constexpr int64_t kMaxWatchdogMicroseconds = 32767500;
std::optional<int32_t> watchdogSteps(const FieldNumber& microseconds);

// Current limit: the largest entries in mA and ms.
inline constexpr int kMaxCurrentMilliamperes = 1500;
inline constexpr int kMaxReactionMilliseconds = 2560;
// Current detection (R5): option k for code k (0..20) and for 65535 - (k - 21) (21..26, codes -1
// to -6); other codes show option 0 ("90 mA").
CodeField currentThresholds();
// The threshold of an option: 90 mA + 7 mA × its code.
int thresholdMilliamperes(int option);

// Filter list of the analog inputs (R37): entry k writes k × 256 (k = 0..7), 4096 (8), 8192 (9).
CodeField inputFilters();
// The entry shown for R37: 1 to 1792 the nearest k × 256 (a half to the even k); 4096 and 8192
// entries 8 and 9; any other value entry 0.
int inputFilterEntryOf(int32_t r37);

// Thermocouple (R32 bits 12 to 15): options 0 to 9 for codes 0 to 9, 10 to 12 for codes 13 to 15;
// codes 10 to 12 show option 0.
CodeField thermocoupleElements();

// Bridge input: options 0 to 6 for the gains 1x to 64x (codes 0, 4, ..., 24 in the low byte of
// R38); other codes show "16x".
CodeField bridgeGains();
// R32 with the voltage-output switch: off clears bits 12 to 15; on keeps a code the terminal
// already has there and sets all four bits when there is none.
int32_t withVoltageOutput(int32_t r32, bool on);

// Measuring terminal: the presentation follows bits 12 to 15 (0x0000, 0x1000, 0x2000, 0x5000;
// others show "Scaled"); the interval the low byte of R33 (0, 2, 4, 8, 16; others "Abgeschaltet").
CodeField presentations();
// R32 with the presentation put in: bits 12 to 14 from the field, bit 15 as read.
int32_t withPresentation(int32_t r32, int32_t applied);
CodeField compensationIntervals();

// Resistance thermometers (R32 bits 12 to 15). QT3052: options 0 to 6 for codes 0 to 6, 7 for 14,
// 8 for 15, 9 for 7; other codes show option 8. Variant 9191: options 2, 5, 6, 7 for codes 2, 5,
// 7, 15; other codes show option 2.
CodeField resistanceElements(bool variant9191);
// The types that offer the Landis&Staefa element (option 9).
bool offersLandisStaefa(const QString& type);
// QT3008 and the NTC view's type: options 0 to 2 for codes 0 to 2; others show option 0.
CodeField threeElements();

// High resolution: option n for element code n (0 to 7, 14 to 38) in bits 8 to 15; others show
// PT100. The filter list: entries 0 to 11 for the codes 10, 11, 0 to 9 in bits 0 to 3 of R37;
// codes 12 to 15 show "50 Hz".
inline constexpr int kHighResolutionOptions = 39;
CodeField highResolutionElements();
CodeField highResolutionFilters();

// NTC view: option n for the element code n in R39 (0, 50 to 62, 100, 101, 200, 255); others show
// "Default = 0".
inline constexpr int kUserDefinedElement = 255;
CodeField ntcElements();
// One row of the user-defined element, R41 to R45: the range of the entry in the field's unit.
struct NtcRow {
    int reg;
    int64_t min;
    int64_t max;
    const char* unit;   // of the range in the message: "" or " °C"
};
inline constexpr NtcRow kNtcRows[] = {
    {41, 500, 20000, ""}, {42, 100, 2000, ""}, {43, 0, 50, " °C"}, {44, -50, 0, " °C"}, {45, 50, 180, " °C"}};
// The text of a row for a register value: R42 in ohm (ten times the value), R44 values 65481 to
// 65535 as -55 to -1, all others as the value.
QString ntcShownText(int reg, int32_t value);
// The register for an entry as typed: R42 the entry / 10 (a half to the even), R44 a negative entry
// as its 16-bit two's complement; nothing when the register value lies outside the row's range.
std::optional<int32_t> ntcRegisterOf(int reg, const FieldNumber& entry);

} // namespace tvk::term::rules
