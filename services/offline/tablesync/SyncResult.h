#pragma once
// The result of every operation of the table synchroniser: a code and a text that says why.
#include <cstdint>
#include <QString>

namespace tvk::offline::sync {

enum ResultCode : int32_t {
    ResultOk = 0,
    ResultPartly = 5,
    ResultDeselected = 7,
    ResultFailed = -32768,
    ResultFatal = -32767,
    ResultOutOfMemory = -32766,
    ResultAborted = -32765,
    ResultUndefinedClass = -32764,
    ResultWriteFailed = -32763,
    ResultReadFailed = -32762,
    ResultDenied = -32760,
    ResultTypeMismatch = -32759,
    ResultTypeUndefined = -32758,
    ResultPosUndefined = -32757,
    ResultNoCouplerType = -32756,
};

struct Result {
    int32_t code = ResultOk;
    QString text;
    // A failed device access that got no answer (a lost link) rather than a refusal.
    bool unanswered = false;
    // A terminal channel ("Pos 4, Channel 0") whose write bracket could not be closed: its write
    // protection stays lifted, or, when the answer to the closing write was lost, may stay lifted.
    QString unprotected;
    bool unprotectedMaybe = false;
    // Registers that kept a value of their own after a write the station answered (bits or
    // registers the device sets itself): told, no failure.
    QString kept;
    // A write that was done, but whose read-back got no answer.
    QString unconfirmed;
    // A write of a coupler parameter table (0 or 100, which only the write protection closes) refused
    // as a coupler refuses it while its write protection is on.
    bool couplerProtected = false;

    Result() = default;
    Result(int32_t c, QString t = {}) : code(c), text(std::move(t)) {}
    bool ok() const { return code >= 0; }
    // What a message box shows: the fixed text of the code, else the result's text.
    QString boxText() const
    {
        switch (code) {
        case ResultFatal: return QStringLiteral("Fatal error");
        case ResultOutOfMemory: return QStringLiteral("Out of memory error");
        case ResultUndefinedClass: return QStringLiteral("Undefined coupler class");
        case ResultDenied: return QStringLiteral("Denied");
        case ResultTypeUndefined: return QStringLiteral("Undefined type");
        default: break;
        }
        return text.isEmpty() ? QStringLiteral("No memory to allocate error description") : text;
    }
};

} // namespace tvk::offline::sync
