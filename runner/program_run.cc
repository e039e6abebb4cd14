#include "runner/program_run.h"

#include <csignal>
#include <cstring>

#include "process/process.h"
#include "runner/run_classification.h"
#include "runner/run_watch.h"

namespace runner {

std::int64_t AddressSpaceBytes(std::int64_t memory_bytes) {
  constexpr std::int64_t kHeadroomBytes = std::int64_t{64} << 20;
  return memory_bytes + memory_bytes / 4 + kHeadroomBytes;
}

ProgramRun RunUnconfined(const std::vector<std::string>& command, const RunLimits& limits) {
  // Orphaned descendants come back to the runner, which reaps them and counts their time.
  process::BecomeReaperOfDescendants();
  // Children that ended after an earlier run (processes that left their group) are not this
  // run's: their time is dropped.
  while (process::ReapIfEnded(-1)) {
  }
  const process::Pipe errors = process::MakePipe();
  process::StartRequest request;
  request.command = command;
  request.error = errors.write;
  request.own_group = true;
  request.dies_with_parent = true;
  request.limits = {AddressSpaceBytes(limits.memory_bytes), limits.output_bytes, limits.processes,
                    kOpenFiles, true};
  const process::Started started = process::Start(request);
  process::CloseHandle(errors.write);
  ProgramRun run;
  if (started.pid < 0 || started.exec_error != 0) {
    if (started.pid >= 0) process::WaitToEnd(started.pid);
    process::CloseHandle(errors.read);
    run.details = CannotStart(command.empty() ? "" : command[0], started.exec_error);
    return run;
  }
  const Watched watched =
      WatchRun({started.pid, started.pid, false, true, errors.read, true},
               {limits.cpu_microseconds, limits.wall_milliseconds, limits.memory_bytes});
  process::CloseHandle(errors.read);
  Ending ending;
  if (watched.end) ending = {watched.end->signalled, watched.end->code};
  ending.output_full = ending.signalled && ending.code == SIGXFSZ;
  run.details =
      Classify(watched, ending, watched.cpu_microseconds, watched.peak_resident_kib, limits);
  run.error_tail = watched.error_tail;
  return run;
}

}  // namespace runner
