// cut_grader: grades the contestants' answers to task RUX.
#include "cut/cut_checker.h"
#include "frame/grading_run.h"
#include "textio/arguments.h"

int main(int argc, char** argv) {
  textio::SetArguments(argc, argv);
  const frame::Task rux{.name = "RUX", .start_up = nullptr, .check = &cut::CheckCutAnswer};
  return frame::RunGrading(rux);
}
