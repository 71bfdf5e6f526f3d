#pragma once
// Read accessors on a device's node of the station document: position, names, byte order of the
// process image, table lengths, register values and labels of the tables that a description file
// may carry, and the place of a process-data variable. Every accessor takes the node first,
// returns its findings through the reference arguments and gives a status as its result
// (kTrue = -1 where the result tells whether a node was given). The class has no state.
#include <cstdint>
#include <span>
#include <QString>

#include "platform/xml/Xml.h"

namespace tvk {

class clsConvertXml {
public:
    static constexpr int32_t kTrue = -1;
    static constexpr int32_t kFalse = 0;

    virtual ~clsConvertXml() = default;

    // Writes lCompID into the node's existing attribute CompID (never creates it).
    int32_t SetCompanyID(const xml::Node& objDeviceNode, int32_t lCompID) const;

    // True when the ProcessDataGlobal child of the node's parent has EndianFormat "MOTOROLA" (any case).
    bool GetEndianFormat(const xml::Node& objDeviceNode) const;

    // Length of Tables/Table[@Number=n], at most 255; a missing table or a non-numeric Length
    // leaves the caller's value (still limited to 255).
    int32_t GetTableLength(const xml::Node& objDeviceNode, int32_t usTableNr, int32_t& usLength) const;

    // Word offset, bit and table of the first ProcessData/Channel/Variable with that name, in any
    // channel (nChannelNumber does not narrow the search). 0 when found; 1 with -1, -1, -1 when
    // not found, or, with an error message box, when the variable's Offset or Table is malformed.
    int32_t GetChannelVariableInfo(const xml::Node& objDeviceNode, int32_t nChannelNumber,
                                   const QString& szVariableName, int32_t& lOffsetWord,
                                   int32_t& lOffsetBit, int32_t& lTable) const;

    // Pos as a number; -1 when it is missing or empty; a text that is no number leaves lPos.
    int32_t GetDevicePos(const xml::Node& objDeviceNode, int32_t& lPos) const;

    // The node's attribute NameCompID1, or the empty text. lCompanyID is not used.
    int32_t GetDeviceType(const xml::Node& objDeviceNode, int32_t lCompanyID, QString& szType) const;

    // The node's attribute Name; a missing attribute leaves szDesc. lLanguageID is not used.
    int32_t GetDeviceDesc(const xml::Node& objDeviceNode, int32_t lLanguageID, QString& szDesc) const;

    // Register values of a table of the description: for the usLength registers from usOffset on,
    // the Value of Register[@Offset=r] ("0x..." read as hex, else decimal) goes to usData[r]; without
    // the node or the table, 65535 goes to those elements. Nothing is ever written outside usData.
    // 0 when every element of the range was filled; 1 when the walk stopped early (a register
    // missing, a Value that is no number, an index outside usData), error then says why; the
    // elements filled before keep their values.
    int32_t GetTableValues(const xml::Node& pNodeDevice, int32_t usTableNr, int32_t usOffset,
                           int32_t usLength, std::span<int32_t> usData, QString* error = nullptr) const;

    // The same walk for the registers' Desc1031 texts; a missing register or attribute leaves its
    // element and the walk goes on; without the node or the table the elements get the empty text.
    // 0, or 1 when the range reaches outside usDesc (nothing is written there).
    int32_t GetTableDesc(const xml::Node& pNodeDevice, int32_t usTableNr, int32_t usOffset,
                         int32_t usLength, std::span<QString> usDesc, QString* error = nullptr) const;

    // Values written to a device are not stored into its description: does nothing, returns 0.
    int32_t PutTableValues(const xml::Node& pNodeDevice, int32_t usTableNr, int32_t usOffset,
                           int32_t usLength, std::span<const int32_t> usData) const;

    // The table element Tables/Table[@Number=n], or a null node.
    static xml::Node tableNode(const xml::Node& device, int32_t tableNr);

protected:
    // The readings that differ between the builds of these accessors.
    virtual QString deviceTypeText(const xml::Node& node, int32_t companyId) const;
    virtual bool deviceDescText(const xml::Node& node, int32_t languageId, QString& text) const;
    virtual QString variableXPath(const QString& variableName) const;
};

} // namespace tvk
