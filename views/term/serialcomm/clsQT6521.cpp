/*
 * Sets up the shared serial view for an RS485 terminal and adds a timeout kept in R36. form6521
 * describes the controls, layoutFor says how they map to register bits, and orderRules adapts the
 * form to the order number. The timeout runs beside this through moreDataToView and
 * moreViewToData; it is shown for one variant only, so the display rules and the write step must
 * agree on that variant.
 */
#include "views/term/serialcomm/clsQT6521.h"

#include "views/term/serialcomm/BasicSerialForm.h"

#include "platform/forms/MsgBox.h"

namespace tvk::term {

using namespace serial;

namespace {

const QString kVariant0100 = QStringLiteral("QT6521-0100");
// Both limits are in milliseconds, the unit R36 holds, so no scaling takes place between field and
// register.
constexpr int64_t kTimeoutMin = 6;
constexpr int64_t kTimeoutMax = 1536;

SerialForm form6521()
{
    SerialForm f;
    const QString frames = QStringLiteral("QT6521_Frame");
    f.optionArray = QStringLiteral("opt6521Frame");
    setFrames(f, frames);
    f.timeoutFrame = FrameName{frames, 5};
    f.actionFrame = FrameName{frames, 6};
    f.actionEnglish = QStringLiteral("Action");
    f.factoryEnglish = QStringLiteral("Set Factory Settings");
    f.baudOptions = {4, 5, 6, 7, 8, 9};
    f.lengthOptions = lengthOptions(LengthRule::Coupled);
    f.features = nineFeatures("Halbduplex", 0, "Half duplex");
    f.tab1German = QStringLiteral("RS485-Schnittstellenparameter");
    f.tab1EnglishLiteral = QStringLiteral("RS485 Interface Parameters");
    return f;
}

} // namespace

clsQT6521::clsQT6521(QWidget* parent) : SerialViewBase(form6521(), parent)
{
    UserControl_Initialize();
}

SerialLayout clsQT6521::layoutFor(const QString&) const
{
    // Box and bit numbers part ways after 4: box 8 is bit 5, box 5 is bit 6 and box 7 is bit 8.
    // Box 6 and bit 7 have no pair, as the extended interface goes with the 22-byte length under
    // the coupled rule.
    return {0xF, {4, 5, 6, 7, 8, 9}, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 5}, {5, 6}, {7, 8}},
            LengthRule::Coupled};
}

std::vector<OrderRule> clsQT6521::orderRules() const
{
    using W = OrderRule::When;
    const QString frames = QStringLiteral("QT6521_Frame");
    // Together the two calls name boxes 0 to 4 and 6 to 8, which leaves out box 5 alone.
    QStringList locked = members(QStringLiteral("chkFeature"), 0, 4);
    locked << members(QStringLiteral("chkFeature"), 6, 8);
    // The first two rules are opposites on the same variant: frame 5, the timeout, is hidden for
    // every order number but 0100.
    return {
        {W::IsNot, kVariant0100, {frames + QStringLiteral("_5")}, {}, {}, {}, 0},
        {W::Is, kVariant0100,
         {frames + QStringLiteral("_0"), frames + QStringLiteral("_1"), frames + QStringLiteral("_3"),
          frames + QStringLiteral("_4")},
         {frames + QStringLiteral("_2"), frames + QStringLiteral("_5")}, {}, {}, 0},
        {W::Is, QStringLiteral("QT6521-9191"), {}, {}, locked, {}, 0},
    };
}

void clsQT6521::moreDataToView()
{
    showNumber(QStringLiteral("txtTimeout"), cell(36) & 0xFFFF);
}

bool clsQT6521::moreViewToData()
{
    // Only the variant 0100 shows the timeout; the others keep R36 as read.
    if (deviceName() != kVariant0100)
        return true;
    // Without a usable entry the step ends here with false, before R36 is touched.
    const auto entered = fieldEntry(QStringLiteral("txtTimeout"), QStringLiteral("Timeout"));
    if (!entered)
        return false;
    int64_t t = entered->rounded();
    const QString title = QStringLiteral("QT6521: Timeout");
    // The limits are compared with the number as entered, not with the rounded t. A value outside
    // them is replaced and told, not refused: 3 becomes 6, 2000 becomes 1536, and the step still
    // returns true.
    if (entered->compare(kTimeoutMin) < 0) {
        forms::MsgBox::show(this, QStringLiteral("Der Timeout-Wert wird auf 6 ms gesetzt, da der Wert zu klein ist."),
                            title);
        t = kTimeoutMin;
    } else if (entered->compare(kTimeoutMax) > 0) {
        forms::MsgBox::show(this,
                            QStringLiteral("Der Timeout-Wert wird auf 1536 ms gesetzt, da der Wert zu gross ist."),
                            title);
        t = kTimeoutMax;
    }
    // After the limits t lies between 6 and 1536, so the narrowing cast loses nothing.
    cell(36) = static_cast<int32_t>(t);
    return true;
}

} // namespace tvk::term
