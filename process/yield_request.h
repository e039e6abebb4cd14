// A request to end after the work at hand: SIGUSR1 asks a process that holds it to finish what
// it is doing (a runner, its current test) and end as if its work were done, so that whoever
// asked can hand the rest to others. Until the hold is taken, SIGUSR1 ends the process as it
// would any process, so an asker waits for a sign that the hold is taken (a test's progress line).
#pragma once

namespace process {

/// From now on SIGUSR1 is a request to yield, not the end of this process. Call once, early.
void HoldYieldRequests();
/// Whether a request to yield has come since the hold was taken.
bool YieldRequested();

}  // namespace process
