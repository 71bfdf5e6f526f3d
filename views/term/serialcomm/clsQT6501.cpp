/*
 * Describes the RS485 form as data for the shared serial view: the constructor lists the feature
 * boxes with their captions, and layoutFor ties the same box numbers to bits of R34.
 */
#include "views/term/serialcomm/clsQT6501.h"

#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term {

using namespace serial;

clsQT6501::clsQT6501(QWidget* parent)
    : SerialViewBase(basicSerialForm({{0, "Halbduplex", 2993, ""},
                                      {1, "Alternatives Ausgabeformat", 2961, ""},
                                      {2, "Statusbyte einen Zyklus später", 2998, ""},
                                      {3, "XON/XOFF beim Senden der Daten", 2995, ""},
                                      {4, "XON/XOFF beim Empfang der Daten", 2996, ""},
                                      {5, "Punkt zu Punkt Verbindung (RS422)", 2997, ""},
                                      {6, "Kontinuierliches Senden der FIFO Daten", 3441, ""}},
                                     QStringLiteral("RS485-Schnittstellenparameter"), 3448),
                     parent)
{
    UserControl_Initialize();
}

SerialLayout clsQT6501::layoutFor(const QString&) const
{
    // Each pair is a box number and its R34 bit. Here the two are equal, but they are separate
    // numbers: a box added to the constructor's list needs its own pair here.
    return basicLayout({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
}

} // namespace tvk::term
