// The jury's test directory, before any test runs: the runner writes every answer and record in
// its working directory, so a TESTDIR that is that directory would have each contestant's answer
// replace the jury's expected one; and a TESTDIR that every box sees would show the expected
// answers to every program. A working directory below TESTDIR is fine.
#pragma once

#include <string>

namespace runner {

/// Why the run may not use `test_directory` (as given on the command line: "\" or "/" separate
/// its parts, empty is the root), or empty text when it may. A directory that does not exist is
/// no problem here: the run stops on its first test input.
std::string TestDirectoryProblem(const std::string& test_directory);

}  // namespace runner
