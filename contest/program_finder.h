// Which program a contestant has for a task, and when none can run, why not: the one place that
// decides it, for the checks before the first box, the runs, the progress and the standings.
// A program is the task's `program` file, executable, or else that name + ".py"; a link counts
// only when it leads to a file inside the contestant's own folder, so that a contestant cannot
// hand in another contestant's program or a file of the jury's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "contest/contest_file.h"

namespace contest {

struct ProgramSearch {
  std::optional<std::filesystem::path> program;  // the file to run, as found in the folder
  /// When there is none: "not executable (chmod +x)", "a link leading outside the contestant's
  /// own folder", "no file named kelpa or kelpa.py".
  std::string why_none;
};

/// The contestant's program for the task.
ProgramSearch FindProgram(const Contest& contest, const std::string& contestant,
                          const TaskSpec& task);

}  // namespace contest
