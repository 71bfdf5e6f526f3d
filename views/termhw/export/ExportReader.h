#pragma once
// Reading the registers of a terminal export, one device call per step, so that the page can run
// it from a timer with a progress bar and stop it at any step.
//
// Per chosen channel: on a terminal with register pages the channel's write bracket opens (R31 <-
// the terminal code word), each chosen page is selected (R4 <- page) and its registers are read one
// register per call; then R4 <- 0 (the terminal's normal page) and R31 <- 0. A terminal without pages
// is only read: nothing is written to it.
//
// Whatever ends the reading (its end, a failed call, cancel(), or the reader's destruction while a
// bracket is open) sets R4 and R31 of the channel back. A failed call ends the reading: failure()
// names the position, the channel (counted from 1), the page and the register, and pages() keeps
// nothing of a reading that did not end.
#include <cstdint>
#include <vector>
#include <QString>

#include "interfaces/DeviceObj.h"
#include "views/termhw/export/ExportRules.h"

namespace tvk::termhw {

// A device call that failed: where, and the device's reason.
struct ExportCallFailure {
    bool write = false;
    int position = 0;
    int channel = 0;   // 0-based
    int page = 0;
    int reg = 0;
    QString reason;
    int32_t code = 0;   // the call's error code (an answer lost: the write may have taken)
    // "Pos. 3, Kanal 2, Seite 1, Register 40: ComErrTimeout1" (English: "Position 3, channel 2, ...").
    QString text(bool german) const;
};

struct ExportChoice {
    int position = 0;
    std::vector<int> channels;   // 0-based, in the order they are read
    std::vector<int> pages;      // page indexes 0..7
    int firstRegister = 32;
    int lastRegister = kExportLastRegister;
    bool paged = false;          // the terminal selects its pages through R4
    uint16_t codeWord = 0;       // the terminal code word that opens the bracket
};

class ExportReader {
public:
    enum class State { Reading, Done, Failed, Cancelled };

    ExportReader(DevComPtr devCom, ExportChoice choice);
    ~ExportReader();
    ExportReader(const ExportReader&) = delete;
    ExportReader& operator=(const ExportReader&) = delete;

    // Makes the next device call; the state after it.
    State step();
    // Stops the reading (the bracket of the channel being read is closed); nothing is kept.
    void cancel();

    State state() const { return m_state; }
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    int stepsDone() const { return static_cast<int>(m_next); }
    // The pages read, in the order of the choice; empty until the reading is done.
    const std::vector<ExportedPage>& pages() const { return m_done; }
    // The call that ended the reading (State::Failed), and the calls that could not set R4 or R31
    // back.
    const ExportCallFailure& failure() const { return m_failure; }
    const std::vector<ExportCallFailure>& restoreProblems() const { return m_restoreProblems; }

private:
    enum class Kind { OpenBracket, SelectPage, Read, NormalPage, CloseBracket };
    struct Step {
        Kind kind;
        int channel;
        int page;
        int reg;
    };

    // One register; false (with the failure filled in) when the call failed.
    bool call(bool write, int channel, int page, int reg, int32_t value, int32_t* read, ExportCallFailure& failure);
    // Sets R4 (when a page was selected) and R31 of the open bracket back.
    void closeOpenBracket();

    DevComPtr m_devCom;
    ExportChoice m_choice;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    State m_state = State::Reading;
    int m_openChannel = -1;         // channel whose R31 holds the code word
    bool m_pageSelected = false;    // R4 of that channel was written
    std::vector<ExportedPage> m_read;
    std::vector<ExportedPage> m_done;
    int m_selectedPage = 0;
    ExportCallFailure m_failure;
    std::vector<ExportCallFailure> m_restoreProblems;
};

} // namespace tvk::termhw
