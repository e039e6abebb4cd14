// What a contestant handed in for a task: a source PROGRAM.EXT in a known language, compiled
// before the pair runs, or else a program ready to run as the program finder finds it (PROGRAM,
// executable, or PROGRAM.py when Python is no language of the contest). A source wins over an
// executable PROGRAM beside it, which is taken as left over from a build of the contestant's own;
// two sources for one task are two candidates, and neither runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/program_finder.h"

namespace contest {

struct HandedIn {
  enum class Kind { kNothing, kProgram, kSource, kTwoCandidates };
  Kind kind = Kind::kNothing;
  /// The file to run or to compile; when there is none, why not: "two candidates: kelpa.c,
  /// kelpa.cpp", "no source kelpa.* and no program kelpa", "kelpa is not executable (chmod +x)".
  ProgramSearch program;
  const Language* language = nullptr;   // kSource
  std::vector<std::string> candidates;  // kTwoCandidates: the sources' names, in byte order
  bool program_left_over = false;       // kSource: an executable PROGRAM beside it, ignored
};

/// Looks in the contestant's folder. A source counts when it is a regular file or a link to one
/// inside the contestant's own folder: another contestant's source or a jury's file is no
/// candidate.
HandedIn FindHandedIn(const Contest& contest, const std::string& contestant, const TaskSpec& task);

}  // namespace contest
