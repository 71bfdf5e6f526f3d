#pragma once
#include <cstdint>
#include <QString>

namespace tvk {

// The device error code returned by every register and port operation.
enum ComErr : int32_t {
    ComErrNotImplemented = -1,
    ComErrNo = 0,
    ComErrTimeout1 = 1,
    ComErrTimeout2 = 2,
    ComErrCRC = 3,
    ComErrTargetNr = 4,
    ComErrTableNr = 5,
    ComErrOffset = 6,
    ComErrDataLength = 7,
    ComErrMultipoint = 8,
    ComErrDataBuff = 9,
    ComErrStartPattern = 10,
    ComErrSendTel = 11,
    ComErrIdent = 12,
    ComErrRegResponse = 13,
    ComErrHexFileFault = 14,
    ComErrChecksumFault = 15,
    ComErrAddressMappingFault = 16,
    ComErrFaultInByte = 17,
    ComErrWrongAck = 18,
    ComErrWrongBtlAck = 19,
    ComErrReadBackFault = 20,
    // A register value handed over as a whole number that no 16-bit register holds (outside
    // -32768..65535); the device object refuses the write before anything is sent.
    ComErrValueRange = 21,
};

// The name of a device error code ("ComErrTimeout1"), or "Unlisted Code" for any other value.
inline QString comErrText(int32_t code)
{
    static const char* const names[] = {
        "ComErrNo", "ComErrTimeout1", "ComErrTimeout2", "ComErrCRC", "ComErrTargetNr",
        "ComErrTableNr", "ComErrOffset", "ComErrDataLength", "ComErrMultipoint", "ComErrDataBuff",
        "ComErrStartPattern", "ComErrSendTel", "ComErrIdent", "ComErrRegResponse",
        "ComErrHexFileFault", "ComErrChecksumFault", "ComErrAddressMappingFault",
        "ComErrFaultInByte", "ComErrWrongAck", "ComErrWrongBtlAck", "ComErrReadBackFault", "ComErrValueRange"};
    if (code == ComErrNotImplemented)
        return QStringLiteral("ComErrNotImplemented");
    if (code >= 0 && code <= ComErrValueRange)
        return QString::fromLatin1(names[code]);
    return QStringLiteral("Unlisted Code");
}

} // namespace tvk
