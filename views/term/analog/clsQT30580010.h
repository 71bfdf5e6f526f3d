#pragma once
// The NTC, potentiometer and b-parameter view: R32 with two scaling bits, the channel-off bit 11
// and the resistance-thermometer type in bits 12 to 15; the element in R39 (NTCs, potentiometer
// modes, default, user-defined); and the user-defined element in R41 to R45 (b parameter, a
// resistance in units of 10 ohm, three temperatures). The window is R32 to R46.
//
// The rows of the user-defined element are enabled while the device has the user-defined element
// (255); only enabled rows are checked and taken, a disabled row keeps the value read.
#include "views/term/analog/clsQT3008.h"

namespace tvk::term {

class OptionGroup;

class clsQT30580010 : public clsQT3008 {
    Q_OBJECT
public:
    explicit clsQT30580010(QWidget* parent = nullptr);

protected:
    TVK_REGISTER_VIEW_STEPS;

private:
    OptionGroup* m_ntcElement = nullptr;
};

} // namespace tvk::term
