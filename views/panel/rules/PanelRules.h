#pragma once
// The rules of the panel views as plain code: bits of dual-port bytes, the LED palette, the texts of
// the dual-port window and the data-key dump, net-id and hexadecimal texts, the map's 100-twip grid,
// the UPS delay list and the panel's device list in the device node.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QStringList>

#include "platform/xml/Xml.h"

namespace tvk::panel {

inline constexpr int kDpramSize = 1024;

// The mask of bit number b of a byte: a number of 0 or less selects bit 0; nothing for 8 or more.
std::optional<uint8_t> bitMask(int bit);
// Whether bit b of the byte is set (b as bitMask takes it; a bit of 8 or more is never set).
bool isBitSet(uint8_t byte, int bit);
// The byte with bit b set or cleared; the other bits stay.
uint8_t withBit(uint8_t byte, int bit, bool on);

// The 16-colour palette by index 0..15; nothing outside.
std::optional<QColor> paletteColour(int index);
// The LED's colours for its colour index: lit the index itself, unlit the index less 8. Nothing
// unless the index is 8 to 15.
struct LedColours {
    QColor lit;
    QColor unlit;
};
std::optional<LedColours> ledColours(int colourIndex);

// "0x" and upper-case hexadecimal without leading zeros; a negative value as its two's complement
// of the given digits (8 for 32-bit, 4 for 16-bit).
QString hexText(int64_t value, int digitsWhenNegative = 8);

// Dual-port window rows: "0x" + four hex digits + three blanks; sixteen bytes as two hex digits and
// two blanks each, two blanks more after the 8th and after the 16th.
QString dpramOffsetText(int row);
QString dpramDataText(std::span<const uint8_t> sixteen);

// Data-key dump: the row label ("0x0" + hex at most 255, else "0x" + hex), a byte's cell and the
// character column (32..126 as themselves, else ". ").
QString dataKeyRowLabel(int64_t address);
QString dataKeyCell(uint8_t byte);
QString dataKeyAscii(std::span<const uint8_t> bytes);

// Six net-id bytes joined by "."; with decrementLast the last byte shows one less (0 stays 0).
QString netIdText(std::span<const uint8_t> six, bool decrementLast = false);

// What a mailbox read's code means (the panel's mailbox errors and the link's), in the language
// (7 German, 9 English); empty for a code without a known meaning.
QString mailboxErrorMeaning(int32_t code, int languageId);

// X or Y of the map in twips to the 100-twip grid: divided by 100, rounded to the nearest whole
// number (halves to the even one), times 100.
int snapToGrid(int twips);

// The box number that the host hands the VD9500 view in UserData: the number in the Params text's
// UserData (empty: 0), or UserData itself when it is a number; nothing when it is neither.
std::optional<int32_t> boxNumberOf(const QVariant& userData);

// The UPS power-off delays by index 0..15.
const QStringList& upsDelayEntries();

// The panel's 1024-byte dual-port image as a view keeps it, with the addresses that the user changed.
class PanelImage {
public:
    uint8_t at(int address) const { return m_bytes[static_cast<size_t>(address)]; }
    // As read from the panel: the address counts as unchanged.
    void load(int address, uint8_t value) { m_bytes[static_cast<size_t>(address)] = value; m_changed[static_cast<size_t>(address)] = false; }
    // Changed by the user: written back on Apply.
    void change(int address, uint8_t value) { m_bytes[static_cast<size_t>(address)] = value; m_changed[static_cast<size_t>(address)] = true; }
    bool changed(int address) const { return m_changed[static_cast<size_t>(address)]; }
    std::vector<int> changedAddresses(int below = kDpramSize) const;

private:
    std::array<uint8_t, kDpramSize> m_bytes{};
    std::array<bool, kDpramSize> m_changed{};
};

// One element of the panel device list (CfgTool/Devices/Device), read as numbers.
struct WidgetSpec {
    int kind = 0;   // DeviceTypeID: 1 key, 2 LOFO, 3 dual-port window
    int posX = 0, posY = 0;
    int colour = 0;
    int outByte = 0, outBit = 0, outBitLength = 0;
    int inByte = 0, inBit = 0, inBitLength = 0;
    QString desc1031, desc1033;
};
// The position and kind of the element; nothing when one of them is missing or not a number.
struct Placement {
    int kind = 0, posX = 0, posY = 0;
};
std::optional<Placement> readPlacement(const xml::Node& device, QString* error = nullptr);
// Every attribute a widget reads; nothing when one is missing or not a number (error names it).
std::optional<WidgetSpec> readWidgetSpec(const xml::Node& device, QString* error = nullptr);
// Why a widget's settings are refused (a bit of 8 or more that it uses, a key LED colour outside
// 8..15); the empty text when they are sound.
QString refusal(const WidgetSpec& spec);

// The panel's list CfgTool/Devices of its device node.
struct DeviceList {
    bool present = false;
    std::optional<int> writeProtection;   // nothing when missing or not a number
    bool nelmPexil = false;               // NelmPexil reads as 1
    bool hasNelmPexil = false;            // the attribute exists
    std::vector<xml::Node> devices;
};
DeviceList readDeviceList(const xml::Node& deviceNode);

// The name (NameCompID2 for a company id other than 0, else NameCompID1) and the description
// (Desc1031 for language 7, else Desc1033) of a device node's child elements; empty when missing.
QString deviceTypeName(const xml::Node& deviceNode, int companyId);
QString deviceDescription(const xml::Node& deviceNode, int languageId);
// name + "     (" + description + ")".
QString typeCaption(const xml::Node& deviceNode, int companyId, int languageId);

} // namespace tvk::panel
