// Test support: which box numbers are held at this moment and by which processes, read from the
// kernel's list of file locks without trying any lock, so that looking never takes a number
// from a runner that is about to claim it.
#pragma once

#include <sys/types.h>

#include <map>

namespace kit_testing {

/// The box number each holding process holds, by pid.
std::map<pid_t, int> HeldBoxes();

}  // namespace kit_testing
