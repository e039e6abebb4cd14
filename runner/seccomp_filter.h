// The system-call filter of a box: calls that a contestant's program never needs and that would
// weaken the box (tracing, mounting, kernel keys and modules, new namespaces, ...) or hold memory
// outside every process (shared memory, message queues, memory files, sockets, enlarged pipes,
// pages handed to pipes, extended attributes, watches on files) fail with EPERM, record locks
// with ENOLCK; everything else is allowed. The filter is made with libseccomp and handed to the
// box as a compiled program in a memory file.
#pragma once

#include <string_view>
#include <vector>

namespace runner {

/// The names of the calls that the filter denies outright.
const std::vector<std::string_view>& DeniedSystemCalls();

/// A memory file holding the compiled filter, at its start; -1 when it cannot be made.
int MakeFilterProgram();

}  // namespace runner
