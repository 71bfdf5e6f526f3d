/*
 * Describes the RS232 form as data for the shared serial view, with box numbers from 1 to 5 that
 * layoutFor ties to bits of R34.
 */
#include "views/term/serialcomm/clsQT6581.h"

#include "views/term/serialcomm/BasicSerialForm.h"

namespace tvk::term {

using namespace serial;

clsQT6581::clsQT6581(QWidget* parent)
    : SerialViewBase(basicSerialForm({{1, "Alternatives Ausgabeformat", 2961, ""},
                                      {2, "Statusbyte einen Zyklus später", 2998, ""},
                                      {3, "XON/XOFF beim Senden der Daten", 2995, ""},
                                      {4, "XON/XOFF beim Empfang der Daten", 2996, ""},
                                      {5, "Kontinuierliches Senden der FIFO Daten", 3441, ""}},
                                     QStringLiteral("RS232-Schnittstellenparameter"), 3449),
                     parent)
{
    UserControl_Initialize();
}

SerialLayout clsQT6581::layoutFor(const QString&) const
{
    // Box 5 is bit 6, not bit 5: continuous sending sits at bit 6, and bit 5 has no box here. The
    // box numbers must stay those of the constructor's list.
    return basicLayout({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}});
}

} // namespace tvk::term
