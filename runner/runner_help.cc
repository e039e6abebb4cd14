/*
 * Puts together the text that --help shows beside the options: usage, arguments, files, an example
 * and the exit statuses. RunnerHelp returns it as one value and keeps no state; ReadCommandLine
 * hands that value to the parser before any word is read.
 */
#include "runner/runner_help.h"

#include "cli/exit_status.h"
#include "test_files/test_files.h"

namespace runner {

// The help spells these bounds as literals (0 to 15, 1..9, a..f), so changing the constants stops
// the build until the words agree again: nine digits and six letters make 15.
static_assert(test_files::kMaxTests == 15 && test_files::kTestDigits.back() == 'f',
              "the help names the most tests and the last test digit");

// Designated initializers must stay in the order in which cli::HelpText declares its members. The
// statuses split the mistakes in COUNT: "three" is no number and gives 64, while 16 passes the
// command line and fails in the run.
cli::HelpText RunnerHelp() {
  return {.usage = "timing_runner [OPTION...] TASK TESTDIR COUNT LIMIT PROGRAM [ARG...]",
          .summary = "Runs a contestant's program on every test, each run in a box of its own.",
          .arguments =
              {{"TASK", "the task name (KELPA, RUX, ...): it starts the name of every file"},
               {"TESTDIR",
                "the folder of the test inputs TASKd.BE (d = 1..9, a..f); not the working "
                "directory, where the answers go, nor a folder every box sees (/usr, ...)"},
               {"COUNT", "the number of tests, 0 to 15"},
               {"LIMIT", "the CPU time limit of each test, in tenths of a second"},
               {"PROGRAM",
                "the contestant's program: a path, or a name looked up in the box's PATH; a .py "
                "file runs with python3"},
               {"ARG...", "the program's own arguments, passed as they are"}},
          .files = {{"TASKd.KI, TASKd.STP",
                     "the answer and the stopwatch record of test d, written in the working "
                     "directory for the grader"},
                    {"TASKd.RUN, TASKd.ERR",
                     "how the run went, and the end of the program's standard error"}},
          .example = "timing_runner --memory=128 KELPA tests 10 20 ./kelpa",
          .exit_statuses = {{"0", "a complete run, whatever the program did"},
                            {"64",
                             "a mistake on the command line, a PROGRAM that cannot be run, or a "
                             "refused TESTDIR; no test is run"},
                            {"69", "this machine cannot make a box"},
                            {"75", "the box number is held by another running runner"},
                            {"2, 3, 101, 201",
                             "a run-time error of the runner's own files: a missing test input, a "
                             "wrong TESTDIR, a full disk, a COUNT outside 0..15"}},
          .manual_page = "timing_runner"};
}

}  // namespace runner
