// The test inputs of a run, checked before any program runs: a missing one stops the run with
// its run-time error before the first test, not after the tests before it. In a file of its own,
// so that the place its report names stays where it is as the rest of the runner changes.
#pragma once

#include <cstdint>
#include <string>

namespace runner {

/// Checks that TESTDIR's TASKd.BE, d = 1..count, can each be opened for reading (a fatal stop
/// with the host's code when one cannot), and returns the bytes of the largest, which sizes the
/// box that the tests share.
std::int64_t CheckTestInputs(const std::string& test_prefix, const std::string& task, int count);

}  // namespace runner
