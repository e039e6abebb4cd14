// timing_runner TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]: runs a contestant's program on every
// test under the time limit and leaves the answers and stopwatch records that the graders read.
#include "runner/timing_run.h"
#include "textio/arguments.h"

int main(int argc, char** argv) {
  textio::SetArguments(argc, argv);
  return runner::RunTiming(argc - 1);
}
