/*
 * Sets up the shared serial view for an RS232 terminal whose 22-byte length is coupled with the
 * extended interface. form6591 names the frames and options, layoutFor gives one register mapping
 * for every order number, and orderRules changes only what the form shows. Hiding a control
 * therefore does not alter how the registers are read or written.
 */
#include "views/term/serialcomm/clsQT6591.h"

#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term {

using namespace serial;

namespace {

const QString kVariant0100 = QStringLiteral("QT6521-0100");

SerialForm form6591()
{
    SerialForm f;
    f.optionArray = QStringLiteral("opt6591Frame");
    // The frame names carry the prefixes of three terminals, so setFrames, which takes one prefix,
    // does not fit. Number 5 is left out: it is the timeout frame elsewhere, and this form has
    // none.
    f.lengthFrame = {QStringLiteral("QT6591_Frame"), 0};
    f.featureFrame = {QStringLiteral("QT6591_Frame"), 1};
    f.baudFrame = {QStringLiteral("QT6551_Frame"), 2};
    f.dataFrame = {QStringLiteral("QT6551_Frame"), 3};
    f.stopFrame = {QStringLiteral("QT6551_Frame"), 4};
    f.actionFrame = FrameName{QStringLiteral("QT6521_Frame"), 6};
    f.factoryEnglish = QStringLiteral("Set factory settings");
    f.baudOptions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    f.lengthOptions = lengthOptions(LengthRule::Coupled);
    f.features = nineFeatures("RTS/CTS aktiviert", 2994, "");
    f.tab1German = QStringLiteral("RS232-Schnittstellenparameter");
    f.tab1EnglishId = 2979;
    return f;
}

} // namespace

clsQT6591::clsQT6591(QWidget* parent) : SerialViewBase(form6591(), parent)
{
    UserControl_Initialize();
}

SerialLayout clsQT6591::layoutFor(const QString&) const
{
    // The variant 0100 shows the basic controls only; what it shows is written like the rest.
    return {0xF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 5}, {5, 6}, {7, 8}},
            LengthRule::Coupled};
}

std::vector<OrderRule> clsQT6591::orderRules() const
{
    using W = OrderRule::When;
    // These are the controls beyond the basic set: the three highest baud rates, boxes 6 and 7,
    // and one length option.
    QStringList extendedOnly = members(QStringLiteral("optBaud"), 7, 9);
    extendedOnly << QStringLiteral("chkFeature_6") << QStringLiteral("chkFeature_7") << QStringLiteral("opt6591Frame_12");
    // The first rule holds for each order number, and of the other two exactly one applies, since
    // they test the same variant in opposite ways.
    return {
        {W::Always, QString(), {QStringLiteral("chkFeature_8")}, {}, {}, {}, 0},
        {W::IsNot, kVariant0100, members(QStringLiteral("optBaud"), 0, 3), {}, {}, members(QStringLiteral("optBaud"), 4, 9),
         1440},
        {W::Is, kVariant0100, extendedOnly, {}, {}, {}, 0},
    };
}

} // namespace tvk::term
