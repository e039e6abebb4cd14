// Running a contestant's program in a box: what every box of a timing run is made from, prepared
// once, the request that the tests of a run share and the box that serves them one after
// another, opened before the first test so that a machine that cannot make one says so at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cgroup/box_group.h"
#include "runner/box_command.h"
#include "runner/program_run.h"

namespace runner {

/// What every box of one timing run is made from, prepared once for the run: the keeper (bound by
/// its path where every user reaches it, else copied from its handle), the program (copied from
/// its handle; none for a name found in the box's PATH), the compiled system-call filter and the
/// host's top directories. Each box reads the handles from their start; they close with this.
struct BoxMaterials {
  BoxMaterials() = default;
  ~BoxMaterials();
  BoxMaterials(const BoxMaterials&) = delete;
  BoxMaterials& operator=(const BoxMaterials&) = delete;

  std::string keeper_path;
  int keeper_handle = -1;
  int program_handle = -1;
  int filter_handle = -1;
  std::vector<TopDirectory> top_directories;
};

/// Prepares the materials of the boxes that run with `keeper` (the runner's own executable, or
/// timing_runner itself for a test); false, with `why`, when they cannot be had.
bool PrepareBox(const std::string& keeper, BoxMaterials& materials, std::string& why);

/// Opens `program` for its copy into every box when its name holds "/" (a name without one is
/// found in the box's PATH); false, with `why`, when it cannot be read.
bool TakeProgram(const std::string& program, BoxMaterials& materials, std::string& why);

struct BoxRequest {
  const BoxMaterials* materials = nullptr;
  int box_number = 0;
  /// The program and its own arguments; a name without "/" is looked up in the box's PATH.
  std::vector<std::string> command;
  std::string input_name;   // "kelpa.be"
  std::string answer_name;  // "kelpa.ki"
  RunLimits limits;
  /// Host paths bound read-only at the same paths in the box.
  std::vector<std::string> binds;
  /// How much of the end of the program's standard error is kept.
  std::size_t error_tail_bytes = kErrorTailBytes;
  std::size_t error_head_bytes = 0;  // the start of the standard error kept too
  /// The box's control group, or none: then the program runs in its leaf, made afresh, under
  /// the limits its controllers take, and the box's own processes in the other.
  cgroup::BoxGroup* group = nullptr;
  /// Each test gets a room of its own for its working directory and /tmp, sized for the largest
  /// input and the output limit, made fresh by the keeper; without, the box's own folders hold
  /// them (a box for one test, whose binds may lie below /tmp).
  bool room_per_test = false;
};

struct KeeperReport;
class BoxHandles;

/// One box for the tests of a run, opened before the first test and used again for the next while
/// the test before left it whole: the program's control group empty, the test's world ended
/// within its patience, no limit passed. Every test runs in a world of its own that ends with it
/// (its processes, its room for the working directory and /tmp), and the next test's counts start
/// at zero in the same control group. Any other box ends, and the next test gets a fresh one; so
/// does every test of a run without a control group, whose counts only a fresh keeper starts at
/// zero.
class ConfinedBox {
 public:
  /// `request` without its input: what every test shares. The box's file system holds
  /// `largest_input_bytes` and the output limit.
  ConfinedBox(const BoxRequest& request, std::int64_t largest_input_bytes);
  ~ConfinedBox();
  ConfinedBox(const ConfinedBox&) = delete;
  ConfinedBox& operator=(const ConfinedBox&) = delete;

  /// Makes the box ahead of its first test and waits, within the start patience, for its keeper
  /// to say that it is ready; false, with `why` no box can be made here, when bubblewrap cannot
  /// start or the box ends or stays silent first. Every box, this one or a fresh one for a later
  /// test, is ready before a test's clocks start.
  bool Open(std::string& why);
  /// Runs the program on one input, a handle at its start holding `input_bytes` bytes.
  ProgramRun Run(int input_handle, std::int64_t input_bytes);
  /// Waits, within its patience, until the last test's world has ended, and ends a box that the
  /// test left unusable. Off every test's clocks; call it once the test's files are written, so
  /// that the world ends meanwhile (Run calls it too).
  void Settle();
  /// Why the last test left its box unusable though it ended by itself (a world that could not
  /// be made or did not end in time, a leftover that would not go); empty when it did not.
  /// Taking it clears it.
  std::string TakeBreakage();

 private:
  bool MakeBox(ProgramRun& run, std::string& why);
  bool AwaitReady(std::chrono::steady_clock::time_point give_up, ProgramRun& run, std::string& why);
  void End();
  void EndBubblewrap();
  void Judge(const Watched& watched, const std::optional<KeeperReport>& report, ProgramRun& run);
  bool KeepsServing(const Watched& watched, const std::optional<KeeperReport>& report);

  BoxRequest request_;
  std::int64_t largest_input_bytes_;
  std::unique_ptr<BoxHandles> handles_;  // of the live box; none between boxes
  pid_t bubblewrap_ = -1;
  bool bubblewrap_reaped_ = true;
  pid_t keeper_ = -1;
  int tests_served_ = 0;
  bool world_ending_ = false;  // the last test's world may still be ending
  std::string breakage_;
};

/// The user a box runs as when the runner runs as root: 60000 + the box number.
inline constexpr unsigned kFirstBoxUser = 60000;

}  // namespace runner
