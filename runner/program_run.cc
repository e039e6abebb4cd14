#include "runner/program_run.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include "process/process.h"
#include "runner/run_classification.h"
#include "runner/run_watch.h"

namespace runner {

std::int64_t AddressSpaceBytes(std::int64_t memory_bytes, std::int64_t tasks) {
  // Four times the limit for what is reserved and never touched, one stack per task, and a
  // gibibyte for the libraries and the loader.
  constexpr std::int64_t kReservedFactor = 4;
  constexpr std::int64_t kHeadroomBytes = std::int64_t{1} << 30;
  return (kReservedFactor + std::max<std::int64_t>(tasks, 1)) * memory_bytes + kHeadroomBytes;
}

process::Limits ProcessLimits(const RunLimits& limits, std::int64_t tasks) {
  process::Limits limited;
  limited.address_space_bytes = AddressSpaceBytes(limits.memory_bytes, limits.processes);
  limited.file_size_bytes = limits.output_bytes;
  limited.processes = tasks;
  limited.open_files = kOpenFiles;
  limited.stack_bytes = limits.memory_bytes;
  limited.no_core_files = true;
  limited.no_message_queues = true;
  return limited;
}

ProgramRun RunUnconfined(const std::vector<std::string>& command, const RunLimits& limits) {
  // Orphaned descendants come back to the runner, which reaps them and counts their time.
  process::BecomeReaperOfDescendants();
  // Children that ended after an earlier run (processes that left their group) are not this
  // run's: their time is dropped.
  while (process::ReapIfEnded(-1)) {
  }
  const process::Pipe errors = MakeErrorPipe();
  const process::OwnedHandle error_tail(errors.read);
  process::OwnedHandle error_end(errors.write);
  process::StartRequest request;
  request.command = command;
  request.error = error_end.get();
  request.own_group = true;
  request.dies_with_parent = true;
  // Without a box the limit of tasks counts every process of the runner's user.
  request.limits = ProcessLimits(limits, limits.processes);
  const process::Started started = process::Start(request);
  // Only the program writes there now, so the tail ends when it does.
  error_end = process::OwnedHandle();
  ProgramRun run;
  if (started.pid < 0) {
    run.details = CannotStart(command.empty() ? "" : command[0], started.exec_error);
    return run;
  }
  const Watched watched =
      WatchRun({started.pid, started.pid, false, true, error_tail.get(), true}, limits);
  run.abandoned = watched.abandoned;
  Ending ending;
  if (watched.end) ending = {watched.end->signalled, watched.end->code};
  ending.output_full = ending.signalled && ending.code == SIGXFSZ;
  run.details =
      Classify(watched, ending, watched.cpu_microseconds, watched.peak_resident_kib, limits);
  run.error_tail = watched.error_tail;
  return run;
}

}  // namespace runner
