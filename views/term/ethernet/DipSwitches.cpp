/*
 * Keeps the text of an address entry and the pictures of its switches in step, without widgets. In
 * the controller and coupler classes a click on an address switch only changes the number in the
 * text; setText then clears the switches and draws them again from that number. Selecting a mode
 * locks or frees the address switches, and remembers the last number so that it can return later.
 * The module class works differently: a click changes single pictures and the text side by side,
 * and typed text is drawn only by show().
 */
#include "views/term/ethernet/DipSwitches.h"

#include <cmath>
#include <QRegularExpression>

namespace tvk::term::ethernet {

std::optional<int> entryNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A whole number as typed: a fraction is never rounded into a switch setting the user did not type.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    const bool negative = t.startsWith(u'-');
    const QString digits = t.mid(t.front().isDigit() ? 0 : 1);
    // Far beyond the 16-bit range it stays far beyond 0..255.
    if (digits.size() > 7)
        return negative ? -1000000 : 1000000;
    const int v = digits.toInt();
    return negative ? -v : v;
}

QString profiNetLastNumber(const QString& profiNetName)
{
    // A name of seven characters or fewer gives an empty text here, which is no number and is
    // returned as it is.
    const QString digits = profiNetName.mid(7, 3);
    const auto n = entryNumber(digits);
    return n ? QString::number(*n) : digits;
}

int SwitchPictures::front(int k) const
{
    // The off picture is asked first because it covers the on picture when both are shown.
    if (shown[static_cast<size_t>(k)])
        return k;
    return shown[static_cast<size_t>(k + 10)] ? k + 10 : 0;
}

void SwitchPictures::drawByte(int v)
{
    // Goes from the largest weight down and subtracts what it has drawn: 20 turns on switch 5
    // (16), leaves 4, and turns on switch 3. It only turns switches on, so callers clear the old
    // byte first if it must not remain.
    for (int k = 8; k >= 1; --k) {
        if (v >= switchWeight(k)) {
            v -= switchWeight(k);
            showOn(k);
        }
    }
}

void SwitchPictures::clearByte()
{
    // The on pictures may stay shown, since the off pictures lie in front of them.
    for (int k = 1; k <= 8; ++k)
        showOff(k);
}

namespace {

void tellDipRange(const DipMessage& message, const char* title)
{
    // A calculator constructed with an empty function works silently.
    if (message)
        message(QString::fromUtf8(kRangeText), QString::fromLatin1(title));
}

// Draws n on switches 1..8 when it lies in 0..255; a number beyond is told under the title.
void drawDipByte(SwitchPictures& pictures, int n, const DipMessage& message, const char* title)
{
    if (n >= 0 && n <= 255)
        pictures.drawByte(n);
    else
        tellDipRange(message, title);
}

// The check of the last-number entry as it is typed: the address switches cleared, then its number
// drawn; a text that is no number, or a number beyond 0..255, is told.
void checkTypedDipEntry(SwitchPictures& pictures, const QString& text, const DipMessage& message)
{
    // Cleared before the text is judged, so "300" or an empty text leaves the eight switches off;
    // the empty text does so without a message.
    pictures.clearByte();
    if (const auto n = entryNumber(text))
        drawDipByte(pictures, *n, message, kTitleCheck);
    else if (!text.isEmpty())
        tellDipRange(message, kTitleCheck);
}

} // namespace

void SwitchPictures::setAddressEnabled(bool on)
{
    // The mode switches 9 and 10 are left out, so they remain clickable and a mode can be left
    // again. The flag of element 1 is also what entryEnabled() reports.
    for (int k = 1; k <= 8; ++k) {
        enabled[static_cast<size_t>(k)] = on;
        enabled[static_cast<size_t>(k + 10)] = on;
    }
}

// --- The controller's frame ------------------------------------------------------------------

void ControllerDip::setText(const QString& text)
{
    // An unchanged text neither repeats the message nor redraws the switches, so a caller that
    // needs them drawn in that case must do it itself.
    if (text == m_text)
        return;
    m_text = text;
    checkTypedDipEntry(m_pictures, m_text, m_message);
}

void ControllerDip::showFromText()
{
    // With DHCP or BootP selected the entry is not drawn.
    if (m_option == Option::Dhcp || m_option == Option::BootP)
        return;
    if (const auto n = entryNumber(m_text))
        drawDipByte(m_pictures, *n, m_message, kTitleShow);
}

void ControllerDip::click(int element)
{
    // Element 0 passes this test but matches no branch below, so a click on it changes nothing.
    if (element < 0 || element > 20 || !m_pictures.enabled[static_cast<size_t>(element)])
        return;
    const auto n = entryNumber(m_text);
    // Without a number in the entry no switch reacts, not even the mode switches.
    if (!n) {
        if (!m_text.isEmpty())
            tellDipRange(m_message, kTitleCheck);
        return;
    }
    // The element in front tells the direction: an off picture was clicked, so the weight is
    // added, and with "5" switch 2 gives "7". An on picture (11 to 18) subtracts: switch 1 then
    // gives "6".
    if (element >= 1 && element <= 8) {
        setText(QString::number(*n + switchWeight(element)));
    } else if (element >= 11 && element <= 18) {
        setText(QString::number(*n - switchWeight(element - 10)));
    } else if (element == 9) {
        m_pictures.shown[9] = false;
        m_pictures.shown[19] = true;
        select(Option::BootP);
    } else if (element == 10) {
        m_pictures.shown[10] = false;
        m_pictures.shown[20] = true;
        select(Option::Dhcp);
    } else if (element == 19) {
        m_pictures.shown[9] = true;
        m_pictures.shown[19] = false;
        select(Option::SpecIp);
    } else if (element == 20) {
        m_pictures.shown[10] = true;
        m_pictures.shown[20] = false;
        select(Option::SpecIp);
    }
}

void ControllerDip::select(Option option)
{
    if (option == m_option || option == Option::None)
        return;
    m_option = option;
    const auto n = entryNumber(m_text);
    // "0" is not remembered because the BootP and DHCP modes write it themselves. Entry "20" is
    // saved on the change to DHCP, the entry becomes "0", and the change back to SpecIp brings
    // "20" again.
    const bool remember = n && m_text != QLatin1String("0");
    if (option == Option::SpecIp) {
        m_pictures.setAddressEnabled(true);
        if (remember)
            m_saved = *n;
        setText(QString::number(m_saved));
        if (n) {
            m_pictures.showOff(9);
            m_pictures.showOff(10);
            m_pictures.shown[19] = false;
            m_pictures.shown[20] = false;
            // Needed besides setText, which draws nothing when the saved number already stands in
            // the entry.
            showFromText();
        }
        return;
    }
    m_pictures.setAddressEnabled(false);
    if (remember)
        m_saved = *n;
    setText(QStringLiteral("0"));
    // For BootP switch 9 is on and switch 10 off, for DHCP the reverse; of each pair of pictures
    // only one is shown.
    const bool bootP = option == Option::BootP;
    m_pictures.shown[9] = !bootP;
    m_pictures.shown[19] = bootP;
    m_pictures.shown[10] = bootP;
    m_pictures.shown[20] = !bootP;
    // setText does nothing when the entry already reads "0", so the switches are cleared here in
    // any case.
    m_pictures.clearByte();
}

} // namespace tvk::term::ethernet

namespace tvk::term::ethernet {

// --- The coupler's frame ---------------------------------------------------------------------

void CouplerDip::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    checkTypedDipEntry(m_pictures, m_text, m_message);
}

// Adds to the switches already on and clears none.
void CouplerDip::showLastByteOnSwitches()
{
    // Only the display can leave a text here that is no number; it draws nothing.
    if (const auto n = entryNumber(m_text))
        drawDipByte(m_pictures, *n, m_message, kTitleShow);
}

void CouplerDip::copyLastAddressByte(const QString& field15)
{
    const auto n = entryNumber(field15);
    setText(field15);
    // After clearAddressSwitches() the text may still equal field15; setText then returns early,
    // and this call draws the byte.
    if (n)
        drawDipByte(m_pictures, *n, m_message, kTitleShow);
}

void CouplerDip::setModeSwitches(Option option)
{
    bool nine = false;
    bool ten = false;
    switch (option) {
    case Option::BootP:
        nine = true;
        break;
    case Option::Dhcp:
    case Option::DhcpIp:
        ten = true;
        break;
    case Option::ProfiNet:
    case Option::ProfiNetIp:
        nine = ten = true;
        break;
    // SpecIp and None leave both mode switches off.
    default:
        break;
    }
    m_pictures.shown[9] = !nine;
    m_pictures.shown[10] = !ten;
    m_pictures.shown[19] = nine;
    m_pictures.shown[20] = ten;
}

void CouplerDip::select(Option option)
{
    if (option == m_option || option == Option::None)
        return;
    m_option = option;
    const bool withByte = option == Option::SpecIp || option == Option::DhcpIp || option == Option::ProfiNetIp;
    // Decides about the entry as well, since entryEnabled() reads the flag of element 1.
    m_pictures.setAddressEnabled(withByte);
    const auto n = entryNumber(m_text);
    if (!n) {
        setText(withByte ? QString::number(m_lastByte) : QStringLiteral("0"));
        return;
    }
    // "0" is what the modes without a byte write, so it must not replace the remembered number.
    if (m_text != QLatin1String("0"))
        m_lastByte = *n;
    // "+ IP" without a ProfiNET name falls back to the mode without the byte.
    if ((option == Option::DhcpIp || option == Option::ProfiNetIp) && !m_hasProfiNetName) {
        setText(QStringLiteral("0"));
        setModeSwitches(option);
        m_pictures.clearByte();
        // m_option already holds the "+ IP" mode, so this nested call is not stopped as a
        // repetition. It runs once, locks the address switches again and sets the final mode; the
        // remembered byte survives because the entry now reads "0".
        select(option == Option::DhcpIp ? Option::Dhcp : Option::ProfiNet);
        return;
    }
    if (withByte) {
        setText(QString::number(m_lastByte));
        setModeSwitches(option);
        // Draws the byte even when setText found the text unchanged.
        showLastByteOnSwitches();
    } else {
        setText(QStringLiteral("0"));
        setModeSwitches(option);
        m_pictures.clearByte();
    }
}

void CouplerDip::click(int element)
{
    if (element < 1 || element > 20 || !m_pictures.enabled[static_cast<size_t>(element)])
        return;
    if (element <= 8 || (element >= 11 && element <= 18)) {
        const int k = element <= 8 ? element : element - 10;
        // Unlike in the controller's frame, an empty entry counts as 0: the first click on switch
        // 3 gives "4".
        const int n = entryNumber(m_text).value_or(0);
        setText(QString::number(element <= 8 ? n + switchWeight(k) : n - switchWeight(k)));
    }
    // Must be asked before select(), which clears the address switches for the modes without a
    // byte.
    const auto anyByteOn = [this] {
        for (int k = 1; k <= 8; ++k) {
            if (m_pictures.isOn(k))
                return true;
        }
        return false;
    };
    // On this model the two mode switches combine, so each branch first updates its own switch and
    // then looks at the other. With 10 on, a click on 9 gives ProfiNet, or ProfiNetIp if an
    // address switch is on.
    if (m_profiNetModel) {
        if (element == 9) {
            m_pictures.showOn(9);
            if (m_pictures.isOn(10))
                select(anyByteOn() ? Option::ProfiNetIp : Option::ProfiNet);
            else
                select(Option::BootP);
        } else if (element == 10) {
            m_pictures.showOn(10);
            if (m_pictures.isOn(9))
                select(anyByteOn() ? Option::ProfiNetIp : Option::ProfiNet);
            else
                select(Option::Dhcp);
        } else if (element == 19) {
            m_pictures.showOffHidden(9);
            // With 9 off and 10 still on the mode is a DHCP one, with or without the byte. The
            // reverse case below has just BootP, which takes no byte.
            if (m_pictures.isOn(10))
                select(anyByteOn() ? Option::DhcpIp : Option::Dhcp);
        } else if (element == 20) {
            m_pictures.showOffHidden(10);
            if (m_pictures.isOn(9))
                select(Option::BootP);
        }
        // Reached from either switch: once both are off, the address comes from the entry alone.
        if (!m_pictures.isOn(9) && !m_pictures.isOn(10))
            select(Option::SpecIp);
        return;
    }
    // On other models the mode switches exclude each other, so the clicked one alone decides the
    // option.
    if (element == 9) {
        m_pictures.showOn(9);
        select(Option::BootP);
    } else if (element == 10) {
        m_pictures.showOn(10);
        select(Option::Dhcp);
    } else if (element == 19) {
        m_pictures.showOffHidden(9);
        select(Option::SpecIp);
    } else if (element == 20) {
        m_pictures.showOffHidden(10);
        select(Option::SpecIp);
    }
}

// --- The module's picture --------------------------------------------------------------------

bool isBootPKeyword(const QString& text)
{
    const QString t = text.toLower();
    // Shortened forms and two spellings with an extra "o" count too, so "Boo" is accepted. The
    // whole text must match and blanks are not trimmed: " boot" is refused.
    for (const char* k : {"bootp", "boootp", "booot", "boot", "boo", "bo", "b"}) {
        if (t == QLatin1String(k))
            return true;
    }
    return false;
}

bool isDhcpKeyword(const QString& text)
{
    const QString t = text.toLower();
    for (const char* k : {"dhcp", "dhc", "dh", "d"}) {
        if (t == QLatin1String(k))
            return true;
    }
    return false;
}

void ModuleDip::showBootP()
{
    // All eight go off first, because a mode replaces the address byte and the other mode.
    for (int k = 1; k <= 8; ++k)
        m_pictures.showOffHidden(k);
    m_pictures.showOn(7);
    m_text = QStringLiteral("BootP");
}

void ModuleDip::showDhcp()
{
    for (int k = 1; k <= 8; ++k)
        m_pictures.showOffHidden(k);
    m_pictures.showOn(8);
    m_text = QStringLiteral("DHCP");
}

void ModuleDip::tellModuleRange() const
{
    if (m_message)
        m_message(QStringLiteral("Bitte Zahlen zwischen 0 und 63 oder BootP oder DHCP eingeben!"),
                  QString::fromLatin1(kTitleShow));
}

void ModuleDip::click(int element)
{
    const auto n = entryNumber(m_text);
    const bool keyword = isBootPKeyword(m_text) || isDhcpKeyword(m_text);
    if (!n && !keyword && !m_text.trimmed().isEmpty() && element != 7 && element != 8) {
        // A text that is no whole number ("12.7") is told; it is never counted as 0.
        tellModuleRange();
        return;
    }
    // A keyword or a number above 64 starts again from 0: after "DHCP" a click on switch 3 gives
    // "4".
    if (keyword || (n && *n > 64))
        m_text = QStringLiteral("0");
    const int v = entryNumber(m_text).value_or(0);
    if (element >= 1 && element <= 6) {
        m_pictures.showOn(element);
        // An address switch and a mode exclude each other, so 7 and 8 go off; the other address
        // switches stay as last drawn.
        m_pictures.showOffHidden(7);
        m_pictures.showOffHidden(8);
        m_text = QString::number(v + switchWeight(element));
    } else if (element >= 11 && element <= 16) {
        m_pictures.showOffHidden(element - 10);
        m_pictures.showOffHidden(7);
        m_pictures.showOffHidden(8);
        m_text = QString::number(v - switchWeight(element - 10));
    } else if (element == 7) {
        showBootP();
    } else if (element == 8) {
        showDhcp();
    } else if (element == 17 || element == 18) {
        // Leaving a mode gives address 0, not the number that stood there before.
        m_pictures.showOffHidden(element - 10);
        m_text = QStringLiteral("0");
    }
}

void ModuleDip::show()
{
    m_pictures.clearByte();
    // Keywords are tested before the number, since entryNumber() would refuse them and the range
    // message would follow.
    if (isBootPKeyword(m_text)) {
        showBootP();
        return;
    }
    if (isDhcpKeyword(m_text)) {
        showDhcp();
        return;
    }
    const auto n = entryNumber(m_text);
    if (!n) {
        if (!m_text.trimmed().isEmpty())
            tellModuleRange();   // "12.7" shows no switch and says why
        return;
    }
    // Six switches reach 63 (32+16+8+4+2+1). A 64 must not get to drawByte, which would turn on
    // switch 7, the one for BootP.
    if (*n < 0 || *n > 63) {
        tellModuleRange();
        return;
    }
    m_pictures.drawByte(*n);
}

void ModuleDip::copyAddressByte(const QString& field15)
{
    const auto n = entryNumber(field15);
    // The text is taken over even when it is no number from 0 to 63; the pictures then stay as
    // they are and no message appears.
    m_text = field15;
    if (!n || *n < 0 || *n > 63)
        return;
    // Sets each of the six switches either way, so no clearing is needed before: 20 has bits 2 and
    // 4 set, which turns on switches 3 and 5 and turns off the rest.
    for (int k = 1; k <= 6; ++k) {
        if ((*n >> (k - 1)) & 1)
            m_pictures.showOn(k);
        else
            m_pictures.showOffHidden(k);
    }
    m_pictures.showOffHidden(7);
    m_pictures.showOffHidden(8);
}

} // namespace tvk::term::ethernet
