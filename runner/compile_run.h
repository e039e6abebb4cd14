// The runner's compile mode: one source compiled in a box of its own. The box is a run's box with
// a compiler's limits, the source in the writable working folder and the compiler's read-only
// binds; what the compiler writes to standard output and standard error is kept together, and
// the one file it must leave is taken out the way an answer is. Nothing a source includes and
// nothing a compiler plugin does reaches a file of the host outside the box.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "runner/compile_options.h"

namespace runner {

/// How much of the start and of the end of the compiler's messages is kept: the first errors,
/// which matter, and why it stopped; a source that makes a compiler write without end cannot fill
/// the jury's disk.
inline constexpr std::size_t kCompileHeadBytes = std::size_t{32} * 1024;
inline constexpr std::size_t kCompileTailBytes = std::size_t{32} * 1024;

/// The runner's exit status for a source that did not compile: the contestant's fault.
inline constexpr int kNotCompiled = exit_status::kFindings;

/// The compile command as the box runs it: {source} and {program} anywhere in a word replaced by
/// the paths of the two files in the box's working folder, and the compiler's standard output
/// sent to its standard error, so that both stay in the order written.
std::vector<std::string> BoxCompileCommand(const CompileOptions& options);

/// True when the command names {program}; otherwise the compile only checks the source.
bool MakesProgram(const std::vector<std::string>& command);

/// Compiles and returns the exit status: 0 with PROGRAM written, kNotCompiled, or kNoBox.
/// The compiler's messages go to standard output, a line telling why it failed to standard error.
int RunCompile(const CompileOptions& options);

}  // namespace runner
