// The run record: how one test's run ended and what it used, as the timing runner writes it
// (TASKd.RUN, LF lines "key: value" in a fixed order, and the marker of the stopwatch record)
// and the contest driver reads it back. Every word for a run's end, the runner's exit statuses,
// the number of boxes and the limits' defaults and ceilings live here, so that the runner and
// the driver cannot disagree on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "stopwatch/stopwatch_record.h"

namespace run_record {

enum class RunStatus {
  kOk,
  kTimeLimit,
  kWallLimit,
  kMemoryLimit,
  kOutputLimit,
  kExit,
  kSignal,
  kCannotStart,
};

inline constexpr RunStatus kEveryStatus[] = {
    RunStatus::kOk,          RunStatus::kTimeLimit, RunStatus::kWallLimit, RunStatus::kMemoryLimit,
    RunStatus::kOutputLimit, RunStatus::kExit,      RunStatus::kSignal,    RunStatus::kCannotStart,
};

/// The words the driver writes for a pair that has no run at all.
inline constexpr std::string_view kNoProgram = "no-program";
inline constexpr std::string_view kTwoCandidates = "two-candidates";
inline constexpr std::string_view kCompileError = "compile-error";

inline constexpr std::int64_t kMicrosecondsPerTenth = 100'000;

/// How a run's CPU time and memory were counted: by the kernel, for the control group of its box
/// (every process, waited for or not, every kind of memory where the memory controller counts),
/// or from the process table, which misses the CPU of children nobody waits for and counts a
/// mapping shared down forks only at its mapped size (exact only while the program has one task).
enum class Accounting { kControlGroup, kProcesses };

/// "control-group" or "processes".
std::string_view AccountingWord(Accounting accounting);

/// How a run's memory was counted: by the kernel's memory controller for the box's control group
/// (every kind of memory the program makes, its limit the kernel's), or by the runner's estimate
/// from the process table (resident and proportional sizes, shared objects, names in the box's
/// file system), which cannot see everything (the documentation of timing_runner lists it).
enum class MemoryAccounting { kMemoryController, kEstimate };

/// "memory-controller" or "estimate".
std::string_view MemoryAccountingWord(MemoryAccounting accounting);
/// The accounting whose word is `word`; nothing for any other word.
std::optional<MemoryAccounting> MemoryAccountingOfWord(std::string_view word);

struct RunRecord {
  RunStatus status = RunStatus::kOk;
  std::int64_t cpu_microseconds = 0;
  std::int64_t wall_milliseconds = 0;
  std::int64_t memory_kib = 0;           // the most resident memory seen
  std::optional<int> exit_code;          // when the program exited
  std::optional<int> signal;             // when a signal ended it
  std::string message;                   // one line, for a limit or a failure
  std::optional<Accounting> accounting;  // written after memory-kib
  std::optional<MemoryAccounting> memory_accounting = std::nullopt;  // after accounting

  bool operator==(const RunRecord&) const = default;
};

/// The status's word in TASKd.RUN: "ok", "time-limit", ..., "cannot-start".
std::string_view StatusWord(RunStatus status);
std::optional<RunStatus> StatusOfWord(std::string_view word);

/// The run's end in one word, as the driver's results keep it: the status word, but "exit-N" and
/// "signal-N" for a program that exited or that a signal ended.
std::string RunWord(const RunRecord& record);
/// The status (and exit code or signal) that RunWord gave `word`; nothing for any other word.
std::optional<RunRecord> RecordOfRunWord(std::string_view word);
/// Whether `word` is one RunWord can give.
bool IsRunWord(std::string_view word);
/// The run's end as the runner's progress line and the driver's summary say it: "time limit",
/// "exit 3", "signal 11".
std::string OutcomeText(const RunRecord& record);
/// OutcomeText of the run that RunWord gave `word`.
std::string OutcomeTextOfWord(std::string_view word);

/// TASKd.RUN's text: status, cpu-ms, wall-ms, memory-kib, then accounting, memory-accounting,
/// exit-code, signal and message when the run has them.
std::string RecordText(const RunRecord& record);
/// Reads TASKd.RUN's text; nothing, with the reason in `failure`, for a line that is no
/// "key: value", a missing or unknown or repeated key, a value that is no number, or an unknown
/// status word.
std::optional<RunRecord> ParseRecord(std::string_view text, std::string& failure);

/// The CPU time in tenths of a second, cut down; a time beyond 32 bits is the largest value.
std::int32_t ElapsedTenths(const RunRecord& record);

/// The stopwatch record's marker: -1 for a run stopped at the time or wall limit, 127 for a
/// program that could not start, 128 + N for one that signal N ended (the memory and output
/// limits end it so), else its exit status.
std::int32_t StopwatchMarker(const RunRecord& record);
/// What a stopwatch record alone tells of a run, for a runner that left no TASKd.RUN: the
/// marker read back by the same rule (-1 reads as the time limit, 127 as a failed start).
RunRecord RecordOfStopwatch(const stopwatch::StopwatchRecord& stopwatch);

/// The timing runner's exit statuses besides those every program of the kit has: this machine
/// cannot make a box; the box number is held by another running runner.
inline constexpr int kRunnerNoBox = exit_status::kUnavailable;
inline constexpr int kRunnerBoxBusy = exit_status::kBusy;

/// Boxes are numbered 0 to kBoxCount - 1; two boxes of different numbers never meet.
inline constexpr int kBoxCount = 1000;
inline constexpr int kMaxBoxNumber = kBoxCount - 1;

/// The runner's limits: their defaults and the largest values taken.
inline constexpr std::int64_t kDefaultMemoryMib = 256;
inline constexpr std::int64_t kMaxMemoryMib = std::int64_t{1} << 20;  // a tebibyte
inline constexpr std::int64_t kDefaultOutputMib = 64;
inline constexpr std::int64_t kMaxOutputMib = std::int64_t{1} << 20;
// Tasks of the program at once, itself included: by default it runs alone.
inline constexpr std::int64_t kDefaultProcesses = 1;
inline constexpr std::int64_t kMaxProcesses = std::int64_t{1} << 16;
inline constexpr std::int64_t kMaxWallTenths = std::int64_t{1} << 40;
/// The wall-clock limit without --wall: three times the CPU limit and one second.
constexpr std::int64_t DefaultWallTenths(std::int64_t limit_tenths) {
  return 3 * limit_tenths + 10;
}

}  // namespace run_record
