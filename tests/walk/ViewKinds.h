#pragma once
// What the walk over every view knows of a kind of view beyond what it finds in it: whether it polls,
// holds the station's lease, zeros its outputs as it closes or hands its transfers to the station's
// queue, the states it is walked in, the commands among its buttons and the registers it sets on its
// own.
#include <array>
#include <utility>
#include <vector>
#include <QString>

#include "StationLog.h"
#include "StationWalk.h"

namespace tvk::test::walk {

struct ViewKind {
    const char* progId;
    // It keeps reading while it is open (polls on the station's queue): it is opened in a stall to
    // be seen without an answer.
    bool live = false;
    // It holds the station's online-monitoring lease while it is open.
    bool holdsLease = false;
    // It writes 0 to the outputs it watched as it closes.
    bool zerosOutputs = false;
    // It hands its transfers to a thread of its own (the station's queue): what it sends after it
    // opened or closed comes later.
    bool queued = false;
    // It keeps the coupler's command-table lease alive by its watchdog while it is open.
    bool watchdog = false;
    // What brings it to where the user types (run at every opening), and the states it is walked in
    // (one at each opening, in turn).
    ViewStep prepare = {};
    std::vector<std::pair<const char*, ViewStep>> states = {};
    // A field the view holds within limits of its own (a number beyond is set to the limit, with a
    // notice): it refuses nothing.
    const char* heldField = nullptr;
    // It keeps what the user's calculation took as settings of the user's own (not the station's),
    // shown at the next opening whatever the station answers: what it shows with every answer is
    // seen at an opening of its own after the walk typed into it, not at the last one before.
    bool ownSettings = false;
    // Its command buttons that send the device a command which acts on nothing the view read, or
    // that read through the device's own requests (what the log shows as writes): what they write is
    // no value, read or not. A name ending in '_' stands for the buttons of that control array.
    std::vector<const char*> commands = {};
    // The registers the view sets on every transfer to values of its own, whatever the station holds
    // (position, table, first, count): the station's values there are not turned over.
    std::vector<std::array<int, 4>> ownRegisters = {};
};

// The kind of the view a ProgID names (a plain one for a view the walk knows nothing more of).
const ViewKind& kindOf(const QString& progId);

// The parts of a read outside the registers named (position, table, first, count).
std::vector<StationLog::Read> outside(const StationLog::Read& read, const std::vector<std::array<int, 4>>& registers);

} // namespace tvk::test::walk
