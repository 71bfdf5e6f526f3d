#pragma once
// The application-parameter calculator of the stepper page: turns the mechanics of an application
// (coil current, feed per revolution, full steps, wanted velocities and accelerations) into
// register values and shows what the register values mean in physical units. Plain code: the page
// hands it the numbers of its nine boxes and its register copy, and binds the results.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>
#include <QString>

#include "views/termhw/stepper/StepperRules.h"

namespace tvk::termhw::stepper {

// Boxes of the calculator.
enum CalcBox { kBoxCurrent = 0, kBoxFeed, kBoxFullSteps, kBoxEncoder, kBoxMinVelocity, kBoxMaxVelocity,
               kBoxMaxAccel, kBoxProcessData, kBoxMaxDecel, kBoxCount };
// Quantities (element 0 register units, 1 mm/s or mm/s², 2 microsteps, 3 full steps, 4 revolutions).
enum CalcQuantity { kMinVelocity = 0, kMaxVelocity, kMaxAcceleration, kAccelThreshold, kVelocityLimit,
                    kActVelocity, kMaxDeceleration, kQuantityCount };

using Record = std::array<double, 5>;
using UserRegisters = std::array<int32_t, 64>;

// The decimals each box shows (current 0.0#, feed 0.0##, counts whole, rates 0.000).
inline constexpr std::array<int, kBoxCount> kBoxDecimals{2, 3, 0, 0, 3, 3, 3, 0, 3};

// What the page hands the check of its boxes.
struct CalcEntries {
    std::array<QString, kBoxCount> texts;     // as the boxes hold them
    std::array<bool, kBoxCount> typed{};      // changed by the user since the page put its text there
    std::array<QString, kBoxCount> captions;  // the boxes' labels
    std::array<QString, kBoxCount> units;     // their unit labels
    int32_t fullStepsMax = 32767;             // what R33 and R34 take
    int32_t encoderMax = 32767;
    int32_t languageId = 7;
};

// A box whose number the calculation cannot turn into registers, and why.
struct CalcRefusal {
    int box = 0;
    QString reason;
};

class StepperCalculator {
public:
    // One calculation (mode 0: the meaning of the registers; 2: registers from the boxes). boxes
    // holds the numbers of the nine boxes; a box without a number keeps its last value. Returns
    // element index of the quantity, 0 outside the tables.
    double calculate(int mode, int quantity, int index, const UserRegisters& regs,
                     const std::array<std::optional<double>, kBoxCount>& boxes);

    // Checks the boxes before a calculation from them hands registers over. A box that holds no
    // number, or that the user typed a number outside its range into, is refused with its range; so
    // is a rate that the terminal cannot run at the step width the calculation chooses (above what
    // register value 2047 gives, the most named), and a rate above 0 whose register would come out
    // as 0 (the least named). Ranges compare at the decimals the boxes show. The process-data value
    // is a signed word. No refusal: the calculation may hand its registers over. Changes nothing.
    std::vector<CalcRefusal> checkEntries(const UserRegisters& regs, const CalcEntries& entries) const;

    // The register values of the last calculation for R33..R41, R58 and R46, as CalcToRegisters
    // hands them to the register controls; a value that does not fit in 16 bits is left out.
    std::map<int, int32_t> registerValues() const;

    // State after a calculation.
    std::array<double, kBoxCount> box{};
    std::array<Record, kQuantityCount> q{};
    Record accelLimit{};
    double motorCurrent = 0;
    double feedPerRev = 0;
    double fullSteps = 0;
    double encoderIncrements = 0;
    int32_t stepCode = 0;
    double microsteps = 0;
    double microstepsPerRev = 0;
    double currentPercent = 0;
    double scaleFactor = 0;
    double referenceVelocity = 0;
    double actualPercent = 0;
    bool currentCapped = false;

    // Constants of the terminal and the type.
    double maxCoilCurrent = 5.0;
    double clock = kClock;
    double ev = kDefaultFactorSpeed;
    double ea = kDefaultFactorAccel;

    // The mechanics of the last calculation, for the online drive and the path-control fields.
    Mechanics mechanics() const;
    // Whether the last calculation had a feed and a number of full steps to compute registers from.
    bool mechanicsUsable() const { return feedPerRev > 0 && fullSteps > 0; }

private:
    void fromRegister(Record& r, bool velocity, double microstepsPerFullStep) const;
    void toRegister(Record& r, bool velocity) const;
    void chooseStepCode();
};

} // namespace tvk::termhw::stepper
