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

// Whether a request that ended with this code may have reached the station and been carried out
// although no usable answer says so: no answer came in time (ComErrTimeout1), an answer began but
// did not complete (ComErrTimeout2), the line or connection broke (ComErrSendTel, which cannot tell
// whether the request had left before), or what came back cannot be taken as the station's answer
// (ComErrCRC, ComErrStartPattern, ComErrIdent, ComErrMultipoint). A write that ended so is neither
// done nor undone: only a read once the station answers again tells what its registers hold. Every
// other code is the station's refusal, an answer that did not fit, or a request never sent.
inline bool comErrAnswerLost(int32_t code)
{
    switch (code) {
    case ComErrTimeout1:
    case ComErrTimeout2:
    case ComErrSendTel:
    case ComErrCRC:
    case ComErrStartPattern:
    case ComErrIdent:
    case ComErrMultipoint:
        return true;
    default:
        return false;
    }
}

// The one text for a write whose answer was lost (comErrAnswerLost), naming the code, in the
// language given (9 English, any other German). It begins in lower case so that it can follow what
// was written: "Table 1: no usable answer (ComErrTimeout1); the station may have taken the write".
inline QString answerLostText(int32_t code, int32_t languageId)
{
    return (languageId == 9 ? QStringLiteral("no usable answer (%1); the station may have taken the write")
                            : QStringLiteral("keine verwertbare Antwort (%1); die Station hat das Geschriebene "
                                             "vielleicht übernommen"))
        .arg(comErrText(code));
}

} // namespace tvk
