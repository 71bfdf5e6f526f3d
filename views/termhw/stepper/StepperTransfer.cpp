/*
 * Keeps the record of one write sequence to the terminal and turns it into sentences in German or
 * English. The caller reports the opening step, then each part or its omission, then the close.
 * Each report adds to shared state: the parts with their fates, the message lines and the flags
 * for how the sequence ended. The boolean results of the first two tell the caller whether to go
 * on. At the end the summary combines the recorded fates with the result of reading back.
 */
#include "views/termhw/stepper/StepperTransfer.h"

#include "interfaces/DevErr.h"

namespace tvk::termhw::stepper {

// Chooses between templates before their placeholders are filled, so both versions of a text must
// carry the same %1 and %2.
QString TransferOutcome::pick(const QString& german, const QString& english) const
{
    return lang::isEnglish(m_languageId) ? english : german;
}

// Gives a phrase without a full stop, because the callers set it into their own sentences. They
// call it only with a code that is not a success; a success would fall into the default and read
// as "not taken".
QString TransferOutcome::failure(int32_t code) const
{
    switch (requestFate(code)) {
    case RequestFate::AnswerLost:
        return answerLostText(code, m_languageId);
    case RequestFate::NotSent:
        return notSentText(code, m_languageId);
    default:
        return pick(QStringLiteral("nicht genommen (%1)"), QStringLiteral("not taken (%1)")).arg(comErrText(code));
    }
}

// Any error here ends the sequence, a refusal included, whereas a refused part lets it go on.
// Success records no part, so the opening step never appears among the names in the summary.
bool TransferOutcome::opening(const QString& german, const QString& english, int32_t code)
{
    if (code == ComErrNo)
        return true;
    m_ended = true;
    // Stays false for a plain refusal: the terminal did answer then, although the sequence is
    // over.
    m_endedByLoss = comErrAnswerLost(code) || comErrNotSent(code);
    m_lines << pick(QStringLiteral("%1: %2. Nichts Weiteres wurde geschrieben."), QStringLiteral("%1: %2. Nothing more was written."))
                   .arg(pick(german, english), failure(code));
    return false;
}

// True means go on with the next part, not that this one was taken: a refusal returns true as
// well. After false the caller has to report the remaining parts as not written, or the summary
// will not name them.
bool TransferOutcome::part(const QString& german, const QString& english, int32_t code)
{
    switch (requestFate(code)) {
    case RequestFate::Done:
        m_parts.push_back({german, english, Fate::Done});
        return true;
    case RequestFate::Failed:
        // The terminal refused it: the others are written all the same.
        m_parts.push_back({german, english, Fate::Refused});
        m_lines << QStringLiteral("%1: %2.").arg(pick(german, english), failure(code));
        return true;
    case RequestFate::AnswerLost:
    case RequestFate::NotSent:
        break;
    }
    // A lost answer leaves open whether the terminal took the value, while an unsent request
    // cannot have changed it, so the two are kept apart.
    m_parts.push_back({german, english, comErrAnswerLost(code) ? Fate::Lost : Fate::NotSent});
    m_ended = true;
    m_endedByLoss = true;
    m_lines << pick(QStringLiteral("%1: %2. Nichts Weiteres wurde geschrieben."), QStringLiteral("%1: %2. Nothing more was written."))
                   .arg(pick(german, english), failure(code));
    return false;
}

void TransferOutcome::notWritten(const QString& german, const QString& english)
{
    m_parts.push_back({german, english, Fate::NotWritten});
}

// A failure here leaves the fates of the parts as they are, so confirmed parts stay confirmed. It
// does keep the summary from being empty, since that needs a successful close.
void TransferOutcome::close(int32_t code)
{
    m_closed = code == ComErrNo;
    if (m_closed)
        return;
    // A close without an answer ends the Transfer as any loss does: nothing is read back.
    if (comErrAnswerLost(code) || comErrNotSent(code))
        m_endedByLoss = true;
    const QString step = pick(QStringLiteral("Codewort R31 = 0"), QStringLiteral("Code word R31 = 0"));
    if (comErrAnswerLost(code))
        m_lines << pick(QStringLiteral("%1: %2, sonst ist das Codewort noch gesetzt."),
                        QStringLiteral("%1: %2, else the code word is still set."))
                       .arg(step, failure(code));
    else if (comErrNotSent(code))
        m_lines << pick(QStringLiteral("%1: %2; das Codewort ist vielleicht noch gesetzt."),
                        QStringLiteral("%1: %2; the code word may still be set."))
                       .arg(step, failure(code));
    else
        m_lines << pick(QStringLiteral("%1: %2; das Codewort bleibt gesetzt."), QStringLiteral("%1: %2; the code word stays set."))
                       .arg(step, failure(code));
}

// The German name is the key whatever language is shown, so callers must pass exactly the text
// they reported. The first match decides, and a name never reported counts as not confirmed.
bool TransferOutcome::confirmed(const QString& german) const
{
    for (const Part& p : m_parts)
        if (p.german == german)
            return p.fate == Fate::Done;
    return false;
}

QStringList TransferOutcome::names(Fate fate) const
{
    QStringList out;
    // An unsent part is listed with the parts left out, as neither reached the terminal. Names
    // keep the order in which they were reported.
    for (const Part& p : m_parts)
        if (p.fate == fate || (fate == Fate::NotWritten && p.fate == Fate::NotSent))
            out << name(p);
    return out;
}

QString TransferOutcome::summary(const ReadBack& back) const
{
    const QStringList done = names(Fate::Done);
    const QStringList lost = names(Fate::Lost);
    const QStringList refused = names(Fate::Refused);
    const QStringList notWritten = names(Fate::NotWritten);
    // Without the check for an empty list, an opening that failed before any part would count as
    // complete, 0 of 0.
    const bool allDone = !m_parts.empty() && done.size() == qsizetype(m_parts.size());
    // An empty text means there is nothing to tell: every part confirmed, the close accepted and
    // everything read back.
    if (allDone && m_closed && back.asked && back.notRead.isEmpty())
        return {};

    QString writes;
    if (allDone) {
        writes = pick(QStringLiteral("Jedes Register wurde geschrieben und bestätigt."),
                      QStringLiteral("Every register was written and confirmed."));
    } else if (done.isEmpty() && lost.isEmpty() && refused.isEmpty()) {
        writes = pick(QStringLiteral("Kein Register wurde geschrieben."), QStringLiteral("No register was written."));
    } else {
        // Example: A confirmed, B lost and C left out give "Written and confirmed: A; without an
        // answer, perhaps taken: B; not written: C." The first group always appears, with
        // "nothing" when no part was confirmed.
        const QString sep = QStringLiteral(", ");
        QStringList groups;
        groups << pick(QStringLiteral("Geschrieben und bestätigt: %1"), QStringLiteral("Written and confirmed: %1"))
                      .arg(done.isEmpty() ? pick(QStringLiteral("nichts"), QStringLiteral("nothing")) : done.join(sep));
        if (!lost.isEmpty())
            groups << pick(QStringLiteral("ohne Antwort, vielleicht übernommen: %1"), QStringLiteral("without an answer, perhaps taken: %1"))
                          .arg(lost.join(sep));
        if (!refused.isEmpty())
            groups << pick(QStringLiteral("nicht genommen: %1"), QStringLiteral("not taken: %1")).arg(refused.join(sep));
        if (!notWritten.isEmpty())
            groups << pick(QStringLiteral("nicht geschrieben: %1"), QStringLiteral("not written: %1")).arg(notWritten.join(sep));
        writes = groups.join(QStringLiteral("; ")) + u'.';
    }

    QString reading;
    // With all parts confirmed the fields can be trusted to match the writes even unread, for
    // instance when only the close got no answer; otherwise they hold just the user's entries.
    if (!back.asked) {
        reading = pick(QStringLiteral("Nicht wieder gelesen: die Klemme antwortet nicht. "),
                       QStringLiteral("Not read back: the terminal does not answer. "))
            + (allDone ? pick(QStringLiteral("Die Felder zeigen, was geschrieben und bestätigt wurde."),
                              QStringLiteral("The fields show what was written and confirmed."))
                       : pick(QStringLiteral("Die Felder behalten, was Sie eingegeben haben; was die Klemme jetzt hält, ist erst "
                                             "nach dem nächsten Lesen bekannt."),
                              QStringLiteral("The fields keep what you entered; what the terminal holds now is known only once "
                                             "it is read again.")));
    } else if (back.notRead.isEmpty()) {
        reading = pick(QStringLiteral("Alles wurde wieder gelesen."), QStringLiteral("Everything was read back."));
    } else {
        reading = pick(QStringLiteral("Beim Zurücklesen: %1"), QStringLiteral("Reading back: %1")).arg(back.notRead.join(QStringLiteral("; ")))
            + (back.fieldsKept ? pick(QStringLiteral("; was nicht gelesen wurde, zeigt, was geschrieben und bestätigt wurde."),
                                      QStringLiteral("; what was not read shows what was written and confirmed."))
                               : pick(QStringLiteral(". Was nicht gelesen wurde, bleibt leer."),
                                      QStringLiteral(". What was not read is left blank.")));
        // The added sentence starts with a space because both endings above close with a full
        // stop.
        if (!back.registersRead)
            reading += pick(QStringLiteral(" Übertragen schreibt nichts, bis die Register gelesen sind."),
                            QStringLiteral(" Transfer writes nothing until the registers are read."));
    }
    return writes + u' ' + reading;
}

} // namespace tvk::termhw::stepper
