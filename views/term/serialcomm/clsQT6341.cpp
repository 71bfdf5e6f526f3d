/*
 * Builds six baud rate options and ties them to the code in R32. The option's index is the link
 * between the parts: the constructor numbers the options, InitControls gives the codes in the same
 * order, and InitLanguage names the captions by the same numbers. DataToView and ViewToData then
 * pass the register word through the one option group.
 */
#include "views/term/serialcomm/clsQT6341.h"

#include <QGroupBox>

#include "platform/forms/ControlNames.h"
#include "views/term/base/OptionGroup.h"

namespace tvk::term {

clsQT6341::clsQT6341(QWidget* parent) : TermViewBase(Generation::Second, parent)
{
    QGroupBox* frame0 = buildForm(3000, 2760);
    auto* baud = forms::makeControl<QGroupBox>(frame0, QStringLiteral("FrameBaudrate"), 120, 120, 2760, 2520);
    baud->setTitle(QStringLiteral("Baudrate"));
    // The order must match the code list in InitControls: index 3 is 2400 baud here and code 4
    // there.
    const int rates[] = {300, 600, 1200, 2400, 4800, 9600};
    // The first option stands clear of the frame's caption.
    for (int k = 0; k < 6; ++k)
        addOption(baud, QStringLiteral("optBaud"), k, QStringLiteral("%1 Baud").arg(rates[k]), 120, 360 + 360 * k, 2400);
    UserControl_Initialize();
}

void clsQT6341::InitControls()
{
    setRegisterWindow(32, 1);
    // Codes 1 to 6; any other is shown as 9600 baud.
    m_baud = new OptionGroup(this, QStringLiteral("optBaud"), CodeField(0xF, {1, 2, 3, 4, 5, 6}, 5, 0xFFF0));
}

void clsQT6341::InitLanguage(int32_t languageId)
{
    setEnglishCaptions(languageId, {{"optBaud_0", 2986},
                                    {"optBaud_1", 2987},
                                    {"optBaud_2", 2988},
                                    {"optBaud_3", 2989},
                                    {"optBaud_4", 2990},
                                    {"optBaud_5", 2991}});
}

void clsQT6341::DataToView()
{
    m_baud->show(cell(32));
}

bool clsQT6341::ViewToData()
{
    // The group gets the present word as well, since the code fills only the low four bits of it.
    cell(32) = m_baud->apply(cell(32));
    return true;
}

} // namespace tvk::term
