/*
 * Words a failed write by its code: lost answer first, then not sent, otherwise not written; only
 * that last wording uses why, the others draw on the code.
 */
#include "viewkit/WriteProblem.h"

#include "interfaces/DevErr.h"
#include "viewkit/Captions.h"

namespace tvk {

QString writeProblem(int32_t languageId, const QString& what, int32_t code, const QString& why)
{
    if (comErrAnswerLost(code))
        return what + QStringLiteral(": ") + answerLostText(code, languageId);
    if (comErrNotSent(code))
        return what + QStringLiteral(": ") + notSentText(code, languageId);
    return lang::pick(languageId, QStringLiteral("%1 nicht geschrieben (%2)"), QStringLiteral("%1 not written (%2)"))
        .arg(what, why);
}

} // namespace tvk
