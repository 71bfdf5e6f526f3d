#pragma once
// The model of a simulated station: a coupler with its register tables and a row of terminals,
// each with register channels R0..R63. The master's reads and writes follow the rules of a real
// station; tests and the control console may also look at and set registers directly.
//
// Coupler tables:
//   0    coupler registers; R200..R255 (identity) are fixed; a parameter table
//   9    terminal type list, built from the coupler's type and the terminals; read-only
//   90   diagnostics (R0 bit 0 fieldbus error, bit 1 terminal-bus error, R2 code, R3 argument); read-only
//   99   command table (DeviceFamily.h); cleared by a restart. A coupler with online monitoring
//        also takes the process-data lease there (MonitorLease.h)
//   100  fieldbus and coupler parameters; a parameter table
//   110..113 output images (cleared by a restart), 114..117 input images (read-only to the master)
//   127  table directory: register n holds the length of table n (0 when there is none); read-only
// A parameter table is refused (ComErrRegResponse) while the write protection is set; it is what
// the factory settings restore and what the checksum covers. Writes to read-only tables or fixed
// registers are refused the same way and change nothing.
//
// Terminal channels: R0..R7 are written freely (R4 page select, R7 command), R8..R15 never (type,
// firmware, layout: a write is acknowledged and ignored, as by a real terminal), R31 freely (code
// word), R16..R30 and R32..R63 only while R31 holds the terminal's code word; otherwise the write is
// acknowledged and not stored.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QString>

#include "interfaces/DeviceFamily.h"
#include "sim/lib/Behaviours.h"
#include "sim/lib/MonitorLease.h"

namespace tvk::sim {

struct RegisterTable {
    int number = 0;
    std::vector<uint16_t> values;
    std::vector<uint16_t> factory;          // the values after factory settings (parameter tables)
    bool parameter = false;
    bool readOnly = false;
    bool volatileTable = false;             // set back to its start values by a restart
    std::vector<uint16_t> startValues;      // of a volatile table
    std::vector<std::pair<int, int>> fixed; // register ranges [first, last] that the master cannot write
    int length() const { return static_cast<int>(values.size()); }
    bool isFixed(int reg) const;
};

using ChannelRegisters = std::array<uint16_t, 64>;

class Terminal {
public:
    int position = 0;
    uint16_t typeWord = 0;      // its entry in table 9
    int typeNumber = 0;         // R8; 0 for a digital terminal coded in its type word
    QString name;               // free text of the station file
    uint16_t codeWord = 0;      // the word that opens the guarded registers; 0: the station's code word
    uint16_t stationCodeWord = family::kTerminalCodeWord;   // the station's terminal code word
    std::vector<ChannelRegisters> channels;
    std::vector<ChannelRegisters> powerOn;   // registers after power-on (RAM registers and R31 go back to these)
    std::map<QString, QString> options;      // Option elements of the station file, for behaviours
    std::unique_ptr<TerminalBehaviour> behaviour;
    // The terminal's share of the process image when the station file gives it (attribute
    // "image"): bits of one channel in the inputs and in the outputs, and how many channels carry
    // them; -1: as the coupler packs it by its type word or layout register (LiveProcessImages.h).
    // bitPacked (attribute "bitPacked"): its channels lie among the digital terminals' bits.
    struct ImageSize {
        int inBits = -1;
        int outBits = -1;
        int channels = -1;
        bool bitPacked = false;
    } image;

    int channelCount() const { return static_cast<int>(channels.size()); }
    uint16_t effectiveCodeWord() const;
    // Standard rules of one register write by the master (see the file comment).
    void writeRegister(int channel, int reg, uint16_t value);
};

class Station {
public:
    Station();
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // A new station from a station file (docs/station-file.md), from the bytes of one (decoded as
    // the file declares: a byte order mark, else the encoding its XML declaration names, else UTF-8)
    // or from its text. On failure error says what and on which line ("file:line: ...").
    static std::unique_ptr<Station> loadFile(const QString& path, QString* error);
    static std::unique_ptr<Station> fromFileBytes(const QByteArray& bytes, QString* error,
                                                  const QString& sourceName = QStringLiteral("station"));
    static std::unique_ptr<Station> fromXml(const QString& text, QString* error,
                                            const QString& sourceName = QStringLiteral("station"));

    // The master's register access; returns the device error code.
    int32_t read(int position, int tableOrChannel, int first, int count, uint16_t* out);
    int32_t write(int position, int tableOrChannel, int first, int count, const uint16_t* in);

    // Direct access without the master's rules (tests, control console, behaviours).
    bool peek(int position, int tableOrChannel, int reg, uint16_t& value) const;
    // The registers as they stand (for the request log), -1 where the station holds none.
    std::vector<int> peekRange(int position, int tableOrChannel, int first, int count) const;
    bool poke(int position, int tableOrChannel, int reg, uint16_t value);

    // Identity.
    QString name;
    uint16_t identWord = 0;
    uint8_t multipoint = 0;
    int32_t stationId = 1;
    uint16_t couplerType = 0;       // entry 0 of table 9
    bool protectedAtStart = true;   // the write protection after a restart
    int restartMs = 0;              // the coupler does not answer for this long after a restart
    int commandBusyMs = 0;          // a command of table 99 reads busy for this long before its outcome
    std::map<QString, QString> options;   // Option elements of the coupler, for coupler behaviours
    // The station's own terminal code word (its terminals' default), whatever the program is set to.
    uint16_t terminalCodeWord = family::kTerminalCodeWord;
    // The device-access address the station answers to; requests for another net id or port are
    // refused as a real station refuses them.
    QString netId = QStringLiteral("127.0.0.1.1.1");
    uint16_t nelmPort = family::kNelmRegisterPort;

    RegisterTable* table(int number);
    const RegisterTable* table(int number) const;
    // Adds (or replaces) a table of the given length, all zero.
    RegisterTable& addTable(int number, int length);
    void removeTable(int number);
    std::vector<int> tableNumbers() const;
    // Builds tables 9 and 127 from the coupler type, the terminals and the tables.
    void rebuildDerivedTables();

    std::vector<std::unique_ptr<Terminal>>& terminals() { return m_terminals; }
    Terminal* terminal(int position);

    bool writeProtected() const { return m_writeProtected; }
    void setWriteProtected(bool on) { m_writeProtected = on; }
    // Held inputs keep the values they have: the process images' inputs stop ramping and counting
    // (a test that reads a view twice sees the same values).
    bool inputsHeld() const { return m_inputsHeld; }
    void setInputsHeld(bool on) { m_inputsHeld = on; }

    // Service functions of the coupler.
    void restart();
    void factorySettings();
    void resetTerminalBus();
    uint16_t checksum() const;
    // False while the coupler restarts.
    bool available() const;
    // Executes a command of table 99 and returns its status (DeviceFamily.h).
    uint16_t executeCommand(uint16_t code, uint16_t argument, uint16_t guard, uint32_t& result);
    // Whether the coupler's firmware supports online monitoring (R244 holds the feature word).
    bool hasOnlineMonitoring() const;
    // The online-monitoring lease (MonitorLease.h), taken only by a coupler with online monitoring.
    const MonitorLease& monitorLease() const { return m_lease; }

    void advance(int milliseconds);

    // The byte channel while the coupler runs its boot loader.
    bool rawMode() const { return m_raw != nullptr; }
    void enterRawMode(std::unique_ptr<RawHandler> handler);
    void leaveRawMode();
    void rawInput(const QByteArray& bytes);
    QByteArray takeRawOutput();

    CouplerBehaviour* couplerBehaviour() { return m_coupler.get(); }
    void setCouplerBehaviour(std::unique_ptr<CouplerBehaviour> b) { m_coupler = std::move(b); }
    // The station's extension of type T (Behaviours.h: registerStationExtension), or null.
    template <class T>
    T* extension()
    {
        for (auto& e : m_extensions)
            if (auto* t = dynamic_cast<T*>(e.get()))
                return t;
        return nullptr;
    }

private:
    int32_t readCoupler(int table, int first, int count, uint16_t* out);
    int32_t writeCoupler(int table, int first, int count, const uint16_t* in);
    int32_t readTerminal(int position, int channel, int first, int count, uint16_t* out);
    int32_t writeTerminal(int position, int channel, int first, int count, const uint16_t* in);
    // The terminal at position (t) when it has that channel and the window lies in its registers,
    // else the error its answer carries.
    int32_t terminalWindow(int position, int channel, int first, int count, Terminal*& t);
    void resetTerminals();

    std::map<int, RegisterTable> m_tables;
    std::vector<std::unique_ptr<Terminal>> m_terminals;
    bool m_writeProtected = true;
    bool m_inputsHeld = false;
    std::chrono::steady_clock::time_point m_unavailableUntil{};
    std::unique_ptr<CouplerBehaviour> m_coupler;
    std::vector<std::unique_ptr<CouplerBehaviour>> m_extensions;
    std::unique_ptr<RawHandler> m_raw;
    MonitorLease m_lease;
    // The outcome of a command still busy (commandBusyMs): written into table 99 once it is due.
    struct BusyCommand {
        bool pending = false;
        uint16_t status = 0;
        uint32_t result = 0;
        std::chrono::steady_clock::time_point due{};
    } m_busyCommand;
    void finishBusyCommand();
};

} // namespace tvk::sim
