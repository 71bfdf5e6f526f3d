#include "views/termhw/stepper/StepperCalculator.h"

#include <algorithm>
#include <cmath>

#include "views/termhw/pagebase/EditPattern.h"

namespace tvk::termhw::stepper {

namespace {

// a / b into target; a division without a result leaves target as it was.
void divideInto(double& target, double a, double b)
{
    if (b != 0 && std::isfinite(a / b))
        target = a / b;
}

} // namespace

void StepperCalculator::fromRegister(Record& r, bool velocity, double m) const
{
    r[2] = velocity ? velocityFromRegister(r[0], ev, clock) : accelFromRegister(r[0], ea, ev, clock);
    divideInto(r[3], r[2], m);
    divideInto(r[4], r[3], fullSteps);
    r[1] = r[4] * feedPerRev;
}

void StepperCalculator::toRegister(Record& r, bool velocity) const
{
    divideInto(r[4], r[1], feedPerRev);
    r[3] = r[4] * fullSteps;
    r[2] = r[3] * microsteps;
    const double x = velocity ? velocityToRegister(r[2], ev, clock) : accelToRegister(r[2], ea, ev, clock);
    if (!std::isfinite(x))
        return;
    // Registers of 0..2047: a computed value above it becomes 2047, whatever its size.
    r[0] = x > kRegisterMax ? kRegisterMax : static_cast<double>(roundHalfEven(x));
}

void StepperCalculator::chooseStepCode()
{
    Record& limit = q[kVelocityLimit];
    Record& wanted = q[kMaxVelocity];
    for (int i = 0; i <= 6; ++i) {
        limit[0] = kRegisterMax;
        fromRegister(limit, true, std::pow(2.0, i));
        if (i == 0 && wanted[1] > limit[1])
            wanted[1] = limit[1];
        if (wanted[1] <= limit[1])
            stepCode = i;
    }
}

double StepperCalculator::calculate(int mode, int quantity, int index, const UserRegisters& regs,
                                    const std::array<std::optional<double>, kBoxCount>& boxes)
{
    // 1..3: the numbers of the boxes; one without a number, or a negative rate, keeps its value.
    for (int i = 0; i < kBoxCount; ++i) {
        std::optional<double> v = boxes[static_cast<size_t>(i)];
        if (!v)
            continue;
        if (i == kBoxProcessData) {
            if (*v > 32767)
                v = 32767;
        } else if (*v < 0) {
            continue;
        }
        box[static_cast<size_t>(i)] = *v;
    }
    motorCurrent = box[kBoxCurrent];
    feedPerRev = box[kBoxFeed];
    // 5: from the register copy.
    fullSteps = regs[33];
    encoderIncrements = regs[34];
    stepCode = regs[46];
    q[kMinVelocity][0] = regs[38];
    q[kMaxVelocity][0] = regs[39];
    q[kMaxAcceleration][0] = regs[40];
    q[kMaxDeceleration][0] = regs[58];
    q[kAccelThreshold][0] = regs[41];
    // 6.
    q[kActVelocity][0] = box[kBoxProcessData];
    q[kMinVelocity][1] = box[kBoxMinVelocity];
    q[kMaxVelocity][1] = box[kBoxMaxVelocity];
    q[kMaxAcceleration][1] = box[kBoxMaxAccel];
    q[kMaxDeceleration][1] = box[kBoxMaxDecel];
    // 7.
    if (mode != 0) {
        fullSteps = box[kBoxFullSteps];
        encoderIncrements = box[kBoxEncoder];
        chooseStepCode();
    }
    if (stepCode < 0 || stepCode > 6)
        stepCode = std::clamp(stepCode, 0, 6);
    microsteps = std::pow(2.0, stepCode);
    q[kVelocityLimit][0] = kRegisterMax;
    fromRegister(q[kVelocityLimit], true, microsteps);
    accelLimit[0] = kRegisterMax;
    fromRegister(accelLimit, false, microsteps);
    microstepsPerRev = microsteps * fullSteps;
    currentCapped = motorCurrent > maxCoilCurrent;
    if (currentCapped) {
        motorCurrent = maxCoilCurrent;
        box[kBoxCurrent] = maxCoilCurrent;
    }
    divideInto(currentPercent, motorCurrent * 100.0, maxCoilCurrent);
    if (mode == 2) {
        toRegister(q[kMinVelocity], true);
        toRegister(q[kMaxVelocity], true);
        toRegister(q[kMaxAcceleration], false);
        toRegister(q[kMaxDeceleration], false);
        actualPercent = std::fabs(box[kBoxProcessData]) / 32767.0 * 100.0;
    }
    fromRegister(q[kMinVelocity], true, microsteps);
    fromRegister(q[kMaxVelocity], true, microsteps);
    fromRegister(q[kMaxAcceleration], false, microsteps);
    fromRegister(q[kMaxDeceleration], false, microsteps);
    fromRegister(q[kAccelThreshold], false, microsteps);
    Record& act = q[kActVelocity];
    act[0] = std::fabs(act[0]) / 32767.0 * 2047.0;
    if (act[0] > q[kMaxVelocity][0])
        act[0] = q[kMaxVelocity][0];
    fromRegister(act, true, microsteps);
    divideInto(scaleFactor, feedPerRev, microstepsPerRev);
    referenceVelocity = 32767.0 * 3.812951 * scaleFactor;
    if (quantity < 0 || quantity >= kQuantityCount || index < 0 || index > 4)
        return 0;
    return q[static_cast<size_t>(quantity)][static_cast<size_t>(index)];
}

std::map<int, int32_t> StepperCalculator::registerValues() const
{
    std::map<int, int32_t> out;
    auto put = [&out](int reg, double value) {
        if (!std::isfinite(value))
            return;
        const int64_t r = roundHalfEven(value);
        if (r >= -32768 && r <= 32767)
            out[reg] = static_cast<int32_t>(r);
    };
    put(46, stepCode);
    put(33, fullSteps);
    put(34, encoderIncrements);
    put(35, currentPercent);
    put(36, currentPercent);
    put(38, q[kMinVelocity][0] == 0 ? 1 : q[kMinVelocity][0]);
    put(39, q[kMaxVelocity][0] == 0 ? 1 : q[kMaxVelocity][0]);
    put(40, q[kMaxAcceleration][0]);
    put(58, q[kMaxDeceleration][0]);
    put(41, q[kAccelThreshold][0]);
    return out;
}

Mechanics StepperCalculator::mechanics() const
{
    Mechanics m;
    m.feedPerRev = feedPerRev;
    m.fullSteps = fullSteps;
    m.microsteps = microsteps;
    m.encoderIncrements = encoderIncrements;
    m.ev = ev;
    m.ea = ea;
    m.clock = clock;
    return m;
}

} // namespace tvk::termhw::stepper
