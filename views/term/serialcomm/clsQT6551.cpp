/*
 * Serves several order numbers with one form that holds every control of the largest layout.
 * layoutFor picks the register mapping by order number, and orderRules takes away the controls an
 * order number does not have. The two must be changed together, or a visible control would have no
 * place in the registers.
 */
#include "views/term/serialcomm/clsQT6551.h"

#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term {

using namespace serial;

namespace {

SerialForm form6551()
{
    SerialForm f;
    f.optionArray = QStringLiteral("opt6551Frame");
    setFrames(f, QStringLiteral("QT6551_Frame"));
    f.baudOptions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    f.lengthOptions = lengthOptions(LengthRule::Extended);
    f.features = nineFeatures("RTS/CTS aktiviert", 2994, "");
    f.tab1German = QStringLiteral("RS232-Schnittstellenparameter");
    f.tab1EnglishId = 2979;
    return f;
}

} // namespace

clsQT6551::clsQT6551(QWidget* parent) : SerialViewBase(form6551(), parent)
{
    UserControl_Initialize();
}

SerialLayout clsQT6551::layoutFor(const QString& displayName) const
{
    // The extended layout reads a four-bit baud code, which the codes 8 and 9 need. Box 6 has no
    // pair here, and box 5 sets bit 6, not bit 5.
    if (displayName == QLatin1String("QT6591-0000") || displayName == QLatin1String("QT6551-0122"))
        return {0xF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 5}, {5, 6}, {7, 8}},
                LengthRule::Extended};
    // Three bits are enough for the codes 0 to 6. Boxes 6 and 7 have no bit in this layout.
    SerialLayout basic{0x7, {0, 1, 2, 3, 4, 5, 6}, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}},
                       LengthRule::Basic};
    // The RS485 terminal shows its point-to-point box here: it sets R34 bit 5.
    if (displayName == QLatin1String("QT6521-0000"))
        basic.features.push_back({8, 5});
    return basic;
}

std::vector<OrderRule> clsQT6551::orderRules() const
{
    using W = OrderRule::When;
    QStringList extendedOnly = members(QStringLiteral("optBaud"), 7, 9);
    extendedOnly << QStringLiteral("chkFeature_6") << QStringLiteral("chkFeature_7") << QStringLiteral("opt6551Frame_12");
    // The conditions do not exclude one another: for "QT6551-0000" the first, second and fourth
    // hold, for "QT6551-0122" the first and third.
    return {
        {W::IsNot, QStringLiteral("QT6521-0000"), {QStringLiteral("chkFeature_8")}, {}, {}, {}, 0},
        {W::IsNot, QStringLiteral("QT6551-0122"), extendedOnly, {}, {}, {}, 0},
        {W::Is, QStringLiteral("QT6551-0122"), members(QStringLiteral("optBaud"), 0, 3), {}, {},
         members(QStringLiteral("optBaud"), 4, 9), 1440},
        {W::Is, QStringLiteral("QT6551-0000"), members(QStringLiteral("optBaud"), 0, 1), {}, {},
         members(QStringLiteral("optBaud"), 2, 9), 740},
    };
}

} // namespace tvk::term
