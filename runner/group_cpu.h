// The CPU time that the living members of a process group have used, read from the kernel's
// process table (/proc). A member counts its own user and system time and that of the children it
// has already reaped; children reaped by the runner itself are counted by the caller.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace runner {

/// What one line of /proc/<pid>/stat tells about the process.
struct ProcessTimes {
  pid_t group = 0;
  std::int64_t ticks = 0;  // utime + stime + cutime + cstime, in clock ticks
};

/// Parses the text of /proc/<pid>/stat; nothing when it is cut short or malformed. The command
/// name in parentheses may itself hold blanks and parentheses.
std::optional<ProcessTimes> ParseProcessTimes(std::string_view stat_line);

/// Looks at the process table again and again while one group runs.
class GroupTimes {
 public:
  explicit GroupTimes(pid_t group) : group_(group) {}

  /// CPU microseconds used so far by the processes of the group that have not yet been reaped
  /// by the runner. A process that ends while the table is read is simply missed.
  std::int64_t LiveMicroseconds();

 private:
  pid_t group_;
  // Processes seen in other groups, with the inode of their table entry, which changes when the
  // id is used again. Members are born into the group, so an outsider's times need not be read on
  // every look: a look then costs one read of the table's directory on a busy machine too.
  std::unordered_map<pid_t, ino_t> outsiders_;
};

}  // namespace runner
