/*
 * Puts device calls onto a station model in the same process and records each one for a test to
 * look at. A public request goes through logged(), which asks injected() for a planned failure and
 * otherwise runs the base class request, whose transfers end in the four protected overrides
 * further down. m_answerLost links the two ends: injected() sets it, the transfer still reaches
 * the station, and logged() puts the lost code in place of the result and resets it. Answer bytes
 * collect in m_rawOut until a read takes them.
 */
#include "sim/lib/SimDeviceObj.h"

#include <stdexcept>

#include "interfaces/ComError.h"

namespace tvk::sim {

// The endpoint is built from *m_station because the parameter has been moved from by then. This
// relies on m_station being declared before m_endpoint and on a station that is not null.
SimDeviceObj::SimDeviceObj(std::shared_ptr<Station> station, LinkKind kind)
    : m_station(std::move(station)), m_kind(kind), m_endpoint(*m_station, QStringLiteral("in-process"))
{
}

std::shared_ptr<SimDeviceObj> SimDeviceObj::fromFile(const QString& path, LinkKind kind)
{
    QString error;
    std::shared_ptr<Station> station = Station::loadFile(path, &error);
    if (!station)
        throw std::runtime_error(error.toStdString());
    return std::make_shared<SimDeviceObj>(std::move(station), kind);
}

std::vector<SimDeviceObj::Call> SimDeviceObj::callsOf(const QString& method) const
{
    std::vector<Call> out;
    for (const Call& c : m_calls) {
        if (c.method == method)
            out.push_back(c);
    }
    return out;
}

int SimDeviceObj::timeout() const
{
    return m_kind == LinkKind::Serial ? m_serialParams.effectiveTimeout() : m_nelmParams.effectiveTimeout();
}

// The rules are tried in the order they were added and the first one that is due decides the call;
// later ones are then not counted down. Returning true or throwing means the call is already in
// the log, so logged() must not add it again.
bool SimDeviceObj::injected(Call& call)
{
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        const Failure& f = *it;
        if ((!f.method.isEmpty() && f.method != call.method) || (f.position >= 0 && f.position != call.position)
            || (f.tableOrChannel >= 0 && f.tableOrChannel != call.tableOrChannel)
            || (f.first >= 0 && f.first != call.first))
            continue;
        // With after = 2 and times = 1 the first two matching calls pass, the third fails and the
        // rule is gone. A rule still counting down lets the search go on, so a later rule can hit
        // this same call.
        if (it->after > 0) {
            --it->after;
            continue;
        }
        // A copy, because erase() below ends the life of the element that f refers to. A rule with
        // times = -1 is not counted down and stays until clearFailures().
        const Failure hit = f;
        if (it->times > 0 && --it->times == 0)
            m_failures.erase(it);
        if (hit.answerLost) {
            // The call goes on to the station; only its answer is lost (see logged()).
            m_answerLost = hit.code;
            return false;
        }
        if (hit.throwError) {
            // Logged here, since the exception leaves logged() before its own push_back; result
            // keeps its 0 and threw marks the entry.
            call.threw = true;
            m_calls.push_back(call);
            throw ComError(hit.code, "simulated failure of " + call.method.toStdString(), "SimDeviceObj");
        }
        call.result = hit.code;
        m_calls.push_back(call);
        return true;
    }
    return false;
}

namespace {

// Widens the values for the log: a word 0xFFFF is kept as 65535, not -1. A null pointer or a count
// of zero or less gives an empty vector instead of a read through values.
template <class T>
std::vector<int32_t> toCells(const T* values, int32_t count)
{
    std::vector<int32_t> cells;
    if (values && count > 0)
        cells.assign(values, values + count);
    return cells;
}

} // namespace

int32_t SimDeviceObj::VbRegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                       int32_t count, int32_t* cells)
{
    return logged({QStringLiteral("VbRegSyncReadReq"), position, tableOrChannel, firstRegister, count, {}, 0, false},
                  [&](Call& call) {
                      const int32_t r = DeviceObjBase::VbRegSyncReadReq(position, tableOrChannel, firstRegister, count, cells);
                      if (r == ComErrNo)
                          call.data = toCells(cells, count);
                      return r;
                  });
}

int32_t SimDeviceObj::VbRegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                        int32_t count, const int32_t* cells)
{
    // The values are copied before the request runs, so a write that fails is still logged with
    // them; a lost answer clears them in logged().
    return logged({QStringLiteral("VbRegSyncWriteReq"), position, tableOrChannel, firstRegister, count,
                   toCells(cells, count), 0, false},
                  [&](Call&) {
                      return DeviceObjBase::VbRegSyncWriteReq(position, tableOrChannel, firstRegister, count, cells);
                  });
}

int32_t SimDeviceObj::RegSyncReadReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister, int32_t count,
                                     uint16_t* words)
{
    return logged({QStringLiteral("RegSyncReadReq"), position, tableOrChannel, firstRegister, count, {}, 0, false},
                  [&](Call& call) {
                      const int32_t r = DeviceObjBase::RegSyncReadReq(position, tableOrChannel, firstRegister, count, words);
                      if (r == ComErrNo)
                          call.data = toCells(words, count);
                      return r;
                  });
}

int32_t SimDeviceObj::RegSyncWriteReq(int32_t position, int32_t tableOrChannel, int32_t firstRegister,
                                      int32_t count, const uint16_t* words)
{
    return logged({QStringLiteral("RegSyncWriteReq"), position, tableOrChannel, firstRegister, count,
                   toCells(words, count), 0, false},
                  [&](Call&) {
                      return DeviceObjBase::RegSyncWriteReq(position, tableOrChannel, firstRegister, count, words);
                  });
}

int32_t SimDeviceObj::PortOpen()
{
    return logged({QStringLiteral("PortOpen"), 0, 0, 0, 0, {}, 0, false}, [&](Call&) {
        // A lost answer still leaves the port open: this runs, and then logged() replaces the 1 by
        // the lost code.
        m_open = true;
        return int32_t{1};
    });
}

int32_t SimDeviceObj::PortClose()
{
    return logged({QStringLiteral("PortClose"), 0, 0, 0, 0, {}, 0, false}, [&](Call&) {
        m_open = false;
        return int32_t{0};
    });
}

ILinkParams* SimDeviceObj::GetDeviceParamObj()
{
    Call call{QStringLiteral("GetDeviceParamObj"), 0, 0, 0, 0, {}, 0, false};
    if (injected(call))
        return nullptr;
    m_answerLost.reset();   // the parameter object is no request to the station
    m_calls.push_back(call);
    if (m_kind == LinkKind::Serial)
        return &m_serialParams;
    return &m_nelmParams;
}

int32_t SimDeviceObj::PortSyncWriteReq(const uint8_t* buffer, int32_t count)
{
    return logged({QStringLiteral("PortSyncWriteReq"), 0, 0, 0, count, toCells(buffer, count), 0, false},
                  [&](Call&) { return DeviceObjBase::PortSyncWriteReq(buffer, count); });
}

int32_t SimDeviceObj::PortSyncReadReq(uint8_t* buffer, int32_t count)
{
    return logged({QStringLiteral("PortSyncReadReq"), 0, 0, 0, count, {}, 0, false}, [&](Call& call) {
        const int32_t r = DeviceObjBase::PortSyncReadReq(buffer, count);
        if (r == ComErrNo)
            call.data = toCells(buffer, count);
        return r;
    });
}

int32_t SimDeviceObj::readRegisters(int position, int tableOrChannel, int first, int count, uint16_t* words)
{
    if (m_requireOpen && !m_open)
        return ComErrNotSent;
    if (!m_station->available())
        return ComErrTimeout1;
    const int32_t r = m_station->read(position, tableOrChannel, first, count, words);
    return m_answerLost ? *m_answerLost : r;
}

int32_t SimDeviceObj::writeRegisters(int position, int tableOrChannel, int first, int count, const uint16_t* words)
{
    if (m_requireOpen && !m_open)
        return ComErrNotSent;
    if (!m_station->available())
        return ComErrTimeout1;
    const int32_t r = m_station->write(position, tableOrChannel, first, count, words);
    return m_answerLost ? *m_answerLost : r;
}

int32_t SimDeviceObj::writeBytes(const uint8_t* buffer, int count)
{
    if (m_requireOpen && !m_open)
        return ComErrNotSent;
    m_rawOut += m_endpoint.input(QByteArray(reinterpret_cast<const char*>(buffer), count));
    return m_answerLost ? *m_answerLost : ComErrNo;
}

// At most one time-out of station time passes, however few bytes come. Asked for 8 with 3 there
// after the wait, it hands over 3 and returns ComErrTimeout2; with none it returns ComErrTimeout1.
// Bytes beyond count stay in m_rawOut for the next read.
int32_t SimDeviceObj::readBytes(uint8_t* buffer, int count)
{
    if (m_requireOpen && !m_open)
        return ComErrNotSent;
    m_rawOut += m_endpoint.pollOutput();
    if (m_rawOut.size() < count) {
        m_station->advance(timeout());
        m_rawOut += m_endpoint.pollOutput();
    }
    const qsizetype n = std::min<qsizetype>(count, m_rawOut.size());
    std::copy_n(reinterpret_cast<const uint8_t*>(m_rawOut.constData()), n, buffer);
    m_rawOut.remove(0, n);
    if (n == 0)
        return ComErrTimeout1;
    return n < count ? ComErrTimeout2 : ComErrNo;
}

} // namespace tvk::sim
