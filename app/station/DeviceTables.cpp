/*
 * Answers the description builder's lookups from fixed tables and switches: icons, settings views
 * and channel texts. The functions take a key or number, search for it in order and return a
 * value, keeping no state between calls. Nothing here reports an error; an unknown key yields the
 * default icon or empty strings, and the caller has to supply a fallback or leave the view out. A
 * new device family therefore needs its key added here before its own icon or settings view shows
 * up.
 */
#include "app/station/DeviceTables.h"

#include <initializer_list>

namespace tvk::station::tables {

namespace {

// The strings in `prefixes` are compared with the whole icon key, not by startsWith, so each must
// have exactly the four characters that deviceIcon is given.
struct IconGroup {
    std::initializer_list<const char*> prefixes;
    const char* icon;
};

// Tested group by group in this order; the first group holding the key gives the icon. A
// lower-case "x" is an ordinary character ("QT1x" is the key of the grouped digital names).
const IconGroup kIconGroups[] = {
    {{"HV18", "HV25", "HV27", "HV35", "HV38", "HV37", "HV45", "HV47", "HV55", "HV58", "HV50", "HV75", "HV70",
      "HV79", "HV72", "HV77", "HV85", "HV88", "HV95", "HV98", "HV97", "VF05"},
     "2"},
    {{"NW25", "NW38", "NW45", "NW58", "NW50", "NW79", "NW85", "NW88", "NW95", "NW98"}, "3"},
    {{"NH38", "NH58", "NH50", "NH89", "NH82"}, "3"},
    {{"VK15", "VK18", "VK17"}, "46"},
    {{"NJ38", "NJ58", "NJ50", "NJ85", "NJ95"}, "46"},
    {{"QT1x", "QT15", "QT18", "QT10", "QT19", "QT12", "QT17", "QT11", "QT13", "QT14", "QV1x", "QV15", "QV11",
      "DI20", "DI80", "YJN5"},
     "5"},
    {{"QT16"}, "58"},
    {{"QT2x", "QT25", "QT28", "QT20", "QT29", "QT22", "QT27", "QT21", "QT23", "QT24", "QV25", "QV21", "QV23",
      "DO20", "DO80"},
     "6"},
    {{"QT26"}, "59"},
    {{"QT3x", "QT35", "QT38", "QT30", "QT39", "QT32", "QT37", "QT31", "QT33", "QT36", "QV33", "AI20", "AI40",
      "AI24", "AI44", "AI2P", "AI2T"},
     "7"},
    {{"QT4x", "QT45", "QT48", "QT40", "QT49", "QT42", "QT47", "QT41", "QT43", "QT44", "QT46", "QV41", "AO20",
      "AO40", "AO24", "AO44"},
     "8"},
    {{"QT55", "QT58", "QT59", "YJ05"}, "11"},
    {{"QT65", "QT60", "QT69", "QT62", "QT67", "QT63", "QT64", "QV67"}, "11"},
    {{"QT66"}, "60"},
    {{"QT85", "QT81", "QT95", "QT98", "QT90", "QT92", "QT97", "NF05", "QY05", "QXE5", "QXK5"}, "9"},
    {{"RG15", "RG18", "RG10", "RG19", "RG12", "RG17", "RG11", "RG13", "RG14", "RG16"}, "21"},
    {{"RG25", "RG28", "RG20", "RG27", "RG21", "RG23", "RG24", "RG26"}, "22"},
    {{"RG29", "RG22", "RH29"}, "25"},
    {{"RG35", "RG38", "RG30", "RG39", "RG32", "RG37", "RG31", "RG33", "RG34", "RG36"}, "23"},
    {{"RG45", "RG48", "RG40", "RG49", "RG42", "RG47", "RG41", "RG43", "RG44", "RG46"}, "24"},
    {{"RG55", "RG58", "RG50", "RG59", "RG52", "RG57", "RG51", "RG53", "RG54", "RG56"}, "27"},
    {{"RG65", "RG68", "RG60", "RG69", "RG62", "RG67", "RG61", "RG63", "RG64", "RG66"}, "27"},
    {{"RJ15", "RJ18", "RJ10", "RJ19", "RJ12", "RJ17", "RJ11", "RJ13", "RJ14", "RJ16"}, "29"},
    {{"RJ25", "RJ28", "RJ20", "RJ27", "RJ21", "RJ23", "RJ24", "RJ26"}, "30"},
    {{"RJ29", "RJ22"}, "33"},
    {{"RJ35", "RJ38", "RJ30", "RJ39", "RJ32", "RJ37", "RJ31", "RJ33", "RJ34", "RJ36"}, "31"},
    {{"RJ45", "RJ48", "RJ40", "RJ49", "RJ42", "RJ47", "RJ41", "RJ43", "RJ44", "RJ46"}, "32"},
    {{"RJ55", "RJ58", "RJ50", "RJ59", "RJ52", "RJ57", "RJ51", "RJ53", "RJ54", "RJ56"}, "35"},
    {{"RJ65", "RJ68", "RJ60", "RJ69", "RJ62", "RJ67", "RJ61", "RJ63", "RJ64", "RJ66"}, "35"},
    {{"RH75", "RH78"}, "54"},
};

// Several rows may lead to the same view: "310" from a box station and "HV3580" from a coupler
// both give TvkTerm.clsSpecificHV3580. The two key forms cannot collide, as one has three
// characters and the other six.
struct FieldbusRow {
    std::initializer_list<const char*> keys;
    const char* progId;
};

// Family key to fieldbus settings view, first matching row wins. Three-digit keys are those of
// box stations (the digits after "B" of the order number).
const FieldbusRow kFieldbusRows[] = {
    {{"310", "318"}, "TvkTerm.clsSpecificHV3580"},
    {{"510", "518"}, "TvkTerm.clsSpecificHV5880"},
    {{"520", "528"}, "TvkTerm.clsSpecificRG505"},
    {{"730", "738"}, "TvkTerm.clsSpecificHV7950"},
    {{"800", "808", "810", "818"}, "TvkTerm.clsSpecificHV8550"},
    {{"HV2550", "HV2580", "HV2750", "NW2550", "200", "208"}, "TvkTerm.clsSpecificHV2550"},
    {{"HV3550", "HV3850"}, "TvkTerm.clsSpecificHV3550"},
    {{"HV3580", "HV3880", "HV3800", "HV3750", "NH3850", "NW3850"}, "TvkTerm.clsSpecificHV3580"},
    {{"HV4550", "HV4580", "HV4750", "NW4550"}, "TvkTerm.clsSpecificHV4550"},
    {{"HV5550"}, "TvkTerm.clsSpecificHV5550"},
    {{"HV5850"}, "TvkTerm.clsSpecificHV5850"},
    {{"HV5880", "HV5800", "HV5870", "HV5871", "NH5850", "VF0550"}, "TvkTerm.clsSpecificHV5850"},
    {{"HV5050", "HV5080", "HV5000", "NH5050"}, "TvkTerm.clsSpecificHV5050"},
    {{"HV7550"}, "TvkTerm.clsSpecificHV7550"},
    {{"HV7950", "NW7950"}, "TvkTerm.clsSpecificHV7950"},
    {{"HV7970", "NW7970"}, "TvkTerm.clsSpecificHV7970"},
    {{"HV7750"}, "TvkTerm.clsSpecificHV7750"},
    {{"HV8550", "HV8850", "NW8550", "NW8850", "NH8950"}, "TvkTerm.clsSpecificHV8550"},
    {{"HV9550", "NW9550", "HV9570", "HV9575", "HV9573", "HV9850", "NW9850", "HV9853", "NW9853", "HV9855",
      "NW9855", "900", "903", "905"},
     "TvkTerm.clsSpecificHV9550"},
    {{"NW9500", "NW9570", "NW9800", "NW9861"}, "TvkTerm.clsSpecificNW9x00"},
    {{"HV9750"}, "TvkTerm.clsSpecificHV9750"},
};

// Shared by channelTypedEntry and mixedFamilyEntry, so that a 20 mA channel reads the same in both
// box families.
const QString kIn20mA1031 = QStringLiteral("1 Kanal ana. Eingang 20mA");
const QString kIn20mA1033 = QStringLiteral("1 channel ana. Input 20mA");
const QString kOut20mA1031 = QStringLiteral("1 Kanal ana. Ausgang 20mA");
const QString kOut20mA1033 = QStringLiteral("1 channel ana. Output 20mA");

} // namespace

// "QT16" stands only in the group of icon "58" and gives "58", while its neighbour "QT15" gives
// "5". A device name shorter than four characters makes a shorter key, matches nothing and gets
// "4".
QString deviceIcon(const QString& iconKey)
{
    for (const IconGroup& group : kIconGroups) {
        for (const char* prefix : group.prefixes) {
            if (iconKey == QLatin1String(prefix))
                return QString::fromLatin1(group.icon);
        }
    }
    return QStringLiteral("4");
}

// Type words are matched by their decimal digits: one exact word, three two-digit prefixes, then a
// list of exact words. For example 3064 becomes "3064", starts with "30" and gives
// TvkBox.clsRq30xx, while 3852 passes the prefixes and is found in the switch.
QString boxSettingsProgId(int typeWord)
{
    const QString text = QString::number(typeWord);
    if (typeWord == 1752)
        return QStringLiteral("TvkBox.clsRq1752");
    if (text.startsWith(QLatin1String("27")))
        return QStringLiteral("TvkBox.clsRq27xx");
    if (text.startsWith(QLatin1String("30")))
        return QStringLiteral("TvkBox.clsRq30xx");
    if (text.startsWith(QLatin1String("39")))
        return QStringLiteral("TvkBox.clsRq39xx");
    // None of these words begins with 27, 30 or 39, so the prefix tests above cannot hide them. A
    // word added here must keep to that, or its case is never reached.
    switch (typeWord) {
    case 3852: return QStringLiteral("TvkBox.clsRq3852");
    case 3882: return QStringLiteral("TvkBox.clsRq3882");
    case 4882: return QStringLiteral("TvkBox.clsRq4882");
    case 4892: return QStringLiteral("TvkBox.clsRq4892");
    case 5559: return QStringLiteral("TvkBox.clsRq5559");
    case 5859: return QStringLiteral("TvkBox.clsRq5859");
    case 5059: return QStringLiteral("TvkBox.clsRq5059");
    case 6552: return QStringLiteral("TvkBox.clsRq6552");
    case 6582: return QStringLiteral("TvkBox.clsRq6582");
    case 6502: return QStringLiteral("TvkBox.clsRq6502");
    default: return {};
    }
}

// The key is compared whole and case-sensitively: "HV9550" finds its row, but a full name such as
// "HV9550-0000" would not, so the caller has to cut it first.
QString fieldbusSettingsProgId(const QString& familyKey)
{
    for (const FieldbusRow& row : kFieldbusRows) {
        for (const char* key : row.keys) {
            if (familyKey == QLatin1String(key))
                return QString::fromLatin1(row.progId);
        }
    }
    return {};
}

// Types without an entry, including the 0 that the builder passes for a channel that did not
// answer, give three empty strings; addBoxChannel then shows the plain channel number and adds no
// settings view.
ChannelEntry channelTypedEntry(int channelType)
{
    switch (channelType) {
    case 3581:
    case 3881:
        return {kIn20mA1031, kIn20mA1033, QStringLiteral("TvkBox.clsRq3882")};
    case 3511:
        return {QStringLiteral("1 Kanal ana. Eingang +-10V"), QStringLiteral("1 channel ana. Input +-10V"),
                QStringLiteral("TvkBox.clsRq3852")};
    case 3051:
        return {QStringLiteral("1 Kanal ana. Eingang PT100"), QStringLiteral("1 channel ana. Input PT100"),
                QStringLiteral("TvkBox.clsScaPT100")};
    case 4881:
        return {kOut20mA1031, kOut20mA1033, QStringLiteral("TvkBox.clsRq4882")};
    default:
        break;
    }
    // Both ends belong to the range: 7500 and 7508 match, 7509 does not. These digital channels
    // get texts but no settings view.
    if (channelType >= 7500 && channelType <= 7508)
        return {QStringLiteral("digitale Eingänge/Ausgänge"), QStringLiteral("digital Inputs/Outputs"), {}};
    return {};
}

// Layout 1 differs from layout 0 in the first two channels only; from channel 2 on both share the
// switch. Channel 4 in layout 1, for instance, passes both tests and gets the SSI entry. Any
// layout other than 1 is treated like 0 here, so subDeviceMixed refuses other values before it
// calls.
ChannelEntry mixedFamilyEntry(int layout, int channel)
{
    if (layout == 1 && channel == 0)
        return {QStringLiteral("6 Kanal dig. Ausgang & 1 Kanal dig. Eingang"),
                QStringLiteral("6 channel dig. Output & 1 channel dig. Input"), {}};
    if (layout == 1 && channel == 1)
        return {kIn20mA1031, kIn20mA1033, QStringLiteral("TvkBox.clsRq3882")};
    switch (channel) {
    case 0:
        return {QStringLiteral("6 Kanal dig. Ausgang & 2 Kanal dig. Eingang"),
                QStringLiteral("6 channel dig. Output & 2 channel dig. Input"), {}};
    case 2:
    case 3:
    case 5:
    case 8:
        return {kIn20mA1031, kIn20mA1033, QStringLiteral("TvkBox.clsRq3882")};
    case 4:
        return {QStringLiteral("SSI Interface"), QStringLiteral("SSI Interface"), QStringLiteral("TvkBox.clsRq5559")};
    case 6:
    case 9:
        return {kOut20mA1031, kOut20mA1033, QStringLiteral("TvkBox.clsRq4882")};
    case 7:
    case 10:
        return {QStringLiteral("1 Kanal ana. Eingang 0-10V"), QStringLiteral("1 channel ana. Input 0-10V"),
                QStringLiteral("TvkBox.clsRq3852")};
    default:
        return {};   // channel 1 of layout 0 and channels above 10
    }
}

} // namespace tvk::station::tables
