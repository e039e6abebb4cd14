/*
 * Builds the fixed wording of the help as one value, without looking at any option or contest
 * file.
 */
#include "contest/contest_help.h"

namespace contest {

// The fields are set by name and must stay in the order in which cli::HelpText declares them. The
// statuses here are only text: RunContest returns the real ones, so a change there has to be
// repeated in this table by hand.
cli::HelpText ContestHelp() {
  return {
      .usage = "contest_runner CONTEST.toml [OPTION...]",
      .summary = "Runs, grades and ranks a whole contest, going on where an earlier run stopped.",
      .files = {{"results/",
                 "the results folder the contest file names: a folder per contestant "
                 "and task, standings.csv and standings.html"}},
      .example = "contest_runner contest.toml --jobs 8",
      .exit_statuses =
          {{"0", "every pair of this run graded; the standings written"},
           {"1",
            "some pairs failed (a fatal stop of a runner or a grader): the summary names them"},
           {"64", "a mistake on the command line"},
           {"65", "a mistake in the contest file, which the line names"},
           {"66", "the contest file is not there"},
           {"69", "a program of the kit not found, or no box can be made here"},
           {"73", "the results cannot be written, or would go into the kit's installed documents"},
           {"130", "stopped on request (Ctrl-C); the same command goes on from there"}},
      .manual_page = "contest_runner"};
}

}  // namespace contest
