/*
 * Reads and writes register tables of a connected station and reports the outcome as Result values
 * with English or German text. Device calls go through read() and write(), which leave their
 * outcome in m_lastError and m_lastUnanswered; messages are built from these, so they have to be
 * made before the next call. Writing to a terminal is bracketed by R31: its value is saved, a code
 * word written, the data sent and read back, and R31 written again. The device types cached from
 * coupler table 9 decide which channel and code word the bracket uses.
 */
#include "services/offline/tablesync/OnlineAccess.h"

#include <algorithm>
#include <exception>
#include <QStringList>

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"
#include "interfaces/DeviceFamily.h"
#include "platform/devcom/DeviceFamilySettings.h"

namespace tvk::offline::sync {

namespace {

constexpr int kCodeWordRegister = 31;
constexpr int kCouplerTypeTable = 9;

} // namespace

OnlineTable::OnlineTable(int32_t position, int32_t numberOrChannel, int32_t length)
    : table(std::clamp(length, 0, RegisterTable::kCapacity)), pos(position)
{
    // The number is a table of the coupler at position 0 and a channel at any other position;
    // place() words it accordingly.
    table.number = numberOrChannel;
}

uint16_t OnlineAccess::terminalCodeWord() { return devcom::terminalCodeWord(); }

QString OnlineAccess::pick(const char* english, const char* german) const
{
    // Language 1 is German, any other value gives English. The literals hold umlauts, hence the
    // UTF-8 conversion.
    return QString::fromUtf8(m_language == 1 ? german : english);
}

QString OnlineAccess::place(const OnlineTable& t) const
{
    return t.pos == 0 ? pick("Table %1", "Tabelle %1").arg(t.table.number)
                      : pick("Pos %1, Channel %2", "Pos %1, Kanal %2").arg(t.pos).arg(t.table.number);
}

QString OnlineAccess::registers(int first, int last) const
{
    return first == last ? pick("register %1", "Register %1").arg(first)
                         : pick("registers %1... %2", "Register %1... %2").arg(first).arg(last);
}

QString OnlineAccess::codeText() const
{
    // The code is shown unsigned, so -1 appears as 4294967295.
    return QStringLiteral("Code = %1, %2").arg(static_cast<uint32_t>(m_lastError)).arg(comErrText(m_lastError));
}

int32_t OnlineAccess::read(int32_t pos, int32_t table, int32_t first, int32_t count, uint16_t* out)
{
    // Set first, so that a missing device or an exception counts as unanswered; only a returned
    // code can change that.
    m_lastUnanswered = true;
    if (!m_device)
        return m_lastError = -1;
    try {
        m_lastError = m_device->RegSyncReadReq(pos, table, first, count, out);
        m_lastUnanswered = comErrAnswerLost(m_lastError);
    } catch (const ComError& e) {
        // An exception carrying number 0 would look like success to callers, so it becomes -1.
        m_lastError = e.number() != 0 ? e.number() : -1;
    }
    return m_lastError;
}

int32_t OnlineAccess::write(int32_t pos, int32_t table, int32_t first, int32_t count, const uint16_t* in)
{
    // Same scheme as in read(). Both share the two members, so a later access overwrites what this
    // one left.
    m_lastUnanswered = true;
    if (!m_device)
        return m_lastError = -1;
    try {
        m_lastError = m_device->RegSyncWriteReq(pos, table, first, count, in);
        m_lastUnanswered = comErrAnswerLost(m_lastError);
    } catch (const ComError& e) {
        m_lastError = e.number() != 0 ? e.number() : -1;
    }
    return m_lastError;
}

Result OnlineAccess::readRegisters(OnlineTable& t, int first, int count)
{
    // A count of 0 asks for the whole length of the table, unlike in writeRegisters, where it
    // means nothing to do.
    if (count == 0)
        count = t.table.length;
    first = std::clamp(first, 0, RegisterTable::kCapacity);
    // The limit is the capacity, not the table's length: first 250 with count 16 reads 6
    // registers.
    count = std::clamp(count, 0, RegisterTable::kCapacity - first);
    std::vector<uint16_t> words(static_cast<size_t>(std::max(count, 1)), 0);
    // The words arrive in a buffer of their own, so a failed read leaves the table's cells as they
    // were.
    const int32_t err = read(t.pos, t.table.number, first, count, words.data());
    if (err != 0)
        return {ResultReadFailed, pick("Register download failed: Pos %1, Table %2 (%3)",
                                       "Lesen der Register fehlgeschlagen: Pos %1, Tabelle %2 (%3)")
                                      .arg(t.pos)
                                      .arg(t.table.number)
                                      .arg(codeText())};
    for (int i = 0; i < count; ++i)
        t.table.cells[static_cast<size_t>(first + i)] = RegisterCell{words[static_cast<size_t>(i)], 1};
    return {};
}

bool OnlineAccess::mayWrite(const OnlineTable& t)
{
    if (t.pos != 0)
        return true;
    const int n = t.table.number;
    // Coupler tables 99 and 110 to 117 are refused; for terminals nothing is refused here.
    return n != 99 && !(n >= 110 && n <= 117);
}

// Lifts the write protection of a terminal, writes the range, reads it back and closes the
// protection again, also after failed data writes. Coupler tables are written without a bracket.
// The first failure decides the result's code; a failed close is added to it in fields of its own.
Result OnlineAccess::writeRegisters(OnlineTable& t, int first, int count)
{
    if (!mayWrite(t))
        return {ResultDenied, QStringLiteral("Denied")};
    first = std::clamp(first, 0, RegisterTable::kCapacity);
    count = std::clamp(count, 0, RegisterTable::kCapacity - first);
    if (count == 0)
        return {};
    const bool terminal = t.pos != 0;
    const int channel = t.table.number;
    // Takes over m_lastUnanswered as it stands, so it has to be called right after the failed
    // access.
    auto failed = [this](int32_t code, const QString& text) {
        Result r{code, text};
        r.unanswered = m_lastUnanswered;
        return r;
    };
    // The bracket: R31 of the channel, or of channel 0 where the terminal opens the guarded
    // registers of every channel there.
    int bracketChannel = channel;
    if (terminal) {
        int32_t type = 0;
        // If the type cannot be read, the write goes on with the channel's own R31 and the
        // ordinary code word.
        const bool typeKnown = deviceTypeAt(t.pos, type).ok();
        if (typeKnown && family::opensEveryChannelThroughTheFirst(type))
            bracketChannel = 0;
        // This table holds no registers; it only lets place() name the bracket in messages.
        OnlineTable bracket(t.pos, bracketChannel, 0);
        uint16_t r31 = 0;
        if (read(t.pos, bracketChannel, kCodeWordRegister, 1, &r31) != 0)
            return failed(ResultReadFailed, pick("%1, R31: reading the write-protection state failed (%2)",
                                                 "%1, R31: Lesen des Schreibschutzzustands fehlgeschlagen (%2)")
                                                .arg(place(bracket), codeText()));
        // Kept before the code word overwrites the register, as each closing write takes its value
        // from here.
        t.savedR31 = r31;
        // The bracket opens as the terminal's own views open it: with the user code word where the
        // terminal takes its registers only after that one.
        const uint16_t code = typeKnown && family::opensWithUserCodeWord(type) ? devcom::terminalUserCodeWord()
                                                                               : terminalCodeWord();
        if (write(t.pos, bracketChannel, kCodeWordRegister, 1, &code) != 0) {
            // An answered refusal returns at once without a closing write; only a lost answer
            // leaves the state of the register open.
            if (!comErrAnswerLost(m_lastError))
                return failed(ResultWriteFailed, pick("%1, R31: the write protection cannot be lifted (%2)",
                                                      "%1, R31: der Schreibschutz kann nicht aufgehoben werden (%2)")
                                                     .arg(place(bracket), codeText()));
            // The station may have taken the code word: nothing more is written, and the bracket
            // is closed again all the same (R31 back to what it held); a close not answered as
            // done leaves the channel among those whose write protection stays (or may stay) lifted.
            Result r = failed(ResultWriteFailed, pick("%1, R31: %2. Nothing was written.",
                                                      "%1, R31: %2. Es wurde nichts geschrieben.")
                                                     .arg(place(bracket), answerLostText(m_lastError, languageId())));
            const uint16_t restore = t.savedR31;
            // The text for the first failure is already built, so this call may replace
            // m_lastError, which from here on describes the close.
            if (write(t.pos, bracketChannel, kCodeWordRegister, 1, &restore) != 0) {
                r.unprotectedMaybe = comErrAnswerLost(m_lastError);
                r.text += QStringLiteral("\r\n  ") + unprotectedText(place(bracket), r.unprotectedMaybe);
                r.unprotected = place(bracket);
                r.unanswered = r.unanswered || m_lastUnanswered;
            }
            return r;
        }
    }
    std::vector<uint16_t> buffer(static_cast<size_t>(count));
    // The written flag is not looked at: a cell that was never set goes out with its default value
    // 0.
    for (int i = 0; i < count; ++i)
        buffer[static_cast<size_t>(i)] = t.table.cells[static_cast<size_t>(first + i)].value;
    const int last = first + count - 1;
    Result result;
    auto notWritten = [&](int from, int to) {
        // A write whose answer was lost did not fail: the station may have taken it.
        const QString text =
            comErrAnswerLost(m_lastError)
                ? QStringLiteral("%1, %2: %3").arg(place(t), registers(from, to), answerLostText(m_lastError, languageId()))
                : pick("The selected registers failed to upload. (%1, %2, %3)",
                       "Die gewählten Register wurden nicht geschrieben. (%1, %2, %3)")
                      .arg(place(t), registers(from, to), codeText());
        Result r = failed(ResultWriteFailed, text);
        // Marks a register error that the coupler itself answered for table 0 or the parameter
        // table, so that a caller can tell it from other failures.
        r.couplerProtected = !terminal && m_lastError == ComErrRegResponse
            && (channel == 0 || channel == family::kParameterTable);
        return r;
    };
    // The bracket's own register is not written as data where it is the channel's own R31.
    const bool ownBracket = terminal && bracketChannel == channel;
    if (!ownBracket || first > kCodeWordRegister || last < kCodeWordRegister) {
        if (write(t.pos, channel, first, count, buffer.data()) != 0)
            result = notWritten(first, last);
    } else {
        // The range is split around R31. For registers 28 to 35, this writes 28 to 30, and the
        // next write sends the 4 words for 32 to 35, starting at buffer index 4.
        if (first < kCodeWordRegister && write(t.pos, channel, first, kCodeWordRegister - first, buffer.data()) != 0)
            result = notWritten(first, kCodeWordRegister - 1);
        // Skipped after a failed first part, or when the range ends at R31. A range of R31 alone
        // sends no data here; its value goes out with the closing write.
        if (result.ok() && last > kCodeWordRegister
            && write(t.pos, channel, kCodeWordRegister + 1, last - kCodeWordRegister,
                     buffer.data() + (kCodeWordRegister + 1 - first)) != 0)
            result = notWritten(kCodeWordRegister + 1, last);
        // Once the data is written, the bracket's end leaves R31 of the saved data in the
        // register; after a failed write it puts back what the register held before.
        if (result.ok())
            t.savedR31 = buffer[static_cast<size_t>(kCodeWordRegister - first)];
    }
    if (result.ok())
        result = readBack(t, first, buffer, ownBracket);
    if (terminal) {
        // Either the value held before or, after a successful write that covered the channel's own
        // R31, the new one.
        const uint16_t restore = t.savedR31;
        if (write(t.pos, bracketChannel, kCodeWordRegister, 1, &restore) != 0) {
            // The data that was written stays written: the channel is restored, and its bracket is
            // told on its own.
            OnlineTable bracket(t.pos, bracketChannel, 0);
            result.unprotectedMaybe = comErrAnswerLost(m_lastError);
            result.unprotected = place(bracket);
            const QString lifted = unprotectedText(place(bracket), result.unprotectedMaybe);
            // If the data was written, the result stays a success and only the unprotected fields
            // report the open bracket.
            if (!result.ok()) {
                result.text += QStringLiteral("\r\n  ") + lifted;
                result.unanswered = result.unanswered || m_lastUnanswered;
            }
        }
    }
    return result;
}

QString OnlineAccess::unprotectedText(const QString& bracket, bool maybe) const
{
    // A lost answer leaves open whether the protection was closed, while any other error is
    // reported as still lifted.
    return maybe ? pick("The answer to closing the write protection was lost: the write protection of %1 may stay "
                        "lifted.",
                        "Die Antwort auf das Schließen des Schreibschutzes ging verloren: der Schreibschutz von %1 "
                        "bleibt vielleicht aufgehoben.")
                       .arg(bracket)
                 : pick("Restore write protection failed. The write protection of %1 stays lifted.",
                        "Wiederherstellen des Schreibschutzes fehlgeschlagen. Der Schreibschutz von %1 bleibt "
                        "aufgehoben.")
                       .arg(bracket);
}

Result OnlineAccess::readBack(OnlineTable& t, int first, const std::vector<uint16_t>& written, bool skipCodeWord)
{
    // A write the station answered is done; the registers are read back to tell those that hold
    // another value: bits or registers the device sets itself (a feature bit, a status word) keep
    // their own value, which is told and is no failure.
    const int count = static_cast<int>(written.size());
    std::vector<uint16_t> held(written.size(), 0);
    // A failed read-back does not undo the success of the write; it is reported in unconfirmed.
    if (read(t.pos, t.table.number, first, count, held.data()) != 0) {
        Result r{ResultOk};
        r.unconfirmed = pick("%1, %2: written, but could not be read back (%3)",
                             "%1, %2: geschrieben, aber nicht zurückgelesen (%3)")
                            .arg(place(t), registers(first, first + count - 1), codeText());
        return r;
    }
    QStringList kept;
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        if (skipCodeWord && reg == kCodeWordRegister)
            continue;   // the bracket's own register
        if (held[static_cast<size_t>(i)] != written[static_cast<size_t>(i)])
            kept << pick("R%1 holds 0x%2, not 0x%3", "R%1 enthält 0x%2, nicht 0x%3")
                        .arg(reg)
                        .arg(held[static_cast<size_t>(i)], 4, 16, QLatin1Char('0'))
                        .arg(written[static_cast<size_t>(i)], 4, 16, QLatin1Char('0'));
    }
    if (kept.isEmpty())
        return {};
    // At most 8 registers are listed: with 11 differences the text ends in "and 3 more".
    const int shown = std::min<int>(static_cast<int>(kept.size()), 8);
    QString list = QStringList(kept.mid(0, shown)).join(QStringLiteral(", "));
    if (kept.size() > shown)
        list += pick(" and %1 more", " und %1 weitere").arg(kept.size() - shown);
    Result r{ResultOk};
    r.kept = QStringLiteral("%1: %2").arg(place(t), list);
    return r;
}

// Reads coupler table 9 from register 0 up to the first zero word, which ends the list, and fills
// both m_types and the cache that deviceTypeAt uses.
Result OnlineAccess::readDeviceTypes()
{
    m_types = RegisterTable(RegisterTable::kCapacity);
    m_types.number = kCouplerTypeTable;
    m_typeCache.clear();
    int found = -1;
    // Blocks of 16 save reading the whole table for a short list. A zero at register 20 is met in
    // the second block at i = 4, so found is 20 and registers 0 to 19 are kept.
    for (int first = 0; first < RegisterTable::kCapacity && found < 0; first += 16) {
        const int count = std::min(16, RegisterTable::kCapacity - first);
        uint16_t block[16] = {};
        if (read(0, kCouplerTypeTable, first, count, block) != 0) {
            // Types from earlier blocks are thrown away, so a failed read leaves no partial list.
            m_types = RegisterTable(0);
            m_typeCache.clear();
            return {ResultReadFailed, QStringLiteral("Read device types failed.")};
        }
        for (int i = 0; i < count; ++i) {
            if (block[i] == 0) {
                found = first + i;
                break;
            }
            m_typeCache.push_back(block[i]);
        }
    }
    // Without a zero word all 256 registers count as types.
    const int length = found < 0 ? RegisterTable::kCapacity : found;
    m_types.length = length;
    for (int i = 0; i < length; ++i)
        m_types.cells[static_cast<size_t>(i)] = RegisterCell{m_typeCache[static_cast<size_t>(i)], 1};
    m_typeCache.resize(static_cast<size_t>(length));
    if (length == 0)
        return {ResultFailed, QStringLiteral("No device types")};
    return {};
}

// Gives the type word at register n of coupler table 9, reading from the station only what the
// cache lacks. On failure type is left unchanged.
Result OnlineAccess::deviceTypeAt(int n, int32_t& type)
{
    if (n < 0 || n >= RegisterTable::kCapacity)
        return {ResultReadFailed, pick("Reading device-type failed", "Lesen des Gerätetyps fehlgeschlagen")};
    const int count = static_cast<int>(m_typeCache.size());
    if (count < n + 1) {
        std::vector<uint16_t> more(static_cast<size_t>(n + 1 - count));
        // Reads on from the end of the cache: with 5 words cached and n = 7, it fetches 3 words
        // from register 5. Zero words are cached too, so a place past the end of the list can give
        // type 0 with a good result.
        if (read(0, kCouplerTypeTable, count, n + 1 - count, more.data()) != 0)
            return {ResultReadFailed, pick("Reading device-type failed", "Lesen des Gerätetyps fehlgeschlagen")};
        m_typeCache.insert(m_typeCache.end(), more.begin(), more.end());
    }
    type = m_typeCache[static_cast<size_t>(n)];
    return {};
}

Result OnlineAccess::readProcessImageInfo()
{
    uint16_t words[4] = {};
    if (read(0, 0, 3, 4, words) != 0)
        return {ResultReadFailed, QStringLiteral("Read process image info failed")};
    // The marker turns to '+' as soon as one of R3 to R6 has 01 in its two lowest bits: 0x00C5
    // does, 0x00C3 does not. A failed read keeps the earlier marker.
    m_marker = 'x';
    for (uint16_t w : words)
        if (w % 4 == 1)
            m_marker = '+';
    return {};
}

Result OnlineAccess::readCouplerType()
{
    uint16_t words[3] = {};
    if (read(0, 0, 245, 3, words) != 0)
        return {ResultReadFailed, QStringLiteral("Read coupler type failed")};
    // Stored before the check below, so couplerRegister gives these values even when the coupler
    // is turned down.
    m_r245 = words[0];
    m_r246 = words[1];
    m_r247 = words[2];
    if (m_r247 != 0)
        return {ResultFailed, QStringLiteral("Unsupported coupler generation")};
    // R201 is read only when R246 is 2; otherwise m_r201 keeps the value it had.
    if (m_r246 == 2 && read(0, 0, 201, 1, &m_r201) != 0)
        return {ResultReadFailed, QStringLiteral("Read coupler type failed")};
    return {};
}

uint16_t OnlineAccess::couplerRegister(int reg) const
{
    switch (reg) {
    case 245: return m_r245;
    case 246: return m_r246;
    case 247: return m_r247;
    case 201: return m_r201;
    // A register that is not kept gives 0, just like a kept one that holds 0.
    default: return 0;
    }
}

bool OnlineAccess::defaultChoice(int position, int table) const
{
    if (position != 0)
        return true;
    if (table == 0 || table == 1 || table == 2 || table == 100)
        return true;
    // The tables below count only with the '+' marker, so readProcessImageInfo has to run before
    // this is asked.
    if (m_marker != '+')
        return false;
    return table == 8 || table == 120 || (table >= 10 && table <= 21) || (table >= 30 && table <= 41)
        || (table >= 50 && table <= 61) || (table >= 70 && table <= 81);
}

// Gives the part of a table to save: registers 32 to 63 of a terminal channel, whatever its
// length, and of a coupler table everything up to its length, except that table 0 stops after
// register 199.
void OnlineAccess::savedRange(int position, int number, int length, int& first, int& count)
{
    if (position != 0) {
        first = 32;
        count = 32;
    } else if (number == 0) {
        first = 0;
        count = std::min(200, std::max(length, 0));
    } else {
        first = 0;
        count = std::clamp(length, 0, RegisterTable::kCapacity);
    }
}

// Sorts both classes into groups and compares these: 1 and 512 share a group and give 1, 1 and 2
// give 0. The answer has three values, so it must not be tested as a plain yes or no, since -1
// would count as true.
int couplerClassesCompatible(int a, int b)
{
    auto group = [](int v) {
        switch (v) {
        case 1: case 256: case 512: case 1024: return 0;
        case 32: case 288: return 1;
        case 2: return 2;
        case 4: return 3;
        case 8: return 4;
        case 16: return 5;
        case 64: return 6;
        default: return -1;
        }
    };
    const int ga = group(a), gb = group(b);
    // An unknown class gives -1 even when both values are equal, such as 3 and 3.
    if (ga < 0 || gb < 0)
        return -1;
    return ga == gb ? 1 : 0;
}

} // namespace tvk::offline::sync
