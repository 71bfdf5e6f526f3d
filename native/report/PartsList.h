#pragma once
// The parts list of a station: every device directly under Devices with its order number and
// position, the number of devices per order number, and the rules of correcting an order number
// (written into the station document as the device's Name2).
#include <optional>
#include <utility>
#include <vector>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk::native {

struct PartRecord {
    QString order;        // at most 16 characters, from Name2, else Name
    uint32_t position = 0xffffffffu;
};

class PartsList {
public:
    void read(const xml::Document& doc);
    const std::vector<PartRecord>& records() const { return m_records; }
    // Distinct order numbers in the order of their first appearance, with their counts.
    std::vector<std::pair<QString, int>> counts() const;

    // The letter case an order number of 11 or 16 characters is written in; nullopt for any other
    // length (and for no text).
    static std::optional<QString> normalise(const QString& text);

    enum class Rename { Cancelled, WrongLength, Unchanged, Renamed };
    // Applies the rules to row's record and, when renamed, sets Name2 of the device of that
    // position in doc. normalised: the text as stored.
    Rename rename(int row, const QString& text, xml::Document& doc, QString* normalised = nullptr);

private:
    std::vector<PartRecord> m_records;
};

} // namespace tvk::native
