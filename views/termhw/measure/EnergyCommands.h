#pragma once
// The guarded commands of the power measurement terminal, as plain sequences: changing the
// terminal's user code word, and deleting or saving the energy consumption counted on one channel
// or on all three. Each command opens R31 of channel 0 with the code word the user typed, gives its
// command in R7 of the channel(s), waits 100 ms on the injected clock and judges success by reading
// R7 back (the delete command first reads R31 back as well); a read-back that fails judges nothing
// and says that the outcome is not known. Whatever happens, R31 of channel 0
// ends at 0: no path leaves the user's code word in the terminal.
//
// A code word is a whole decimal number from 0 to 65535; any other text is refused with a message
// and nothing is written.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QString>

namespace tvk::termhw {

struct CommandIo {
    std::function<bool(int channel, int reg, int32_t value)> write;
    std::function<bool(int channel, int reg, int32_t& value)> read;
    std::function<void(int milliseconds)> wait;
    std::function<bool(const QString& question)> ask;   // Yes: true
    std::function<void(const QString& text)> tell;   // a failure or a refusal
    std::function<void(const QString& text)> done;   // a command carried out (empty: told as the others)
};

class EnergyCommands {
public:
    enum class Outcome {
        NothingToDo,   // an empty box
        BadCodeWord,   // a text that is no code word
        Mismatch,      // new code word and its confirmation differ
        Declined,      // the question answered No
        CodeWordNotTaken,
        Done,          // every channel confirmed
        Failed,        // a channel did not confirm
    };

    static constexpr int kRegNewCodeWord = 5;
    static constexpr int kRegCommand = 7;
    static constexpr int kRegCodeWord = 31;
    static constexpr uint16_t kDelete = 0x1004;
    static constexpr uint16_t kSave = 0x1014;
    static constexpr int kWaitMs = 100;

    EnergyCommands(CommandIo io, bool english);

    // The 16-bit code word of a text, or nothing.
    static std::optional<uint16_t> codeWord(const QString& text);

    Outcome changeCodeWord(const QString& oldWord, const QString& newWord, const QString& confirmation);
    // channels: the 0-based channels the command goes to, in order.
    Outcome deleteEnergy(const QString& word, const std::vector<int>& channels);
    Outcome saveEnergy(const QString& word, const std::vector<int>& channels);

private:
    QString pick(const char* german, const char* english) const;
    bool refuse(const QString& text);
    // Tells the outcome of a command: done through CommandIo::done, anything else through tell.
    void say(bool done, const QString& text) const;
    // The command to each channel, one message per channel.
    Outcome command(uint16_t code, const std::vector<int>& channels);
    void close();
    // The message of a command whose read-back failed: it may or may not have been carried out.
    QString notConfirmed(int channelNumber) const;

    CommandIo m_io;
    bool m_english;
};

} // namespace tvk::termhw
