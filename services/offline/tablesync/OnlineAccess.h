#pragma once
// The table synchroniser's access to the online station through the device object: register reads,
// register writes with the terminal write bracket around the channel registers, the tables that are
// never written, and what is read from the coupler at start (process-image info, coupler type,
// device-type list, the type at a position).
#include <array>
#include <cstdint>
#include <vector>

#include "interfaces/DeviceObj.h"
#include "services/offline/model/RegisterImage.h"
#include "services/offline/tablesync/SyncResult.h"

namespace tvk::offline::sync {

// A table of the online station: its registers as read or about to be written, and its address
// (position 0 the coupler with a table number, n >= 1 terminal n with a channel index in number).
struct OnlineTable {
    OnlineTable(int32_t position, int32_t numberOrChannel, int32_t length);
    RegisterTable table;
    int32_t pos = 0;
    uint16_t savedR31 = 0;
};

class OnlineAccess {
public:
    explicit OnlineAccess(IHvDeviceObj* device = nullptr) : m_device(device) {}
    void setDevice(IHvDeviceObj* device) { m_device = device; }
    // The language of the texts of the results (0 English, 1 German).
    void setLanguage(int language) { m_language = language; }
    IHvDeviceObj* device() const { return m_device; }

    // Reads count registers from first (count 0: the whole table) into the table's cells.
    Result readRegisters(OnlineTable& table, int first, int count);
    // Writes the table's cells first..first+count-1, channel registers inside the write bracket (R31
    // of the channel, or of channel 0 for a terminal that opens every channel there). A failed write
    // names the table (or channel) and the registers, and tells whether the station gave no answer;
    // a bracket that could not be closed names the channel left unprotected (or maybe so, when the
    // answer to the close was lost) without failing a write that was done. Registers that read back
    // otherwise than written kept a value of their own: told in the result's kept, no failure.
    Result writeRegisters(OnlineTable& table, int first, int count);
    static bool mayWrite(const OnlineTable& table);

    Result readDeviceTypes();
    Result deviceTypeAt(int position, int32_t& type);
    Result readProcessImageInfo();
    Result readCouplerType();

    // Whether a table is chosen by default for saving.
    bool defaultChoice(int position, int table) const;
    // The registers of a table that a save takes: coupler table 0 R0..R199, other coupler tables
    // the whole length, a terminal channel R32..R63.
    static void savedRange(int position, int number, int length, int& first, int& count);

    const RegisterTable& deviceTypes() const { return m_types; }
    char couplerMarker() const { return m_marker; }
    void setCouplerMarker(char marker) { m_marker = marker; }
    // R245..R247 and R201 of coupler table 0.
    uint16_t couplerRegister(int reg) const;
    int couplerClass() const { return m_r246; }

    // The code word the write bracket puts into R31 of a channel.
    static uint16_t terminalCodeWord();

private:
    // Reads the registers written from first and names the ones that do not hold what was written.
    Result readBack(OnlineTable& table, int first, const std::vector<uint16_t>& written, bool skipCodeWord);
    // What a bracket not closed leaves: "stays lifted", or "may stay lifted" when the answer was lost.
    QString unprotectedText(const QString& bracket, bool maybe) const;
    int32_t languageId() const { return m_language == 1 ? 7 : 9; }
    int32_t read(int32_t pos, int32_t table, int32_t first, int32_t count, uint16_t* out);
    int32_t write(int32_t pos, int32_t table, int32_t first, int32_t count, const uint16_t* in);

    QString pick(const char* english, const char* german) const;
    QString place(const OnlineTable& t) const;
    QString registers(int first, int last) const;
    // "Code = 13, ComErrRegResponse": the last call's code with its name.
    QString codeText() const;

    IHvDeviceObj* m_device = nullptr;
    int m_language = 0;
    RegisterTable m_types;
    std::vector<uint16_t> m_typeCache;
    char m_marker = '?';
    uint16_t m_r245 = 0, m_r246 = 0, m_r247 = 0, m_r201 = 0;
    int32_t m_lastError = 0;
    bool m_lastUnanswered = false;   // the last call got no answer (a timeout, a failed call)
};

// Whether two coupler classes (R246) may share saved terminal settings: 1 compatible, 0 not,
// -1 a class outside the known groups.
int couplerClassesCompatible(int a, int b);

} // namespace tvk::offline::sync
