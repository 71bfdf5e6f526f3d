#include "views/termhw/stepper/StepperCalculator.h"

#include <algorithm>
#include <cmath>

#include "viewkit/Captions.h"
#include "viewkit/RegisterEntry.h"
#include "views/termhw/pagebase/EditPattern.h"

namespace tvk::termhw::stepper {

namespace {

// a / b into target; a division without a result leaves target as it was.
void divideInto(double& target, double a, double b)
{
    if (b != 0 && std::isfinite(a / b))
        target = a / b;
}

// The least number at `decimals` that lies above `edge`.
double leastAbove(double edge, int decimals)
{
    const double step = std::pow(10.0, -decimals);
    double v = atDecimals(std::ceil(edge / step) * step, decimals);
    if (v <= edge)
        v = atDecimals(v + step, decimals);
    return v;
}

// What register value 1 stands for, as the least a box names: at the box's decimals, and never 0.
// Typed, it gives register value 1 (or, where one register step is finer than the box's decimals, a
// register that stands for it within them), so the least a message names is taken as typed.
double leastTaken(double registerOne, int decimals)
{
    return std::max(atDecimals(registerOne, decimals), std::pow(10.0, -decimals));
}

// The range of a box for a typed number, in the box's unit and at its decimals.
struct BoxRange {
    double min = 0;
    std::optional<double> max;
    bool stepDependent = false;   // its limits follow the step width the calculation chooses
};

} // namespace

std::vector<CalcRefusal> StepperCalculator::checkEntries(const UserRegisters& regs, const CalcEntries& e) const
{
    const int32_t language = e.languageId;
    std::array<std::optional<double>, kBoxCount> numbers{};
    for (int i = 0; i < kBoxCount; ++i)
        numbers[static_cast<size_t>(i)] = readNumber(e.texts[static_cast<size_t>(i)], language);
    StepperCalculator trial = *this;
    trial.calculate(2, 0, 0, regs, numbers);

    auto outside = [&](int box, const BoxRange& r) {
        const std::optional<double>& v = numbers[static_cast<size_t>(box)];
        const int d = kBoxDecimals[static_cast<size_t>(box)];
        return v && (atDecimals(*v, d) < r.min || (r.max && atDecimals(*v, d) > atDecimals(*r.max, d)));
    };

    // The ranges that need no calculation.
    std::array<BoxRange, kBoxCount> ranges{};
    ranges[kBoxCurrent] = {leastAbove(maxCoilCurrent * 0.005, 2), maxCoilCurrent};   // R35, R36 at least 1 %
    ranges[kBoxFeed] = {leastAbove(0, 3), std::nullopt};
    ranges[kBoxFullSteps] = {1, static_cast<double>(e.fullStepsMax)};
    ranges[kBoxEncoder] = {1, static_cast<double>(e.encoderMax)};
    ranges[kBoxMinVelocity] = {leastAbove(0, 3), std::nullopt, true};
    ranges[kBoxMaxVelocity] = {leastAbove(0, 3), std::nullopt};
    ranges[kBoxMaxAccel] = {leastAbove(0, 3), std::nullopt, true};
    ranges[kBoxProcessData] = {-32768, 32767.0};
    ranges[kBoxMaxDecel] = ranges[kBoxMaxAccel];
    const bool mechanicsRead = numbers[kBoxFeed] && numbers[kBoxFullSteps] && !outside(kBoxFeed, ranges[kBoxFeed])
        && !outside(kBoxFullSteps, ranges[kBoxFullSteps]) && trial.mechanicsUsable();
    // What one register value stands for at a step width (microsteps per full step).
    auto registerOne = [&trial](bool velocity, double microstepsPerFullStep) {
        Record r{};
        r[0] = 1;
        trial.fromRegister(r, velocity, microstepsPerFullStep);
        return r[1];
    };
    // The fastest the terminal runs: register value 2047 at full step; the slowest, register value
    // 1 at the finest step width, which so slow a speed chooses.
    if (mechanicsRead) {
        ranges[kBoxMaxVelocity].max = velocityFromRegister(kRegisterMax, ev, clock) / trial.fullSteps * trial.feedPerRev;
        ranges[kBoxMaxVelocity].min = leastTaken(registerOne(true, std::pow(2.0, 6)), kBoxDecimals[kBoxMaxVelocity]);
    }
    // The step width follows the maximum velocity: the one typed when it is taken; beside a refused
    // one, the one the page holds, so that the rates typed with it are judged (and named) too
    // rather than passed over until the maximum is corrected.
    const bool velocityTaken = numbers[kBoxMaxVelocity] && !outside(kBoxMaxVelocity, ranges[kBoxMaxVelocity]);
    std::array<std::optional<double>, kBoxCount> stepBoxes = numbers;
    if (!velocityTaken)
        stepBoxes[kBoxMaxVelocity] = box[kBoxMaxVelocity];
    StepperCalculator stepTrial = *this;
    stepTrial.calculate(2, 0, 0, regs, stepBoxes);
    const bool stepKnown = mechanicsRead && (velocityTaken || box[kBoxMaxVelocity] > 0);
    // Register units per mm/s² at the chosen step width: a rate whose register comes out below a
    // half rounds to 0. The least of a rate is what register value 1 stands for there.
    double accelUnits = 0;
    if (stepKnown) {
        ranges[kBoxMinVelocity] = {leastTaken(registerOne(true, stepTrial.microsteps), kBoxDecimals[kBoxMinVelocity]),
                                   stepTrial.q[kVelocityLimit][1], true};
        accelUnits = accelToRegister(trial.fullSteps * stepTrial.microsteps / trial.feedPerRev, ea, ev, clock);
        const double least = accelUnits > 0
            ? leastTaken(registerOne(false, stepTrial.microsteps), kBoxDecimals[kBoxMaxAccel])
            : ranges[kBoxMaxAccel].min;
        ranges[kBoxMaxAccel] = {least, stepTrial.accelLimit[1], true};
        ranges[kBoxMaxDecel] = ranges[kBoxMaxAccel];
    }

    auto limitText = [&](int box, double v) {
        const int d = kBoxDecimals[static_cast<size_t>(box)];
        const QString& unit = e.units[static_cast<size_t>(box)];
        return formatNumber(v, d, d, language) + (unit.isEmpty() ? QString() : u' ' + unit);
    };
    const QString stepWidth = QStringLiteral("1/") + QString::number(1 << std::clamp(stepTrial.stepCode, 0, 6));
    std::vector<CalcRefusal> out;
    for (int i = 0; i < kBoxCount; ++i) {
        const auto b = static_cast<size_t>(i);
        const QString& caption = e.captions[b];
        const QString& text = e.texts[b];
        const BoxRange& r = ranges[b];
        const QString min = limitText(i, r.min);
        const QString max = r.max ? limitText(i, *r.max) : QString();
        if (!numbers[b]) {
            out.push_back({i, text.trimmed().isEmpty() ? emptyReason(caption, min, max, language)
                                                       : notANumberReason(caption, text, min, max, language)});
            continue;
        }
        const double v = *numbers[b];
        if (r.stepDependent && !stepKnown)
            continue;
        // A rate above 0 whose register would come out as 0.
        if ((i == kBoxMaxAccel || i == kBoxMaxDecel) && v > 0 && roundHalfEven(accelUnits * v) == 0) {
            out.push_back({i, captionedText(caption, lang::pick(language,
                                                                 QStringLiteral("\"%1\" ergibt bei der Schrittweite %2 "
                                                                                "den Registerwert 0; erwartet wird eine "
                                                                                "Zahl zwischen %3 und %4"),
                                                                 QStringLiteral("\"%1\" gives the register value 0 at the "
                                                                                "step width %2; enter a number between "
                                                                                "%3 and %4"))
                                                          .arg(text.trimmed(), stepWidth, min, max))});
            continue;
        }
        // A box the page filled holds what the terminal holds; only a rate whose most follows the
        // chosen step width can lie beyond it.
        const int d = kBoxDecimals[b];
        const bool refused = e.typed[b] ? outside(i, r)
                                        : r.stepDependent && r.max && atDecimals(v, d) > atDecimals(*r.max, d);
        if (!refused)
            continue;
        QString why = r.max ? outOfRangeReason(caption, text, min, max, language)
                            : belowMinimumReason(caption, text, min, language);
        if (r.stepDependent)
            why += lang::pick(language, QStringLiteral(" bei der Schrittweite %1"), QStringLiteral(" at the step width %1"))
                       .arg(stepWidth);
        out.push_back({i, why});
    }
    return out;
}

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
