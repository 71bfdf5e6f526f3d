#pragma once
// What a Transfer of the stepper page did, step by step, and the words that tell it. The page writes
// its register pages inside the code-word bracket: the code word and each page select open the way
// for the registers behind them, the parts (the current table, the targets, the velocities and
// accelerations, R33..R63, R32, R52) are written, and the bracket is closed. Then it reads back.
//
// A step that opens the way and is not taken (refused, without answer, not sent) ends the Transfer;
// so does a part whose answer was lost or that was not sent: the station does not answer, and every
// further request would wait out its own time-out. Nothing more goes out then but the close of the
// bracket, and nothing is read back: the fields keep what was typed. A part the terminal refused is
// told, and the Transfer goes on.
//
// Each step tells its own outcome: what was written and confirmed, what may have been taken, what
// was refused, what was not written, and what was read back.
#include <cstdint>
#include <vector>
#include <QString>
#include <QStringList>

namespace tvk::termhw::stepper {

// The outcome of the read-back that follows the writes.
struct ReadBack {
    bool asked = false;            // the read-back ran (it does not after a Transfer ended by a loss)
    QStringList notRead;           // the parts it did not read, each with its code
    bool fieldsKept = false;       // every part not read back was written and confirmed: its fields show that
    bool registersRead = true;     // the page holds every register as read or as written and confirmed
};

class TransferOutcome {
public:
    explicit TransferOutcome(int32_t languageId) : m_languageId(languageId) {}

    // A write that opens the way for the registers behind it (the code word, a page select): true
    // when it was taken. One not taken ends the Transfer.
    bool opening(const QString& german, const QString& english, int32_t code);
    // A part of the registers written: code is ComErrNo when every write of it was taken, else the
    // code of the write that failed. False when the Transfer ends at it (its answer lost, not sent).
    bool part(const QString& german, const QString& english, int32_t code);
    // A part the Transfer did not write (it ended before, or the part was never read).
    void notWritten(const QString& german, const QString& english);
    // The close of the bracket (R31 <- 0).
    void close(int32_t code);

    // The Transfer ended at a step: nothing more but the close is written.
    bool ended() const { return m_ended; }
    // It ended at an answer lost or a request not sent: the station does not answer, and nothing is
    // read back.
    bool endedByLoss() const { return m_endedByLoss; }
    // Whether a part (by its German name) was written and confirmed.
    bool confirmed(const QString& german) const;

    // The lines of the steps that failed, in their order, each its own.
    const QStringList& lines() const { return m_lines; }
    // The whole of it in one line, with the read-back; empty when everything was written, confirmed
    // and read back (the page then says so in its own words).
    QString summary(const ReadBack& back) const;

private:
    enum class Fate { Done, Refused, Lost, NotSent, NotWritten };
    struct Part {
        QString german, english;
        Fate fate;
    };
    QString pick(const QString& german, const QString& english) const;
    QString name(const Part& p) const { return pick(p.german, p.english); }
    QString failure(int32_t code) const;
    QStringList names(Fate fate) const;

    int32_t m_languageId;
    std::vector<Part> m_parts;
    QStringList m_lines;
    bool m_ended = false;
    bool m_endedByLoss = false;
    bool m_closed = true;   // the close was taken (or was not needed)
};

} // namespace tvk::termhw::stepper
