/*
 * Carries out the code word change and the energy commands purely through the callbacks in
 * CommandIo, so the caller supplies terminal access, waiting and questions. Empty or malformed
 * input returns before the first write. From that write on, a sequence has no early return: it
 * runs down to the write that puts R31 of channel 0 back to 0. Deleting and saving share
 * command(), which judges each channel by itself.
 */
#include "views/termhw/measure/EnergyCommands.h"

namespace tvk::termhw {

EnergyCommands::EnergyCommands(CommandIo io, bool english)
    : m_io(std::move(io)), m_english(english)
{
}

std::optional<uint16_t> EnergyCommands::codeWord(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // QChar::isDigit also accepts digits of other scripts, hence the second test. The loop turns
    // away signs too, so "+5" is no code word although toUInt would take it.
    for (const QChar c : t) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    // Two limits apply: 70000 converts but exceeds 0xFFFF, while 5000000000 already fails the
    // conversion.
    bool ok = false;
    const uint value = t.toUInt(&ok);
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

QString EnergyCommands::pick(const char* german, const char* english) const
{
    return m_english ? QString::fromUtf8(english) : QString::fromUtf8(german);
}

void EnergyCommands::say(bool done, const QString& text) const
{
    if (done && m_io.done)
        m_io.done(text);
    else
        m_io.tell(text);
}

bool EnergyCommands::refuse(const QString& text)
{
    // This tests whether a value is present, not the value itself, so the code word 0 passes.
    if (codeWord(text))
        return false;
    m_io.tell(pick("Das Passwort muss eine ganze Zahl von 0 bis 65535 sein. Es wurde nichts geschrieben.",
                   "The code word must be a whole number from 0 to 65535. Nothing was written."));
    return true;
}

void EnergyCommands::close()
{
    m_io.write(0, kRegCodeWord, 0);
}

EnergyCommands::Outcome EnergyCommands::changeCodeWord(const QString& oldWord, const QString& newWord,
                                                       const QString& confirmation)
{
    // The boxes are tested untrimmed: one holding only blanks gets past here and is refused below
    // as a bad code word.
    if (oldWord.isEmpty() || newWord.isEmpty() || confirmation.isEmpty())
        return Outcome::NothingToDo;
    // The texts are compared, not the numbers: "007" and "7" count as a mismatch.
    if (confirmation != newWord) {
        m_io.tell(pick("Bitte das neue Passwort korrekt eingeben!", "Please enter the new code word correctly!"));
        return Outcome::Mismatch;
    }
    if (refuse(oldWord) || refuse(newWord))
        return Outcome::BadCodeWord;
    if (!m_io.ask(pick("Das Passwort wirklich ändern?", "Really change the code word?")))
        return Outcome::Declined;
    // Both dereferences rely on refuse() having accepted the texts above.
    const uint16_t next = *codeWord(newWord);
    m_io.write(0, kRegCodeWord, *codeWord(oldWord));
    m_io.write(0, kRegNewCodeWord, next);
    // The new code word itself serves as the command in R7, and the same number is expected back.
    m_io.write(0, kRegCommand, next);
    m_io.wait(kWaitMs);
    int32_t answer = -1;
    const bool readBack = m_io.read(0, kRegCommand, answer);
    // An untouched answer of -1 masks to 65535, which is a valid code word, so readBack has to be
    // tested as well. The mask also lets a sign-extended value match: 0xFFFF8000 becomes 0x8000.
    const bool done = readBack && (answer & 0xFFFF) == next;
    say(done, done        ? pick("Das Passwort wurde geändert.", "The Code word was changed.")
              : readBack ? pick("Fehler beim ändern des Passworts!", "Error when changing the code word!")
                         : notConfirmed(1));
    // Both outcomes pass here, so neither the old nor the new word is left standing in these
    // registers.
    m_io.write(0, kRegCodeWord, 0);
    m_io.write(0, kRegNewCodeWord, 0);
    m_io.write(0, kRegCommand, 0);
    return done ? Outcome::Done : Outcome::Failed;
}

QString EnergyCommands::notConfirmed(int channelNumber) const
{
    return pick("Kanal %1: Das Rücklesen des Befehls blieb ohne Antwort; ob die Klemme ihn ausgeführt hat, ist nicht "
                "bekannt.",
                "Channel %1: reading the command back got no answer; whether the terminal carried it out is not "
                "known.")
        .arg(channelNumber);
}

EnergyCommands::Outcome EnergyCommands::command(uint16_t code, const std::vector<int>& channels)
{
    // One failed channel makes the result Failed, but the loop still goes on to the remaining
    // channels. An empty list gives Done.
    bool all = true;
    for (int channel : channels) {
        const QString number = QString::number(channel + 1);
        m_io.write(channel, kRegCommand, code);
        m_io.wait(kWaitMs);
        int32_t answer = -1;
        const bool readBack = m_io.read(channel, kRegCommand, answer);
        const bool done = readBack && (answer & 0xFFFF) == code;
        all = all && done;
        if (!readBack)
            m_io.tell(notConfirmed(channel + 1));
        else if (code == kDelete)
            say(done, done ? pick("Der Energieverbrauch von Kanal %1 wurde gelöscht!",
                                  "The energy consumption of channel %1 was deleted!")
                                 .arg(number)
                           : pick("Fehler beim löschen des Energieverbrauchs von Kanal %1!",
                                  "Error when deleting the energy consumption of channel %1!")
                                 .arg(number));
        else
            say(done, done ? pick("Der Energieverbrauch von Kanal %1 wurde gespeichert!",
                                  "The energy consumption of channel %1 was saved!")
                                 .arg(number)
                           : pick("Fehler beim speichern des Energieverbrauchs von Kanal %1!",
                                  "Error when saving the energy consumption of channel %1!")
                                 .arg(number));
    }
    return all ? Outcome::Done : Outcome::Failed;
}

EnergyCommands::Outcome EnergyCommands::deleteEnergy(const QString& word, const std::vector<int>& channels)
{
    if (word.isEmpty())
        return Outcome::NothingToDo;
    if (refuse(word))
        return Outcome::BadCodeWord;
    const uint16_t value = *codeWord(word);
    m_io.write(0, kRegCodeWord, value);
    m_io.wait(kWaitMs);
    int32_t answer = -1;
    // Declined stands unless the read-back fails or the user answers Yes; the question is asked
    // only once R31 has returned the word.
    Outcome outcome = Outcome::Declined;
    if (!m_io.read(0, kRegCodeWord, answer) || (answer & 0xFFFF) != value) {
        m_io.tell(pick("Fehler beim setzen des Passworts!", "Error when writing the code word!"));
        outcome = Outcome::CodeWordNotTaken;
    } else if (m_io.ask(pick("Den Energieverbrauch wirklich löschen?", "Really delete the energy consumption?"))) {
        outcome = command(kDelete, channels);
    }
    // R7 is cleared on all three channels whatever the list held, also after a No, and before
    // close() resets R31.
    for (int channel : {0, 1, 2})
        m_io.write(channel, kRegCommand, 0);
    close();
    return outcome;
}

EnergyCommands::Outcome EnergyCommands::saveEnergy(const QString& word, const std::vector<int>& channels)
{
    if (word.isEmpty())
        return Outcome::NothingToDo;
    if (refuse(word))
        return Outcome::BadCodeWord;
    m_io.write(0, kRegCodeWord, *codeWord(word));
    // No question is asked here, and the outcome rests on the R7 read-backs in command() alone.
    const Outcome outcome = command(kSave, channels);
    close();
    return outcome;
}

} // namespace tvk::termhw
