#pragma once
// The DALI master terminal QT6481 / QT6401 (types 6481 and 6401) with a DALI line of simulated
// ballasts behind it.
//
// The terminal talks to the master through its words in the coupler's process image: a control
// byte and a data-out word in an output image, a status byte and a data-in word in an input image.
// Their places are the terminal's options, written as the station document's "register.bit":
// "status" (default 0.0) and "input" (0.8) in table "inTable" (114), "control" (0.0) and "output"
// (0.8) in table "outTable" (110). An "output" at bit 0 is the word placement: the data-out word is
// the whole register after the control byte's; at bit 8 its low byte is the high byte of the
// control byte's register and its high byte the low byte of the next. The input side likewise.
// With the coupler's Motorola byte order (table 0 R3 bit 3) the data words' bytes are swapped.
// The layout registers tell the mapping so: R11 low byte 24 (bits per channel) and R13 kind 7 (a
// byte and a word), unless the station file gives them.
//
// Handshake: when the master flips bit 0 of the control byte the terminal sends the data-out word
// as a forward frame (in DSI mode, R32 bits 12..15 = 1, it only takes it), puts a backward frame in
// the data-in word (bit 8 set, the answer in the low byte) or clears it, sets status bit 0x02 when
// the answers collided or 0x04 when they came garbled, and copies the toggle into status bit 0.
// Several ballasts answering at once give a corrupt frame (option "multiAnswer" = "collision":
// a collision). Option "acknowledge" = "false": the terminal never takes a frame.
//
// A line that answers late (option "answerDelayMs", or answerDelayMs set, in station time): the
// frame goes on the line when it is taken, but the terminal shows its outcome (the answer in the
// data-in word, the error bits and the toggle in the status byte) only that long after; until then
// both words still show the exchange before. A toggle flipped meanwhile is taken when the pending
// exchange has ended.
//
// Firmware-run random addressing (firmware 1M and later): raising control bit 3 starts it with the
// options word in the data-out word (bit 0 new installation, bits 8..15 the start address); status
// bit 3 stays set for "firmwareRunMs" (default 3000) of station time, then the data-in word's low
// byte holds the number of ballasts addressed (or 224 when no short address was free).
//
// Ballasts: option "ballasts" lists them, separated by ";", each "short:random" with short 0..63
// or "-" for none and random a 24-bit number ("5:0x123456;-:0x200000;-:7"). Default: three
// ballasts without short addresses.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <QString>
#include <QStringList>
#include <vector>

#include "sim/lib/Behaviours.h"

namespace tvk::sim {

class Station;
class Terminal;

struct SimBallast {
    uint8_t shortAddress = 0xFF;   // 0..63, 0xFF none
    uint32_t randomAddress = 0xFFFFFF;
    uint16_t groups = 0;
    uint8_t scenes[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t actualLevel = 254;
    uint8_t maxLevel = 254;
    uint8_t minLevel = 1;
    uint8_t physicalMinLevel = 1;
    uint8_t powerOnLevel = 254;
    uint8_t systemFailureLevel = 254;
    uint8_t fadeTime = 0;
    uint8_t fadeRate = 7;
    uint8_t dtr = 0;
    uint8_t version = 1;
    uint8_t deviceType = 6;
    bool initialised = false;
    bool withdrawn = false;
    bool lampRemoved = false;      // physical selection: the lamp is out of its holder
    bool lampFailure = false;
    uint8_t queryBallastAnswer = 0xFF;   // YES; a faulty device may answer another byte
    int dropEvery = 0;             // a loose contact: every n-th answer is lost (0: none)
    int answersGiven = 0;          // answers due so far (dropped ones included)
    uint8_t status() const;
};

// The line: every forward frame reaches every ballast; the answers come back together.
class SimDaliLine {
public:
    struct Reply {
        int answers = 0;
        uint8_t value = 0;
    };
    std::vector<SimBallast> ballasts;
    uint32_t searchAddress = 0xFFFFFF;
    bool physicalSelection = false;
    std::vector<uint16_t> frames;   // every forward frame, in order

    Reply forward(uint16_t frame);
    // Gives every taking-part ballast without an address one, from start; the number given, or
    // -1 when no short address was free.
    int firmwareAddressing(bool newInstallation, int start);
    SimBallast* byShortAddress(int address);

private:
    bool addressed(const SimBallast& b, uint8_t addressByte) const;
    void command(SimBallast& b, uint8_t code, Reply& reply);
    void special(uint8_t first, uint8_t second, Reply& reply);
    std::mt19937 m_random{4711};
};

class DaliMasterTerminal : public TerminalBehaviour {
public:
    explicit DaliMasterTerminal(Terminal& t);

    SimDaliLine line;
    int framesTaken = 0;
    int answerDelayMs = 0;
    // Forward frames the line garbles, each once: the master reports a collision (0x02) or a corrupt
    // frame (0x04) for it and no ballast takes it (the station option "lineFaults").
    std::map<uint16_t, uint8_t> lineFaults;

    int outTable() const { return m_outTable; }
    int acknowledgedToggle() const { return m_lastToggle; }
    // The master sends a frame: the data-out word and the flipped toggle, as one write of the output
    // image; false when the image has no room for them.
    bool send(Station& station, uint16_t frame);
    // The master wrote the output image.
    void outputWritten(Station& station, Terminal& t);
    // Station time passes.
    void pass(Station& station, int milliseconds);
    bool ownsProcessImage() const override { return true; }

private:
    struct Place {
        int reg = 0;
        int bit = 0;
    };
    static Place parse(const QString& text, Place fallback);
    void publish(Station& station);

    // The outcome of a frame taken on a line that answers late, shown when msLeft has passed.
    struct Pending {
        int msLeft = 0;
        uint8_t bits = 0;
        uint16_t dataIn = 0;
        int toggle = 0;
    };
    void show(const Pending& outcome);

    Terminal& m_terminal;
    std::optional<Pending> m_pending;
    Place m_status{0, 0}, m_input{0, 8}, m_control{0, 0}, m_output{0, 8};
    int m_inTable = 114;
    int m_outTable = 110;
    bool m_acknowledge = true;
    bool m_collision = false;
    int m_firmwareRunMs = 3000;

    uint8_t m_statusByte = 0;
    uint16_t m_dataIn = 0;
    int m_lastToggle = 0;
    bool m_lastStart = false;
    int m_runLeft = 0;      // ms of a firmware run still to go; 0 when none runs
    int m_runResult = 0;
};

// The DALI master terminal at a position, or null.
DaliMasterTerminal* findDaliMaster(Station& station, int position = -1);

// The console's "dali" commands (nullopt for another command):
// - `dali status [SHORT]`: "ok frames=N toggle=T level=L": the frames the first DALI master took, its
//   acknowledged toggle, and the actual level of the ballast at short address SHORT (default 0; -1
//   when there is none);
// - `dali send FRAME`: the master (the fieldbus) sends a forward frame as a DALI view does: the frame
//   in the data-out word and the toggle flipped, in one write of the output image.
std::optional<QString> daliConsoleCommand(Station& station, const QStringList& words);

} // namespace tvk::sim
