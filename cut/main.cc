// cut_grader: grades the contestants' answers to task RUX.
#include "cut/cut_checker.h"
#include "cut/stick_test_reader.h"
#include "frame/grader_usage.h"
#include "frame/grading_run.h"
#include "textio/program_start.h"
#include "version/kit_version.h"

int main(int argc, char** argv) {
  textio::StartProgram(
      argc, argv,
      {.name = "cut_grader",
       .usage = [] { return frame::GraderUsage("cut_grader", cut::kTaskName, "an order of cuts"); },
       .version_line = [] { return version::VersionLine("cut_grader"); },
       .usage_when_bare = true});
  // RUX needs no start-up step, so that pointer is null; the check is handed over as a function
  // pointer.
  const frame::Task rux{.name = cut::kTaskName, .start_up = nullptr, .check = &cut::CheckCutAnswer};
  // Becomes the exit status: 0 for a run graded to its end, even when an answer earns no points.
  return frame::RunGrading(rux);
}
