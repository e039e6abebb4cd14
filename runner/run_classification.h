// How a watched run becomes its details: which limit it met, or how it ended by itself, with the
// one line of message that tells a jury why.
#pragma once

#include <cstdint>
#include <string>

#include "runner/program_run.h"
#include "runner/run_details.h"
#include "runner/run_watch.h"

namespace runner {

/// How the program ended, as far as the watch or the keeper saw it.
struct Ending {
  bool signalled = false;
  int code = 0;
  bool output_full = false;  // a file reached the output limit or the box's space ran out
};

/// The details of a run that was watched to its end or stopped at a limit. `cpu_microseconds`
/// and `peak_resident_kib` are the best counts there are (the keeper's, in a box).
RunDetails Classify(const Watched& watched, const Ending& ending, std::int64_t cpu_microseconds,
                    std::int64_t peak_resident_kib, const RunLimits& limits);

/// Whether the answer a run left counts: only after a program that ended by itself with exit
/// status 0, as the task statements promise that a crash earns nothing, whatever it wrote first.
/// Not after a crash (a signal, a non-zero exit status), the memory limit (the program was
/// stopped where it could not go on) or the output limit (the answer may be cut short). After the
/// time limit the answer stays for the jury to read; its stopwatch record makes it earn nothing.
bool AnswerCounts(const RunDetails& details);

/// The details of a program that could not be started: errno `error` from its execution.
RunDetails CannotStart(const std::string& program, int error);

}  // namespace runner
