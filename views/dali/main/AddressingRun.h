#pragma once
// The states every addressing run shares: how a run is entered and stopped, the walk over the
// short addresses, and how a run ends (stopped, unknown state, silent station).
#include "views/dali/main/Addressing.h"

namespace tvk::dali {

// The state a run goes on in: start enters state 10, stop state 1000.
int enteredDaliState(int state, bool start, bool stop);
// The short address moves on to the next; past 63 the run ends with the address-limit message.
// True when it has ended.
bool pastLastShortAddress(const AddressingContext& ctx, int& shortAddress, int& state);
// One step of the search for a free short address from shortAddress on: no answer to QUERY BALLAST
// there means it is free and the run goes on in freeState; otherwise the next step asks at the
// next address. True when the run has ended.
bool stepToFreeShortAddress(const AddressingContext& ctx, int& shortAddress, int& state, int freeState);
// The last states of an addressing run: 1000, stopped by the user (status cleared, TERMINATE sent
// when asked, the lists rebuilt), and any state the run does not know, which ends it saying so.
// True when the run has ended that way.
bool endDaliRun(const AddressingContext& ctx, int& state, bool terminate);
// A run during which the station went silent ends, saying so once.
bool endsOnSilence(const AddressingContext& ctx, int& state);

} // namespace tvk::dali
