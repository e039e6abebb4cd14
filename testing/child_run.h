// Test support: running one program as a child, in a given directory, with standard output to
// a file and standard input from /dev/null, and what it cost. The program is started through the
// process seam; the wall time is taken around its start and its end, the CPU time and the peak
// resident memory from its resource usage.
#pragma once

#include <string>
#include <vector>

namespace kit_testing {

struct ChildLimits {
  /// A child still running after this many seconds is killed; 0 waits as long as it takes.
  double wall_seconds = 0;
  /// The child's limit on open files (RLIMIT_NOFILE, so descriptors 0 .. open_files - 1); 0
  /// leaves the limit as inherited.
  int open_files = 0;
  /// The child's limit on its address space (RLIMIT_AS), in bytes; 0 leaves it as inherited.
  long address_space_bytes = 0;
};

struct ChildRun {
  bool exited = false;     // false when it was killed by a signal or could not be started
  int status = -1;         // the exit status when it exited
  int signal = 0;          // the signal that ended it, when one did
  bool timed_out = false;  // killed at ChildLimits::wall_seconds
  double wall_seconds = 0;
  double cpu_seconds = 0;  // user + system
  long peak_kib = 0;       // ru_maxrss: the most resident memory at any time, in KiB
};

/// Runs `argv` (argv[0] a path) in `directory` with standard output to `output_path` and,
/// unless `error_path` is empty, standard error to `error_path`. A path "-" leaves that handle
/// closed. The child gets no other descriptor of this process. Its
/// peak counts what this process holds when it forks, so the caller keeps small.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& output_path, const ChildLimits& limits = {},
                  const std::string& error_path = {});

/// How a program ended and what it wrote on standard output, as a person at a shell sees it.
struct ConsoleRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string console;
};

/// Runs `argv` in the current directory with standard output to the file `console_path`, kept
/// for the test to look at, and standard error to `error_path` (empty: this process's).
ConsoleRun RunForConsole(const std::vector<std::string>& argv,
                         const std::string& console_path = "console.out",
                         const std::string& error_path = {});

}  // namespace kit_testing
