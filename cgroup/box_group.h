// A box's control group: <parent>/grading-kit/box-N, with one leaf for the contestant's program
// and one for the box's own processes, so that the box's start-up is never charged to the
// program. The kit writes settings only into the groups it made, enables in them only the
// controllers that the parent of its folder offers, and removes them when done; a group ends
// everything in it and removes its folders when it goes, and also when a stop signal (SIGINT,
// SIGTERM, SIGHUP) ends the process that made it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cgroup {

/// The kit's own folder under the parent it was given.
inline constexpr std::string_view kKitFolder = "grading-kit";

/// The controllers that count in the program's leaf.
struct Controllers {
  bool memory = false;  // memory.max, memory.peak, memory.events
  bool pids = false;    // pids.max
};

/// The number after `key` in a flat-keyed file ("usage_usec 1234" lines); nothing when the key
/// is missing or its value is not a number.
std::optional<std::int64_t> KeyedValue(std::string_view text, std::string_view key);

/// The numbers of the boxes whose groups under `parent`'s kit folder hold a process now: live
/// runners' boxes, and what killed runners left.
std::vector<int> PopulatedBoxNumbers(const std::string& parent);

/// Ends and removes what a killed runner left in box `box_number`'s group under `parent`: only
/// the runner that holds the box's number may call this. False, with `why`, when it stays.
bool ClearLeftBox(const std::string& parent, int box_number, std::string& why);

class BoxGroup {
 public:
  /// Makes the group of box `box_number` under `parent`, first ending and removing whatever a
  /// runner killed before it left there: only the runner that holds the box's number may call
  /// this. Nothing, with `why`, when the folders cannot be made.
  static std::unique_ptr<BoxGroup> Make(const std::string& parent, int box_number,
                                        std::string& why);
  ~BoxGroup();
  BoxGroup(const BoxGroup&) = delete;
  BoxGroup& operator=(const BoxGroup&) = delete;

  /// The folders of the leaves; a process joins one by writing to its cgroup.procs.
  const std::string& program() const { return program_; }
  const std::string& keeper() const { return keeper_; }
  const Controllers& controllers() const { return controllers_; }
  /// A handle on a leaf's cgroup.procs (closing on execution), -1 when it cannot be opened. A
  /// process that writes "0" to it joins the leaf with the rights of the opener, so that the
  /// runner can hand it into a box whose processes could not move themselves.
  int OpenProgramEntry() const;
  int OpenKeeperEntry() const;

  /// Makes the program's leaf again, empty, so that the next program's counts (its CPU time,
  /// its out-of-memory kills, its memory peak) start at zero on every kernel: before Linux 6.12
  /// nothing starts a group's memory peak again but a new group. Call only while the leaf is
  /// empty (after EndAll, or once the program's processes have ended).
  bool RenewProgram(std::string& why);
  /// Kills every process in the program's leaf and waits until it is empty; false when it is not
  /// empty after `patience`.
  bool EndProgram(std::chrono::milliseconds patience);
  /// Sets the program's limits where their controllers count: memory.max with memory.oom.group,
  /// so that the kernel ends the whole program at its limit, and pids.max (tasks at once).
  bool Limit(std::int64_t memory_bytes, std::int64_t tasks, std::string& why);

  /// CPU time of every process that was in the program's leaf, waited for or not.
  std::optional<std::int64_t> ProgramCpuMicroseconds() const;
  /// The most memory the program's leaf held, as the kernel counted it (memory.peak); 0 without
  /// the memory controller. It stays within memory.max, but for the rare charge the kernel may
  /// not refuse (an allocation that must not fail).
  std::int64_t ProgramPeakBytes() const;
  /// How often the kernel ended a process of the program at its memory limit (memory.events).
  std::int64_t ProgramOutOfMemoryKills() const;
  /// The processes in the program's leaf now.
  std::vector<pid_t> ProgramProcesses() const;
  /// True while any process is in the box's group.
  bool Populated() const;
  /// Kills every process in the box's group and waits until it is empty; false when it is not
  /// empty after `patience` (a process waiting on a device cannot die before the device answers).
  bool EndAll(std::chrono::milliseconds patience);

 private:
  BoxGroup(std::string kit, std::string box, Controllers controllers);

  std::string kit_;
  std::string box_;
  std::string program_;
  std::string keeper_;
  Controllers controllers_;
  // What a stop signal ends and removes; -1 when nothing is held for it.
  int stop_hold_ = -1;
};

}  // namespace cgroup
