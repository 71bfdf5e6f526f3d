// The guarded commands of the power measurement terminal as plain sequences, on a recording
// terminal and an injected clock: what each path writes, that every path ends with R31 at 0, and
// the code words refused before anything is written.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "views/termhw/measure/EnergyCommands.h"

namespace tvk::test {
namespace {

using termhw::CommandIo;
using termhw::EnergyCommands;
using Outcome = EnergyCommands::Outcome;

// A terminal that keeps what is written; R7 reads back the command only when `takes` says so, R31
// reads back only the user code word.
struct Recorder {
    // Keyed by channel and register. Looking up a pair that was never written inserts 0, so an
    // untouched register reads as 0.
    std::map<std::pair<int, int>, int32_t> regs;
    // Holds each value as it was sent, before the filtering in io() turns it into 0, so a test
    // sees the attempt even when the terminal did not take it.
    std::vector<std::tuple<int, int, int32_t>> writes;
    std::vector<QString> told;
    std::vector<bool> answers;   // the answers to the questions, in order
    // Milliseconds asked for, added up; nothing sleeps, so the tests run at once.
    int waited = 0;
    int succeeded = 0;   // messages told as done
    bool takes = true;
    bool readsBack = true;   // false: no read of R7 gets an answer
    uint16_t userCodeWord = 4711;

    // The functions capture this recorder by pointer, so it must outlive the EnergyCommands built
    // from them and must not be moved meanwhile.
    CommandIo io()
    {
        CommandIo io;
        io.write = [this](int ch, int reg, int32_t v) {
            writes.emplace_back(ch, reg, v);
            // A wrong code word is stored as 0: after writing 1 the register reads 0, after
            // writing 4711 it reads 4711. The read-back is how the commands notice a refusal,
            // since the write itself reports success.
            if (reg == EnergyCommands::kRegCodeWord)
                v = (v == userCodeWord || v == 0) ? v : 0;
            // The write still returns true; the command is lost only in the stored value, which
            // the read-back then shows.
            if (reg == EnergyCommands::kRegCommand && !takes)
                v = 0;
            regs[{ch, reg}] = v;
            return true;
        };
        io.read = [this](int ch, int reg, int32_t& v) {
            // R31 stays readable here, so the code word check passes and the sequence gets as far
            // as the command.
            if (!readsBack && reg == EnergyCommands::kRegCommand)
                return false;
            v = regs[{ch, reg}];
            return true;
        };
        io.wait = [this](int ms) { waited += ms; };
        io.ask = [this](const QString&) {
            // Without a prepared answer the question is answered no, so a path that asks needs a
            // yes in the list to go through.
            const bool a = answers.empty() ? false : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return a;
        };
        io.tell = [this](const QString& t) { told.push_back(t); };
        io.done = [this](const QString& t) {
            // A success goes into both counts: told.size() is the number of messages, succeeded
            // the part of them reported as done.
            told.push_back(t);
            ++succeeded;
        };
        return io;
    }
    int32_t codeWordRegister() { return regs[{0, EnergyCommands::kRegCodeWord}]; }
};

TEST(EnergyCommands, EveryPathLeavesTheCodeWordRegisterAtZero)
{
    struct Case {
        const char* what;
        std::function<Outcome(EnergyCommands&)> run;
        std::vector<bool> answers;
        bool takes;
        Outcome outcome;
        int messages;
        int done;   // of them told as carried out, the others as failures
    };
    // Declared before the table because the lambdas take it by reference and run later, in the
    // loop.
    const std::vector<int> all = {0, 1, 2};
    // The save cases give no answers. A question would then count as no and end in Declined, so
    // their Done also shows that saving asks nothing. Messages count per channel: deleting three
    // channels that are not taken tells three failures and no success.
    const Case cases[] = {
        {"delete, yes", [&](EnergyCommands& c) { return c.deleteEnergy(QStringLiteral("4711"), {2}); }, {true}, true, Outcome::Done, 1, 1},
        {"delete, no", [&](EnergyCommands& c) { return c.deleteEnergy(QStringLiteral("4711"), {2}); }, {false}, true, Outcome::Declined, 0, 0},
        {"delete, wrong code word", [&](EnergyCommands& c) { return c.deleteEnergy(QStringLiteral("1"), all); }, {true}, true,
         Outcome::CodeWordNotTaken, 1, 0},
        {"delete all, not taken", [&](EnergyCommands& c) { return c.deleteEnergy(QStringLiteral("4711"), all); }, {true}, false,
         Outcome::Failed, 3, 0},
        {"save all", [&](EnergyCommands& c) { return c.saveEnergy(QStringLiteral("4711"), all); }, {}, true, Outcome::Done, 3, 3},
        {"save, not taken", [&](EnergyCommands& c) { return c.saveEnergy(QStringLiteral("4711"), {1}); }, {}, false, Outcome::Failed, 1, 0},
        {"change, yes", [&](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("4711"), QStringLiteral("815"), QStringLiteral("815")); },
         {true}, true, Outcome::Done, 1, 1},
        {"change, not taken", [&](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("4711"), QStringLiteral("815"), QStringLiteral("815")); },
         {true}, false, Outcome::Failed, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so no register value or unused answer carries over.
        Recorder r;
        r.answers = c.answers;
        r.takes = c.takes;
        EnergyCommands commands(r.io(), true);
        EXPECT_EQ(c.run(commands), c.outcome);
        EXPECT_EQ(int(r.told.size()), c.messages);
        EXPECT_EQ(r.succeeded, c.done);
        // Starts at a value no case writes, so a path that never wrote R31 fails the check as
        // well. That covers the declined delete: it has already sent the code word when it asks,
        // and must still clear it.
        int32_t lastCodeWord = -1;
        for (const auto& [ch, reg, v] : r.writes) {
            if (reg == EnergyCommands::kRegCodeWord) {
                // The code word goes through channel 0 even when the command is for another
                // channel, as in the delete of channel index 2.
                EXPECT_EQ(ch, 0);
                lastCodeWord = v;
            }
        }
        EXPECT_EQ(lastCodeWord, 0) << "the last code word written is 0";
    }
}

TEST(EnergyCommands, DeleteChecksTheCodeWordAndGivesOneCommandPerChannel)
{
    Recorder r;
    r.answers = {true};
    EnergyCommands commands(r.io(), true);
    EXPECT_EQ(commands.deleteEnergy(QStringLiteral("4711"), {0, 1, 2}), Outcome::Done);
    // One code word opens the way for the three commands. The R7 registers are cleared after the
    // last command, not one by one in between, and R31 is cleared at the very end.
    const std::vector<std::tuple<int, int, int32_t>> expected = {
        {0, 31, 4711}, {0, 7, 0x1004}, {1, 7, 0x1004}, {2, 7, 0x1004}, {0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {0, 31, 0}};
    EXPECT_EQ(r.writes, expected);
    // One wait after the code word plus three for the commands makes four; clearing the registers
    // adds none.
    EXPECT_EQ(r.waited, 4 * EnergyCommands::kWaitMs) << "after the code word and after each command";
    EXPECT_EQ(r.told, (std::vector<QString>{QStringLiteral("The energy consumption of channel 1 was deleted!"),
                                            QStringLiteral("The energy consumption of channel 2 was deleted!"),
                                            QStringLiteral("The energy consumption of channel 3 was deleted!")}));

    // The second constructor argument picks the language, false giving German. Channel index 2 is
    // told as channel 3, as messages count from 1.
    Recorder german;
    german.takes = false;
    EnergyCommands saving(german.io(), false);
    EXPECT_EQ(saving.saveEnergy(QStringLiteral("4711"), {2}), Outcome::Failed);
    EXPECT_EQ(german.told, (std::vector<QString>{QString::fromUtf8("Fehler beim speichern des Energieverbrauchs von Kanal 3!")}));
}

TEST(EnergyCommands, ACodeWordChangeWritesOldNewAndCommandThenClearsThem)
{
    Recorder r;
    r.answers = {true};
    EnergyCommands commands(r.io(), true);
    EXPECT_EQ(commands.changeCodeWord(QStringLiteral("4711"), QStringLiteral("815"), QStringLiteral("815")), Outcome::Done);
    // The old code word is in R31 and the new one in R5 before R7 is written, because the command
    // works on both. Clearing keeps that order, so here R31 goes back first, unlike in the delete
    // sequence where it is last.
    const std::vector<std::tuple<int, int, int32_t>> expected = {{0, 31, 4711}, {0, 5, 815}, {0, 7, 815},
                                                                  {0, 31, 0},    {0, 5, 0},   {0, 7, 0}};
    EXPECT_EQ(r.writes, expected);
    EXPECT_EQ(r.told, (std::vector<QString>{QStringLiteral("The Code word was changed.")}));
}

TEST(EnergyCommands, NothingIsWrittenForEmptyBadOrMismatchedCodeWordsOrANo)
{
    // Needs no answers or takes flag: the recorder's defaults answer a question with no.
    struct Case {
        const char* what;
        std::function<Outcome(EnergyCommands&)> run;
        Outcome outcome;
        int messages;
    };
    // An empty box ends silently, while a bad or differing entry gives one message. The change
    // answered no must leave no writes at all, so that question comes before the code word is
    // sent, the reverse of the delete. 65536 is one above what 16 bits hold.
    const Case cases[] = {
        {"empty", [](EnergyCommands& c) { return c.deleteEnergy(QString(), {0}); }, Outcome::NothingToDo, 0},
        {"empty save", [](EnergyCommands& c) { return c.saveEnergy(QString(), {0}); }, Outcome::NothingToDo, 0},
        {"not a number", [](EnergyCommands& c) { return c.saveEnergy(QStringLiteral("abc"), {0}); }, Outcome::BadCodeWord, 1},
        {"too big", [](EnergyCommands& c) { return c.deleteEnergy(QStringLiteral("65536"), {0}); }, Outcome::BadCodeWord, 1},
        {"negative", [](EnergyCommands& c) { return c.saveEnergy(QStringLiteral("-5"), {0}); }, Outcome::BadCodeWord, 1},
        {"a fraction", [](EnergyCommands& c) { return c.saveEnergy(QStringLiteral("12.5"), {0}); }, Outcome::BadCodeWord, 1},
        {"confirmation differs",
         [](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")); },
         Outcome::Mismatch, 1},
        {"new not a number",
         [](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("1"), QStringLiteral("x2"), QStringLiteral("x2")); },
         Outcome::BadCodeWord, 1},
        {"change answered no",
         [](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")); },
         Outcome::Declined, 0},
        {"an empty box", [](EnergyCommands& c) { return c.changeCodeWord(QStringLiteral("1"), QString(), QString()); },
         Outcome::NothingToDo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        EnergyCommands commands(r.io(), true);
        EXPECT_EQ(c.run(commands), c.outcome);
        EXPECT_TRUE(r.writes.empty());
        EXPECT_EQ(int(r.told.size()), c.messages);
        EXPECT_EQ(r.succeeded, 0) << "a refusal is no success";
    }
    // Surrounding spaces are dropped and the upper limit itself is accepted. 0 is a valid number,
    // distinct from the empty optional that stands for a bad entry.
    EXPECT_EQ(EnergyCommands::codeWord(QStringLiteral(" 65535 ")), std::optional<uint16_t>(65535));
    EXPECT_EQ(EnergyCommands::codeWord(QStringLiteral("0")), std::optional<uint16_t>(0));
}

} // namespace
// A command whose read-back gets no answer is not called failed: the terminal may have carried it
// out, and the message says that this is not known.
TEST(EnergyCommands, ACommandThatCannotBeReadBackIsNotCalledFailed)
{
    Recorder r;
    r.readsBack = false;
    EnergyCommands commands(r.io(), true);
    // The outcome is still Failed, since success was not confirmed; the difference from a refused
    // command lies in the message alone.
    EXPECT_EQ(commands.saveEnergy(QStringLiteral("4711"), {1}), Outcome::Failed);
    EXPECT_EQ(r.told, (std::vector<QString>{QStringLiteral(
                          "Channel 2: reading the command back got no answer; whether the terminal carried it out is "
                          "not known.")}));
    // The lost answer must not cut the sequence short before the code word is cleared.
    EXPECT_EQ(r.codeWordRegister(), 0);

    Recorder german;
    // The change asks first, so it needs the yes to reach the read-back of R7.
    german.readsBack = false;
    german.answers = {true};
    EnergyCommands changing(german.io(), false);
    changing.changeCodeWord(QStringLiteral("4711"), QStringLiteral("815"), QStringLiteral("815"));
    EXPECT_EQ(german.told, (std::vector<QString>{QString::fromUtf8(
                               "Kanal 1: Das Rücklesen des Befehls blieb ohne Antwort; ob die Klemme ihn ausgeführt hat, "
                               "ist nicht bekannt.")}));
}

} // namespace tvk::test
