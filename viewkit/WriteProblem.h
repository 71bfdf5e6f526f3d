#pragma once
// What a view says of a register write that did not succeed, so that every view tells the same
// truth (the one rule of interfaces/DevErr.h): a write the station refused was not written; one
// that never left (comErrNotSent) was not sent; a write whose answer was lost (comErrAnswerLost) may
// have been taken, and nothing more is claimed of it.
#include <cstdint>
#include <QString>

namespace tvk {

// "<what> nicht geschrieben (<why>)" / "<what> not written (<why>)", or for a lost answer
// "<what>: keine Antwort (...); ..." / "<what>: no answer (...); the station may have taken the
// write". `why` is the caller's reason (the code's name, or what the failed call said).
QString writeProblem(int32_t languageId, const QString& what, int32_t code, const QString& why);

} // namespace tvk
