#pragma once
// The DIP-switch calculators of the Ethernet views, apart from the widgets: how the pictures of
// the device's address switches follow the last-number entry and the address-mode options, and
// what a click on a switch does. Nothing here reaches the device.
//
// Switch k is pictured by two elements at one place: its off picture (element k) in front of its
// on picture (element k + 10). A switch is on while its off picture is hidden; a click lands on the
// element in front.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

namespace tvk::term::ethernet {

// The number of an entry: a whole decimal number (a sign allowed, blanks around it). Nothing for an
// empty text or one that is no whole number ("12.7" is told, never taken as 13); a number beyond
// the 16-bit range is kept beyond 0..255.
std::optional<int> entryNumber(const QString& text);
// The last number of the IP address that a ProfiNET name gives (its characters 8 to 10), written as
// the calculator writes its numbers: "station020" gives "20". Characters that are no number stay as
// they stand.
QString profiNetLastNumber(const QString& profiNetName);

struct SwitchPictures {
    std::array<bool, 21> shown;
    std::array<bool, 21> enabled;
    SwitchPictures() { shown.fill(true); enabled.fill(true); }
    bool isOn(int k) const { return !shown[static_cast<size_t>(k)]; }
    void showOn(int k) { shown[static_cast<size_t>(k)] = false; shown[static_cast<size_t>(k + 10)] = true; }
    void showOff(int k) { shown[static_cast<size_t>(k)] = true; }
    // Off with the on picture hidden as well.
    void showOffHidden(int k) { showOff(k); shown[static_cast<size_t>(k + 10)] = false; }
    // The element in front at switch k, 0 when neither picture shows.
    int front(int k) const;
    // Switches 1..8 on where the bits of v (0..255) are 1; the others untouched.
    void drawByte(int v);
    void clearByte();   // off pictures of switches 1..8 shown
    void setAddressEnabled(bool enabled);   // elements 1..8 and 11..18
};

// The weight of switch k (1..8).
inline int switchWeight(int k) { return 1 << (k - 1); }

// The message of a check: text and title (a critical box with OK).
using DipMessage = std::function<void(const QString& text, const QString& title)>;

inline const char* const kRangeText = "Bitte Zahlen zwischen 0 und 255 eingeben!";
inline const char* const kTitleCheck = "IP settings";
inline const char* const kTitleShow = "IP-Address Einstellung";

// The controller's frame: ten switches, the last-number entry and three options.
class ControllerDip {
public:
    enum class Option { None, SpecIp, BootP, Dhcp };

    explicit ControllerDip(DipMessage message) : m_message(std::move(message)) {}

    const SwitchPictures& pictures() const { return m_pictures; }
    const QString& text() const { return m_text; }
    bool entryEnabled() const { return m_pictures.enabled[1]; }
    Option option() const { return m_option; }
    int saved() const { return m_saved; }

    // The entry's text, typed or set from code; a change runs the entry check.
    void setText(const QString& text);
    // A click on element 0..20 (a disabled element takes none).
    void click(int element);
    // An option becomes selected; its procedure runs when it was not selected before.
    void select(Option option);

private:
    void showFromText();

    DipMessage m_message;
    SwitchPictures m_pictures;
    QString m_text;
    Option m_option = Option::None;
    int m_saved = 0;
};

} // namespace tvk::term::ethernet

namespace tvk::term::ethernet {

// The coupler's frame: ten switches (9 BootP, 10 DHCP, both ProfiNET on the model "9853"), the
// last-number entry and six mode options.
class CouplerDip {
public:
    enum class Option { None, SpecIp, BootP, Dhcp, DhcpIp, ProfiNet, ProfiNetIp };

    explicit CouplerDip(DipMessage message) : m_message(std::move(message)) {}

    const SwitchPictures& pictures() const { return m_pictures; }
    const QString& text() const { return m_text; }
    bool entryEnabled() const { return m_pictures.enabled[1]; }
    Option option() const { return m_option; }
    int lastByte() const { return m_lastByte; }

    // The view's facts: the model field is "9853"; the coupler has a ProfiNET name.
    void setProfiNetModel(bool on) { m_profiNetModel = on; }
    void setHasProfiNetName(bool on) { m_hasProfiNetName = on; }

    void setText(const QString& text);    // runs the entry check on a change
    void click(int element);              // 1..20
    void select(Option option);           // the option's handler runs when it was not selected

    // What the display of the device's state draws.
    void clearAddressSwitches() { m_pictures.clearByte(); }
    void showLastByteOnSwitches();
    void copyLastAddressByte(const QString& field15);
    void setModeSwitches(Option option);

private:

    DipMessage m_message;
    SwitchPictures m_pictures;
    QString m_text;
    Option m_option = Option::None;
    int m_lastByte = 0;
    bool m_profiNetModel = false;
    bool m_hasProfiNetName = false;
};

// The Quelbrin module's picture: eight switches (1..6 the last byte 0..63, 7 BootP, 8 DHCP) and
// the housing block (element 0), with its entry that the picture follows on "Anzeigen".
class ModuleDip {
public:
    explicit ModuleDip(DipMessage message) : m_message(std::move(message)) {}

    const SwitchPictures& pictures() const { return m_pictures; }
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }   // no check while typing

    void click(int element);   // 0..8, 11..18
    void show();               // "Anzeigen"
    void showBootP();
    void showDhcp();
    void copyAddressByte(const QString& field15);

private:
    // The entry is no number of the module's range (nor a keyword).
    void tellModuleRange() const;

    DipMessage m_message;
    SwitchPictures m_pictures;
    QString m_text = QStringLiteral("0");
};

// The module entry's keywords (compared in lower case, exactly).
bool isBootPKeyword(const QString& text);
bool isDhcpKeyword(const QString& text);

} // namespace tvk::term::ethernet
