// The keeper: the first process of every box, a copy of the runner started with kKeeperMode,
// holding the right to make namespaces and mounts inside the box (and nothing outside it). It
// serves one test after another, each ordered through a pipe made outside the box (with the
// test's own control group, where there is one, sent beside the order), and gives each test a
// world of its own: a process namespace and a mount namespace made for the test, whose
// first process (the keeper's copy, the test's init) mounts a fresh room for the working
// directory and /tmp and a process table of that namespace, places the input, starts the program
// as the namespace's second process without any capability and under its limits and system-call
// filter, reaps everything, and when the program ends kills what is left, takes the answer out
// and reports how the run ended and what it used. The program never sees the keeper: nothing it
// can name by an id, signal or change (limits, priority, scheduling, CPUs) is the keeper's, and
// its whole world ends after its test, its files with it. The keeper then says whether the box is
// whole again for the next test, off the test's clocks. The end of the orders ends the keeper,
// also while a test runs: a runner that is gone leaves no box behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/box_files.h"
#include "process/process.h"

namespace runner {

/// The runner's first argument that makes it a keeper; never given by a person.
inline constexpr std::string_view kKeeperMode = "--keep-box";

/// What the runner tells the keeper, on the keeper's command line: one word of orders, then the
/// program's command.
struct KeeperOrders {
  int report_handle = -1;   // where each test's report goes
  int orders_handle = -1;   // each test's order, then its input's bytes
  int answer_handle = -1;   // a memory file that takes each answer's bytes, emptied first
  std::string input_name;   // "kelpa.be", in the working directory
  std::string answer_name;  // "kelpa.ki", in the working directory
  /// What one test may add to the box's file system, all its files together: the box is sized
  /// for the largest input, so a test with a smaller one would otherwise have room to spare.
  std::int64_t written_bytes = 0;
  /// For the program; file_size_bytes also bounds the answer. Core files and message queues
  /// are always off.
  process::Limits limits;
  /// Where each test's control group comes from, as a handle on its cgroup.procs, before the
  /// test's order: the runner makes the program's group anew for every test, so that its counts
  /// start at zero. -1 without a group.
  int group_channel = -1;
  /// The current test's group, which the program joins before it starts; -1 without a group.
  /// Taken from group_channel, never from the command line.
  int group_handle = -1;
  /// The compiled system-call filter that the program runs under, a memory file at its start.
  int filter_handle = -1;
  /// The size of each test's fresh room (its working directory and /tmp together); 0: the tests
  /// use the box's own folders (a box for one test, which may bind files below /tmp).
  std::int64_t room_bytes = 0;
  std::vector<std::string> command;
};

/// One test's order: the bytes of its input that follow it through the same pipe.
struct TestOrder {
  std::int64_t input_bytes = 0;
};

std::string TestOrderText(const TestOrder& order);
/// Nothing when the text is not a whole order.
std::optional<TestOrder> ParseTestOrder(std::string_view text);

std::vector<std::string> KeeperCommand(std::string_view keeper, const KeeperOrders& orders);
/// The orders from a keeper's arguments after kKeeperMode; nothing when they are not whole.
std::optional<KeeperOrders> ParseKeeperOrders(const std::vector<std::string>& words);

/// What the keeper says, once, when the box is made and it holds its orders, before it reads
/// the first test's order.
std::string ReadyText();
/// Whether `text` is that word and nothing else.
bool IsReadyText(std::string_view text);

using AnswerState = process::TakenFile;

/// What the keeper tells the runner when the program has ended.
struct KeeperReport {
  int exec_error = 0;  // errno of a program that could not be started, else 0
  bool signalled = false;
  int code = 0;                        // exit status, or the signal that ended the program
  std::int64_t cpu_microseconds = 0;   // of every process of the box, ended or killed
  std::int64_t peak_resident_kib = 0;  // of the largest single process
  AnswerState answer = AnswerState::kNone;
  bool output_full = false;  // the box's file system was full, or a file reached the limit
  /// Why the box cannot serve another test (the test's world could not be made); empty when it
  /// can.
  std::string box_failure;
};

std::string ReportText(const KeeperReport& report);
/// Nothing when the text is not a whole report (the keeper was killed before it wrote one).
std::optional<KeeperReport> ParseReport(std::string_view text);

/// What the keeper says after each report, once the test's world has ended: `failure` is why the
/// box cannot serve another test, empty when it can.
std::string BoxStateText(std::string_view failure);
/// The failure it tells (empty for a whole box); nothing when the text is not a whole state.
std::optional<std::string> ParseBoxState(std::string_view text);

/// The keeper's whole life, from its arguments after kKeeperMode, until its orders end; returns
/// its exit status.
int KeepBox(const std::vector<std::string>& words);

}  // namespace runner
