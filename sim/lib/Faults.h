#pragma once
// Faults that the simulated station can inject into its answers, for the next n requests or for
// all of them, on whichever transport the requests come.
#include <algorithm>
#include <chrono>
#include <optional>
#include <QString>
#include <QStringList>

namespace tvk::sim {

enum class Fault {
    None,
    NoAnswer,         // the request is not answered
    BadCrc,           // the answer's CRC (or sum) is wrong
    WrongIdent,       // the answer carries another ident word (serial) or comes from another net id (TCP)
    WrongMultipoint,  // the answer comes from another multipoint address (serial)
    Mismatch,         // the answer names another register (serial) or index offset (TCP)
    Garbage,          // bytes without a start pattern instead of the answer
    Truncate,         // only the first half of the answer
    Disconnect,       // the link is dropped (the pseudo-terminal is replaced, the TCP connection closed)
};

QString faultName(Fault f);
std::optional<Fault> parseFault(const QString& name);
QStringList faultNames();

class FaultPlan {
public:
    // count < 0: every request from now on. after > 0: the fault begins once that many more
    // requests have been answered as usual (a station that stops answering in the middle of a scan).
    void set(Fault fault, int count = -1, int after = 0)
    {
        m_fault = fault;
        m_count = fault == Fault::None ? 0 : count;
        m_after = fault == Fault::None ? 0 : std::max(after, 0);
    }
    void clear() { set(Fault::None); }
    // The fault for the request being answered now (consumes one of the count).
    Fault take()
    {
        if (m_fault == Fault::None || m_count == 0)
            return Fault::None;
        if (m_after > 0) {
            --m_after;
            return Fault::None;
        }
        const Fault f = m_fault;
        if (m_count > 0 && --m_count == 0)
            m_fault = Fault::None;
        return f;
    }
    Fault current() const { return m_fault; }
    // Requests still to be faulted (-1: all from now on) and those to pass before them.
    int remaining() const { return m_fault == Fault::None ? 0 : m_count; }
    int passing() const { return m_after; }

    // The station stops for that long from now, as a station stopped and let go: every request
    // that arrives meanwhile is held, on every transport, and handled and answered in order when
    // the time is up (its writes take effect then). 0 ends a stall at once.
    void stall(int milliseconds)
    {
        m_stallEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
        m_held.clear();
    }
    bool stalled() const { return std::chrono::steady_clock::now() < m_stallEnd; }
    // The milliseconds the stall has still to run (0: none).
    qint64 stallLeftMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_stallEnd - std::chrono::steady_clock::now());
        return std::max<qint64>(0, left.count());
    }

    // What the station found waiting when its last stall ended: the requests that came during it, in
    // the order it handled them ("write 0 100 0 2": read or write, position, table, first register,
    // count; what is not a register request as its transport describes it). The transports mark the
    // handling of that backlog; a new stall starts a new list.
    void beginBacklog() { m_inBacklog = true; }
    void endBacklog() { m_inBacklog = false; }
    void noteHandled(const QString& request)
    {
        if (m_inBacklog)
            m_held.append(request);
    }
    const QStringList& held() const { return m_held; }

private:
    Fault m_fault = Fault::None;
    int m_count = 0;
    int m_after = 0;
    std::chrono::steady_clock::time_point m_stallEnd{};
    bool m_inBacklog = false;
    QStringList m_held;
};

} // namespace tvk::sim
