/*
 * Builds the fixed wording of test_checker --help as plain data. The exit statuses are written
 * here as text, so a change to the statuses the program returns has to be repeated here by hand.
 */
#include "test_checker/checker_help.h"

namespace test_checker {

cli::HelpText CheckerHelp() {
  return {.usage = "test_checker [OPTION...] TASK TESTDIR COUNT",
          .summary = "Checks a jury's test set of KELPA or RUX before the contest.",
          .example = "test_checker --write-answers KELPA tests 10",
          .exit_statuses = {{"0",
                             "no error found (warnings do not count, unless "
                             "--warnings-are-errors)"},
                            {"1", "at least one error found: each is a line before the summary"},
                            {"64", "a mistake on the command line"},
                            {"66", "TESTDIR is not a directory"}},
          .manual_page = "test_checker"};
}

}  // namespace test_checker
