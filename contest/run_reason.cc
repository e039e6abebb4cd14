/*
 * Turns a run record into the words shown for a test. TestReason asks RunReason for the run's part
 * first, then decides whether it stands alone, gives way to the answer's reason or is joined with
 * it. Records and limits use different units, so the helpers bring both sides of "x of y" to
 * seconds or MiB.
 */
#include "contest/run_reason.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace contest {
namespace {

constexpr std::int64_t kKibPerMib = 1024;

std::string Seconds(std::int64_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(milliseconds) / 1000.0);
  return text;
}

// Rounded up: a run just past the limit must not read as the limit itself.
std::string Mib(std::int64_t kib) {
  // 262144 KiB gives 256 MiB, and 262145 KiB already gives 257.
  return std::to_string((kib + kKibPerMib - 1) / kKibPerMib) + " MiB";
}

constexpr std::int64_t kMsPerTenth = 100;

}  // namespace

std::string RunReason(const run_record::RunRecord& record, const TaskSpec& task) {
  using run_record::RunStatus;
  switch (record.status) {
    case RunStatus::kOk:
      return "";
    case RunStatus::kTimeLimit:
      // Microseconds become whole milliseconds, tenths of a second become milliseconds: 1019999
      // and a limit of 10 read "1.02 s of 1.00 s".
      return "time limit: " + Seconds(record.cpu_microseconds / 1000) + " of " +
             Seconds(task.limit * kMsPerTenth);
    case RunStatus::kWallLimit:
      return "wall-clock limit: " + Seconds(record.wall_milliseconds) + " of " +
             Seconds(run_record::DefaultWallTenths(task.limit) * kMsPerTenth);
    case RunStatus::kMemoryLimit:
      return "memory limit: " + Mib(record.memory_kib) + " of " + std::to_string(task.memory_mib) +
             " MiB";
    case RunStatus::kOutputLimit:
      return "output limit";
    case RunStatus::kExit:
      return "exit status " + std::to_string(record.exit_code.value_or(0));
    case RunStatus::kSignal: {
      const int signal = record.signal.value_or(0);
      // strsignal may return null on some systems; the number then stands without a name.
      const char* name = ::strsignal(signal);
      return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
    }
    case RunStatus::kCannotStart:
      return record.message.empty() ? "cannot start" : "cannot start: " + record.message;
  }
  return "";
}

std::string TestReason(const run_record::RunRecord& record, const TaskSpec& task, bool answered,
                       const std::optional<std::string>& answer_reason) {
  const std::string run = RunReason(record, task);
  using run_record::RunStatus;
  const bool stopped =
      record.status == RunStatus::kTimeLimit || record.status == RunStatus::kWallLimit;
  // A time or wall limit wins even when an answer file exists. Any other bad run stands alone only
  // without an answer.
  if (stopped || (!run.empty() && !answered)) return run;
  if (!answered) return "no answer file";
  if (!answer_reason) return "";
  return run.empty() ? *answer_reason : run + "; " + *answer_reason;
}

}  // namespace contest
