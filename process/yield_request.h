// A request to yield: SIGUSR1 asks a process that holds it to end at once as if its work were
// done up to the last whole piece (a runner: the last test it finished), so that whoever asked
// can hand the rest to others. Until the hold is taken, SIGUSR1 ends the process as it would any
// process, unless its starter blocked it (StartRequest::yield_held): then it waits for the hold.
#pragma once

namespace process {

/// From now on SIGUSR1 is a request to yield, not the end of this process, and a request held
/// since the start is taken. Call once, early.
void HoldYieldRequests();
/// Whether a request to yield has come since the hold was taken.
bool YieldRequested();

}  // namespace process
