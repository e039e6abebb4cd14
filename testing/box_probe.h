// Whether the runner can make a box on this machine, for the tests that need one: asked of the
// real timing_runner once per test program, by a run of no test, which still makes its box.
#pragma once

#include <string>

namespace kit_testing {

/// False when `timing_runner` (a path) says that no box can be made here (exit status 69).
bool CanMakeBoxes(const std::string& timing_runner);

}  // namespace kit_testing
