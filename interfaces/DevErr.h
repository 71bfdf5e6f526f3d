#pragma once
#include <cstdint>
#include <QString>
#include "interfaces/Language.h"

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
    // The request was not sent: no port is open, the port or the connection could not be opened,
    // the channel's settings do not allow it (a multipoint address no telegram carries), or the
    // router knows no such port. Nothing reached the station.
    ComErrNotSent = 22,
    // An answer came, but for another request (another function, position, table or register): the
    // request itself got no answer.
    ComErrOtherAnswer = 23,
};

// The name of a device error code ("ComErrTimeout1"), or "Unlisted Code" for any other value.
inline QString comErrText(int32_t code)
{
    static const char* const names[] = {
        "ComErrNo", "ComErrTimeout1", "ComErrTimeout2", "ComErrCRC", "ComErrTargetNr",
        "ComErrTableNr", "ComErrOffset", "ComErrDataLength", "ComErrMultipoint", "ComErrDataBuff",
        "ComErrStartPattern", "ComErrSendTel", "ComErrIdent", "ComErrRegResponse",
        "ComErrHexFileFault", "ComErrChecksumFault", "ComErrAddressMappingFault",
        "ComErrFaultInByte", "ComErrWrongAck", "ComErrWrongBtlAck", "ComErrReadBackFault", "ComErrValueRange",
        "ComErrNotSent", "ComErrOtherAnswer"};
    if (code == ComErrNotImplemented)
        return QStringLiteral("ComErrNotImplemented");
    if (code >= 0 && code <= ComErrOtherAnswer)
        return QString::fromLatin1(names[code]);
    return QStringLiteral("Unlisted Code");
}

// The one rule of what a device error code says of a request, and so of a write: every window,
// the scan's link watch included, judges a code by it.
// - ComErrNo: done.
// - lost (comErrAnswerLost): the request may have reached the station and been carried out although
//   no usable answer says so: no answer came in time (ComErrTimeout1), an answer began but did not
//   complete (ComErrTimeout2), the line or connection broke under way (ComErrSendTel), or what came
//   back cannot be taken as the station's answer to it (ComErrCRC, ComErrStartPattern, ComErrIdent,
//   ComErrMultipoint, ComErrOtherAnswer). A write that ended so is neither done nor undone: only a
//   read once the station answers again tells what its registers hold.
// - not sent (comErrNotSent): nothing reached the station; the write was not made.
// - every other code: the station's refusal, an answer that did not fit, or a request the device
//   object refused before sending it: the write failed.
enum class RequestFate { Done, AnswerLost, NotSent, Failed };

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
    case ComErrOtherAnswer:
        return true;
    default:
        return false;
    }
}

inline bool comErrNotSent(int32_t code)
{
    return code == ComErrNotSent;
}

inline RequestFate requestFate(int32_t code)
{
    if (code == ComErrNo)
        return RequestFate::Done;
    if (comErrAnswerLost(code))
        return RequestFate::AnswerLost;
    return comErrNotSent(code) ? RequestFate::NotSent : RequestFate::Failed;
}

// The one text for a write whose answer was lost (comErrAnswerLost), naming the code, in the
// language given (9 English, any other German). It begins in lower case so that it can follow what
// was written: "Table 1: no usable answer (ComErrTimeout1); the station may have taken the write".
inline QString answerLostText(int32_t code, int32_t languageId)
{
    return (lang::isEnglish(languageId) ? QStringLiteral("no usable answer (%1); the station may have taken the write")
                            : QStringLiteral("keine verwertbare Antwort (%1); die Station hat das Geschriebene "
                                             "vielleicht übernommen"))
        .arg(comErrText(code));
}

// The one text for a write that was not sent (comErrNotSent), in the same form:
// "Table 1: not sent (ComErrNotSent); nothing reached the station".
inline QString notSentText(int32_t code, int32_t languageId)
{
    return (lang::isEnglish(languageId) ? QStringLiteral("not sent (%1); nothing reached the station")
                            : QStringLiteral("nicht gesendet (%1); bei der Station ist nichts angekommen"))
        .arg(comErrText(code));
}

} // namespace tvk
