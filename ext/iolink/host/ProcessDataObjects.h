#pragma once
// The process-data objects of the master's ports in the host's description of the slave: per port
// one input object (TxPdo 0x1A00 + n) and one output object (RxPdo 0x1600 + n), each with one entry
// per mapped value and a PLC data type per entry, padded to whole 16-bit words.
#include <QString>

#include "ext/iolink/iodd/DeviceDescription.h"
#include "platform/xml/Xml.h"

namespace tvk::iolink {

// The PLC type of a value of that length and type name: "BOOL", "BIT<n>", "BYTE", "INT"/"UINT",
// "UINT24", "DINT"/"UDINT", "LINT"/"ULINT", or an octet array for a type name holding "ARRAY".
// Items of signed integer types ("INT", "INT16" ...) get the signed types. Empty when none fits.
struct PlcType {
    QString dataType;
    QString swapData;
    int bitLength = 0;   // an octet array is widened to whole bytes
};
PlcType plcTypeOf(int bitLength, const QString& typeName);

// Appends one Entry to the object; false (nothing appended) when no PLC type fits. An octet array
// longer than 248 bits is written as an entry of 240 bits and a second one with the rest.
bool AppendPdoEntry(xml::Node object, uint32_t index, int subindex, int bitLength, const QString& name,
                    const QString& typeName);

// Where the next input and output objects go; both start empty for each write of the tree item.
struct PdoPlaces {
    xml::Node input;
    xml::Node output;
};

// Removes port n's objects from the ProcessData element and writes its new ones.
void WritePortObjects(xml::Node processData, int port, const IOLINKDEVICEDESCRIPTION& description,
                      PdoPlaces& places);

} // namespace tvk::iolink
