/*
 * Reads coupler tables into 256-word buffers in which the index of an entry is its register
 * number, whatever range was read. ReadAll scans table 9 before tables 4, 5 and 119, because the
 * scan sets entries9, the length of those reads and of the later one of table 6; AcquireTable6
 * therefore needs a successful ReadAll before it. A failure on table 0, table 9 or a feature
 * register ends the work, while tables 1, 4, 5 and 119 just get the count 0.
 */
#include "native/cfgterm/CouplerTables.h"

#include "interfaces/ComError.h"
#include "interfaces/DevErr.h"

namespace tvk::native {

bool CouplerTables::readOnce(int position, int table, int first, int count, uint16_t* into, int32_t& error)
{
    error = ComErrNo;
    // An empty range succeeds without a call to the device; it occurs when register 0 of table 9
    // is 0 and entries9 is therefore 0.
    if (count == 0)
        return true;
    try {
        // A failure arrives either as the returned code or as a thrown ComError; both end up in
        // error, so the callers check one value.
        error = m_device.RegSyncReadReq(position, table, first, count, into);
    } catch (const ComError& e) {
        error = e.number();
        return false;
    }
    return error == ComErrNo;
}

void CouplerTables::dump(int table, const Table256& buffer, int first, int count)
{
    m_log.Printf("Data of table %u [%u..%u] ", static_cast<unsigned>(table), static_cast<unsigned>(first),
                 static_cast<unsigned>(first + count - 1));
    for (int i = 0; i < count; ++i) {
        const int reg = first + i;
        // Rows break at register numbers divisible by 8, and the first row is indented by 7
        // blanks, the width of one value, per missing column. For registers 15..22 that is 7 empty
        // columns, then 15, and 16 opens the next row.
        if (i == 0 || reg % 8 == 0) {
            m_log.Put("\n ");
            if (i == 0)
                for (int k = 0; k < first % 8; ++k)
                    m_log.Put("       ");
        }
        m_log.Printf("0x%04X ", buffer[static_cast<size_t>(reg)]);
    }
    m_log.PutChar('\n');
}

bool CouplerTables::ReadTableRange(int table, Table256& buffer, int first, int count, uint16_t& handedOn)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int32_t error = 0;
        if (readOnce(0, table, first, count, buffer.data() + first, error)) {
            handedOn = static_cast<uint16_t>(first + count);
            // With count 0 the header of the dump would print first - 1 as its upper bound, which
            // wraps to a huge unsigned number for first 0.
            if (count > 0)
                dump(table, buffer, first, count);
            return true;
        }
        m_log.Printf("Error while reading table %u\n Result-Code: %s (0x%04X)\n", static_cast<unsigned>(table),
                     comErrText(error).toLatin1().constData(), static_cast<unsigned>(error) & 0xffffu);
        handedOn = 0;
    }
    return false;
}

bool CouplerTables::ScanTable9()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool failed = false;
        // A failed block ends the pass, and the next attempt starts again at register 0.
        for (int first = 0; first < 256; first += 16) {
            const int count = std::min(16, 256 - first);
            int32_t error = 0;
            if (!readOnce(0, 9, first, count, t9.data() + first, error)) {
                m_log.Printf("Error while reading table %u\n Result-Code: %s (0x%04X)\n", 9u,
                             comErrText(error).toLatin1().constData(), static_cast<unsigned>(error) & 0xffffu);
                failed = true;
                break;
            }
            for (int i = first; i < first + count; ++i)
                if (t9[static_cast<size_t>(i)] == 0) {
                    // A first 0 in register 20 turns up in the second block: entries9 becomes 20
                    // and registers 0..31 are dumped.
                    entries9 = i;
                    dump(9, t9, 0, first + count);
                    return true;
                }
        }
        if (!failed) {
            entries9 = 256;
            dump(9, t9, 0, 256);
            return true;
        }
    }
    return false;
}

bool CouplerTables::ReadTerminalRegister(int position, int reg, uint16_t& value)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int32_t error = 0;
        if (readOnce(position, 0, reg, 1, &value, error))
            return true;
    }
    return false;
}

bool CouplerTables::ARI_RegInfo()
{
    regInfo.fill({});
    regInfoCount = 0;
    // The walk ends at the first 0 of table 9; a table without one runs into the record limit,
    // which the log tells (the records filled so far stand).
    for (int i = 1;; ++i) {
        if (i > 255 || regInfoCount >= kMaxRegInfos) {
            m_log.Put("CHvCfgData::ARI_RegInfo out of range ARI_MAXREGINFOS\n");
            break;
        }
        if (t9[static_cast<size_t>(i)] == 0)
            break;
        const uint16_t type = t9[static_cast<size_t>(i)];
        // The slot is taken only by the increment at the end of the loop body, so terminals of
        // other types leave no gap in regInfo.
        mapping::RegInfo& r = regInfo[regInfoCount];
        bool ok = true;
        if (type == 1751 || type == 5551) {
            ok = ReadTerminalRegister(i, 32, r.feature1);
        } else if (type == 6551 || type == 6581 || type == 6501) {
            ok = ReadTerminalRegister(i, 34, r.feature2) && ReadTerminalRegister(i, 35, r.feature3);
        } else {
            continue;
        }
        if (!ok) {
            m_log.Put("Kann Klemmenregister nicht auslesen\nOnline Monitoring ist nicht durchführbar.\n");
            return false;
        }
        r.position = static_cast<uint32_t>(i);
        ++regInfoCount;
    }
    return true;
}

bool CouplerTables::ReadAll()
{
    uint16_t n = 0;
    if (!ReadTableRange(0, t0, 2, 5, n) || !ReadTableRange(0, t0, 15, 8, n) || !ReadTableRange(0, t0, 201, 1, n)
        || !ReadTableRange(0, t0, 245, 3, n))
        return false;
    // The count states the size of the buffer, not the registers read: only 2..6, 15..22, 201 and
    // 245..247 are fetched, and the others keep their initial 0.
    n0 = 256;
    n1 = ReadTableRange(1, t1, 4, 8, n) ? 256 : 0;
    if (!ScanTable9())
        return false;
    n9 = 256;
    n4 = ReadTableRange(4, t4, 0, entries9, n) ? 256 : 0;
    n5 = ReadTableRange(5, t5, 0, entries9, n) ? 256 : 0;
    n119 = ReadTableRange(119, t119, 0, entries9, n) ? 256 : 0;
    return ARI_RegInfo();
}

bool CouplerTables::CheckAutoConfiguration() const
{
    // A low byte of 0x05 gives 1 and counts; 0x07 gives 3 and does not.
    for (int r = 3; r <= 6; ++r)
        if ((t0[static_cast<size_t>(r)] & 0xff & 3) == 1)
            return true;
    return false;
}

bool CouplerTables::AcquireTable6()
{
    uint16_t n = 0;
    n6 = 256;
    if (ReadTableRange(6, t6, 0, entries9, n))
        return true;
    // The loop below fills only some entries, so the others have to be 0 beforehand.
    t6.fill(0);
    for (int i = 1; i < 256 && t9[static_cast<size_t>(i)] != 0; ++i) {
        const uint16_t entry = t9[static_cast<size_t>(i)];
        // Takes entries from 256 to 32767: 1751 is asked for its register 11, whereas 200 or
        // 0x8001 keeps the 0.
        if ((entry & 0x8000) == 0 && entry >= 256) {
            uint16_t value = 0;
            if (!ReadTerminalRegister(i, 11, value))
                return false;
            t6[static_cast<size_t>(i)] = value;
        }
    }
    dump(6, t6, 0, std::max(entries9, 1));
    return true;
}

} // namespace tvk::native
