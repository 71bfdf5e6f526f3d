#pragma once
// One IO-Link device as its IODD describes it. The catalogue fills the identity (file, names,
// pictures, identifiers and the byte encodings of the communication profile); the full parse adds
// the process data, the parameter variables with their data items and the menus of the three user
// roles. Everything is held by value, so copying a description copies all of it.
#include <cstdint>
#include <vector>
#include <QByteArray>
#include <QString>

namespace tvk::iolink {

// An ISDU carries at most 232 octets: no parameter of a device, and no data item in it, is longer.
inline constexpr int kIsduMaxOctets = 232;
inline constexpr int kIsduMaxBits = kIsduMaxOctets * 8;

// A named value of a boolean or integer item: its number whole (an unsigned one beyond the signed
// 64-bit range as its 64 bits).
struct IOLINKSINGLEVALUE {
    int64_t value = 0;
    QString text;
};

// One accessible value of a variable.
struct IOLINKDATAITEM {
    QString name;
    int32_t subindex = 0;
    QString typeName;        // "BOOL", "UINT<n>", "INT<n>", "Float", "String", "OctetString", "Time", "Timespan"
    int32_t bitLength = 0;
    int32_t bitOffset = 0;   // position of the lowest bit, counted from the end of the variable
    QString value;
    QString defaultValue;
    QString accessRights;    // "ro", "rw", "wo" ...; " s" appended when single subindices cannot be reached
    std::vector<IOLINKSINGLEVALUE> singleValues;
    QString encoding;        // of a string: "UTF-8" or "US-ASCII" as its datatype declares; empty: Latin-1
    // The bytes of a string read from the device that are no text in its encoding: while value is
    // the text shown for them (ValueCodec's heldBytesText), they are what a write sends. Of an
    // integer read alone: its bytes when they hold more than its bits (a Boolean held as FF),
    // sent while the value is the one they give.
    QByteArray heldBytes;
    // Whether value is one the device gave (the last read of the item reached it) or one the user
    // set since (an edit, "Set to Default", the host's copy of the configuration). A value from the
    // file (its default) or one a read did not reach is neither: it is shown as not read and never
    // written as it stands.
    bool current = false;
};

// A parameter variable, or one direction of process data (index 40 input, 41 output).
struct IOLINKVARIABLE {
    QString name;
    QString id;
    int32_t index = 0;
    int32_t byteLength = 0;
    std::vector<IOLINKDATAITEM> items;
    // The byteLength bytes of the whole variable as last read from the device; a whole write puts
    // the items over them, so that bits no item covers go back as the device held them. Empty
    // while the variable was never read whole (those bits are then written as zeros).
    QByteArray readBytes;
};

// A reference from a menu to a variable or a record item.
struct IOLINKMENUREF {
    QString variableId;
    int32_t subindex = 0;
    double gradient = 0;
    double offset = 0;
    QString unitText;
    QString accessRightRestriction;
    QString displayFormat;
    QString buttonValue;
    quintptr treeItem = 0;   // runtime slots of the parameter page
    int32_t listRow = 0;
};

struct IOLINKMENU {
    QString id;
    QString name;
    std::vector<IOLINKMENUREF> refs;
    std::vector<IOLINKMENU> subMenus;
    QString conditionVariableId;
    int32_t conditionSubindex = 0;
    int32_t conditionValue = 0;
};

struct IOLINKROLEMENUSETS {
    std::vector<IOLINKMENU> observer;
    std::vector<IOLINKMENU> maintenance;
    std::vector<IOLINKMENU> specialist;
};

struct IOLINKDEVICEDESCRIPTION;

// The 20 bytes from deviceId to the spare word of a description, which a master port's registers
// R32 to R41 mirror.
struct PortRegisterBlock {
    uint32_t deviceId = 0;
    uint32_t vendorId = 0;
    uint16_t compatibleId = 0;
    uint8_t ioLinkRevision = 0;
    uint8_t isduSupported = 0;
    uint8_t minCycleTimeCode = 0;
    uint8_t pdInLengthCode = 0;
    uint8_t pdOutLengthCode = 0;
    uint8_t spareByte = 0;
    uint16_t spareWord = 0;

    // The block of a description.
    static PortRegisterBlock of(const IOLINKDEVICEDESCRIPTION& d);
    bool operator==(const PortRegisterBlock&) const = default;
};

// The plain numeric block (the port register block) and what the catalogue and the parse fill.
struct IOLINKDEVICEDESCRIPTION : PortRegisterBlock {
    QString fileName;
    QString vendorName;
    QString deviceFamily;
    QString productName;
    QString vendorLogoPath;
    QString deviceIconPath;
    QString deviceSymbolPath;
    IOLINKVARIABLE processDataIn;
    IOLINKVARIABLE processDataOut;
    std::vector<IOLINKVARIABLE> variables;
    IOLINKROLEMENUSETS roleMenus;
    int32_t portSetting = 0;

    // Empties what the full parse fills; the identity and portSetting stay.
    void clearParsed()
    {
        variables.clear();
        processDataIn.items.clear();
        processDataOut.items.clear();
        roleMenus = {};
    }
    // Empties what a catalogue entry and its IODD gave beyond the identity read from the device:
    // the parsed members, the family, the pictures and the compatible identifier.
    void clearDescribed()
    {
        clearParsed();
        processDataIn = {};
        processDataOut = {};
        deviceFamily.clear();
        vendorLogoPath.clear();
        deviceIconPath.clear();
        deviceSymbolPath.clear();
        compatibleId = 0;
    }
    // Sets the plain numeric block (deviceId to pdOutLengthCode) to 0.
    void clearNumbers()
    {
        deviceId = vendorId = 0;
        compatibleId = 0;
        ioLinkRevision = isduSupported = minCycleTimeCode = pdInLengthCode = pdOutLengthCode = 0;
    }
};

inline PortRegisterBlock PortRegisterBlock::of(const IOLINKDEVICEDESCRIPTION& d)
{
    return d;
}

} // namespace tvk::iolink
