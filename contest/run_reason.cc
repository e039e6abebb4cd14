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

// A run stopped past its limit, with as many decimals as it takes to read as more than the limit
// (1.005 s of 1.00 s, never 1.00 s of 1.00 s), cut down, so that it never reads as more than it
// used. Two decimals at least, at most six (the microsecond); two for a run that stopped right at
// its limit.
std::string SecondsPast(std::int64_t used_microseconds, std::int64_t limit_microseconds) {
  constexpr int kLeastDecimals = 2;
  constexpr int kMostDecimals = 6;
  int decimals = kLeastDecimals;
  std::int64_t unit = 10000;
  while (decimals < kMostDecimals && used_microseconds / unit <= limit_microseconds / unit) {
    ++decimals;
    unit /= 10;
  }
  if (used_microseconds <= limit_microseconds) {
    decimals = kLeastDecimals;
    unit = 10000;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.*f s", decimals,
                static_cast<double>(used_microseconds / unit) * static_cast<double>(unit) / 1e6);
  return text;
}

// Rounded up: a run just past the limit must not read as the limit itself.
std::string Mib(std::int64_t kib) {
  // 262144 KiB gives 256 MiB, and 262145 KiB already gives 257.
  return std::to_string((kib + kKibPerMib - 1) / kKibPerMib) + " MiB";
}

constexpr std::int64_t kMsPerTenth = 100;
constexpr std::int64_t kUsPerMs = 1000;

}  // namespace

std::string RunReason(const run_record::RunRecord& record, const TaskSpec& task) {
  using run_record::RunStatus;
  switch (record.status) {
    case RunStatus::kOk:
      return "";
    case RunStatus::kTimeLimit:
      return "time limit: " +
             SecondsPast(record.cpu_microseconds, task.limit * kMsPerTenth * kUsPerMs) + " of " +
             Seconds(task.limit * kMsPerTenth);
    case RunStatus::kWallLimit: {
      const std::int64_t limit_ms = run_record::DefaultWallTenths(task.limit) * kMsPerTenth;
      return "wall-clock limit: " +
             SecondsPast(record.wall_milliseconds * kUsPerMs, limit_ms * kUsPerMs) + " of " +
             Seconds(limit_ms);
    }
    case RunStatus::kMemoryLimit:
      return "memory limit: " + Mib(record.memory_kib) + " of " + std::to_string(task.memory_mib) +
             " MiB";
    case RunStatus::kOutputLimit:
      return "output limit";
    case RunStatus::kExit:
      return "exit status " + std::to_string(record.exit_code.value_or(0));
    case RunStatus::kSignal: {
      const int signal = record.signal.value_or(0);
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
