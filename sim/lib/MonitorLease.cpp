/*
 * Counts a lease down with station time; a renewal replaces the remaining time instead of adding
 * to it, and a refused command leaves it untouched.
 */
#include "sim/lib/MonitorLease.h"

#include "interfaces/DeviceFamily.h"

namespace tvk::sim {

using namespace tvk::family;

void MonitorLease::command(uint16_t argument, uint16_t leaseMs, uint16_t answer[3])
{
    answer[0] = kCmdMonitorLease;
    answer[1] = argument;
    if (argument != 1) {
        answer[2] = kCmdStatusRefused;
        return;
    }
    m_leftMs = leaseMs;
    ++m_taken;
    answer[2] = kCmdStatusDone;
}

void MonitorLease::advance(int milliseconds)
{
    // Stops at 0: 300 ms left and 500 ms passed gives 0.
    if (milliseconds > 0)
        m_leftMs = m_leftMs > milliseconds ? m_leftMs - milliseconds : 0;
}

void MonitorLease::restart()
{
    m_leftMs = 0;
}

} // namespace tvk::sim
