#include "testing/child_run.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "process/process.h"
#include "testing/file_bytes.h"

namespace kit_testing {
namespace {

using Clock = std::chrono::steady_clock;

// This process's own standard error, which a child without an error path shares.
constexpr int kOwnStandardError = 2;

// The handle a path names for a child's output: "-" is none, anything else a file written anew.
int OutputHandle(const std::string& path) {
  return path == "-" ? process::kClosedHandle : process::OpenOutputFile(path);
}

// Waits for the child, killing it at the deadline. Without a time limit the wait blocks, so that
// a measured wall time is not rounded up to a polling step.
std::optional<process::Ended> WaitForChild(pid_t child, double wall_seconds, bool& timed_out) {
  if (wall_seconds <= 0) return process::WaitToEnd(child);
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(wall_seconds));
  const int end_handle = process::OpenEndHandle(child);
  std::optional<process::Ended> ended;
  for (;;) {
    ended = process::ReapIfEnded(child);
    if (ended) break;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      process::Kill(child);
      timed_out = true;
      ended = process::WaitToEnd(child);
      break;
    }
    // Without an end handle the wait is a short pause between two looks.
    const auto step = std::chrono::ceil<std::chrono::milliseconds>(left);
    process::WaitForReadable({&end_handle, 1},
                             end_handle < 0 ? std::min(step, std::chrono::milliseconds(1)) : step);
  }
  process::CloseHandle(end_handle);
  return ended;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::string& output_path, const ChildLimits& limits,
                  const std::string& error_path) {
  ChildRun run;
  process::StartRequest request;
  request.command = argv;
  request.directory = directory;
  request.output = OutputHandle(output_path);
  request.error = error_path.empty() ? kOwnStandardError : OutputHandle(error_path);
  request.limits.open_files = limits.open_files;
  request.limits.address_space_bytes = limits.address_space_bytes;
  const auto start = Clock::now();
  const bool handles_open = request.output != -1 && request.error != -1;
  const process::Started started = handles_open ? process::Start(request) : process::Started{};
  if (request.output >= 0) process::CloseHandle(request.output);
  if (request.error >= 0 && request.error != kOwnStandardError) {
    process::CloseHandle(request.error);
  }
  if (started.pid < 0 && started.exec_error != 0 && handles_open) {
    // As a shell tells a program that could not be started.
    run.exited = true;
    run.status = process::kCannotStart;
  }
  if (started.pid < 0) return run;
  const std::optional<process::Ended> ended =
      WaitForChild(started.pid, limits.wall_seconds, run.timed_out);
  run.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ended) return run;
  run.exited = !ended->signalled;
  if (run.exited) run.status = ended->code;
  if (ended->signalled) run.signal = ended->code;
  run.cpu_seconds = static_cast<double>(ended->cpu_microseconds) * 1e-6;
  run.peak_kib = static_cast<long>(ended->peak_resident_kib);
  return run;
}

ConsoleRun RunForConsole(const std::vector<std::string>& argv, const std::string& console_path,
                         const std::string& error_path) {
  const ChildRun run = RunChild(argv, ".", console_path, {}, error_path);
  return {run.exited ? run.status : -1, ReadBytes(console_path)};
}

}  // namespace kit_testing
