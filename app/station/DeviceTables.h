#pragma once
// The lookup tables of the description builders: device icons by name prefix, the coupler's
// fieldbus settings view by family key, the box channel settings views, and the channel texts of
// the box modules that describe their channels themselves.
#include <QString>

namespace tvk::station::tables {

// Icon number of a device from the first four characters of its name (compared exactly, case
// sensitive); "4" when no group holds the key.
QString deviceIcon(const QString& iconKey);

// Settings view of a box channel by the module's type word; empty when there is none.
QString boxSettingsProgId(int typeWord);

// Fieldbus settings view of a coupler by its family key (six characters of the name, or the
// three digits after "B" on a box station); empty when the key is not listed.
QString fieldbusSettingsProgId(const QString& familyKey);

// Texts and settings view of one channel of a box module.
struct ChannelEntry {
    QString desc1031;
    QString desc1033;
    QString settingsProgId;   // empty: no settings view
};

// Channel-typed box module (type word 15517): the entry for the channel type in R8.
ChannelEntry channelTypedEntry(int channelType);

// Mixed box family (type words 15500..15502): the entry of channel `channel` in layout 0 or 1
// (coupler R203).
ChannelEntry mixedFamilyEntry(int layout, int channel);

} // namespace tvk::station::tables
