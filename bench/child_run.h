// Running one program as a child for a measurement: in a given directory, standard output to a
// file, standard input from /dev/null. The wall time is taken around fork and wait4, the CPU
// time and the peak resident memory from the child's resource usage.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  bool exited = false;  // false when it was killed by a signal or could not be started
  int status = -1;      // the exit status when it exited
  double wall_seconds = 0;
  double cpu_seconds = 0;  // user + system
  long peak_kib = 0;       // ru_maxrss: the most resident memory at any time, in KiB
};

/// Runs `argv` (argv[0] a path) in `directory` with standard output to `output_path`. The
/// child's peak counts what this process holds when it forks, so the caller keeps small.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& output_path);

}  // namespace bench
