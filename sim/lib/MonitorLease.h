#pragma once
// The online-monitoring lease of a coupler whose firmware supports online monitoring (table 0 R244
// holds the feature word). The master takes the lease, and renews it before it lapses, in the
// command table: R1..R2 = 1 and the lease in milliseconds, then R0 = the lease command
// (family::kCmdMonitorLease). The coupler answers in the same three registers: R0 keeps the
// command, R1 holds 1 and R2 0 when it took the lease (a lease of 0 gives it back); with any other
// R1 it refuses, R2 then holds the refusal status. The lease runs down with the station's time and
// ends with a restart. A coupler without the feature does not know the command: it answers it as
// any unknown command (R0 back to 0, status "unknown" in R4).
#include <cstdint>

namespace tvk::sim {

class MonitorLease {
public:
    // Carries out the command with the values the master left in R1 and R2 of the command table;
    // answer receives R0..R2 as the coupler leaves them.
    void command(uint16_t argument, uint16_t leaseMs, uint16_t answer[3]);
    // The station's time passes.
    void advance(int milliseconds);
    // A restart ends the lease.
    void restart();

    // Milliseconds until the lease lapses; 0 when none is held.
    int leftMs() const { return m_leftMs; }
    // Lease commands the coupler took since the station started (takes, renewals and releases).
    int taken() const { return m_taken; }

private:
    int m_leftMs = 0;
    int m_taken = 0;
};

} // namespace tvk::sim
