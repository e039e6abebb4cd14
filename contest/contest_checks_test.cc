// The checks before the first box, one at a time on a small contest: each finds its mistake in
// one line, and a contest without one passes them all.
#include "contest/contest_checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// KELPA with two tests, graded by route_grader; anna has a program, bela none.
Contest SmallContest(const fs::path& root) {
  Contest contest;
  contest.file = root / "contest.toml";
  contest.contestants = root / "contestants";
  contest.results = root / "results";
  TaskSpec task;
  task.name = "KELPA";
  task.grader = "route_grader";
  task.tests = root / "tests";
  // Must agree with the files written below: two tests need two .BE and two .KI files.
  task.count = 2;
  task.program = "kelpa";
  contest.tasks = {task};
  fs::create_directories(task.tests);
  for (const char* file : {"KELPA1.BE", "KELPA1.KI", "KELPA2.BE", "KELPA2.KI"}) {
    // Empty files are enough, as CheckTestFiles asks whether a file is there and not what it
    // holds.
    kit_testing::WriteBytes(task.tests / file, "");
  }
  fs::create_directories(contest.contestants / "anna");
  fs::create_directories(contest.contestants / "bela");
  kit_testing::WriteBytes(contest.contestants / "anna" / "kelpa.py", "");
  return contest;
}

// The order of the calls is the order of the expected lines: the case with the link into /usr
// expects the folder's line before that of the missing files. CheckTestSets is left out, as it
// needs a ProcessHost and a test_checker to run.
CheckReport CheckAll(const Contest& contest, const std::vector<std::string>& contestants) {
  CheckReport report;
  CheckFolders(contest, report);
  CheckGraders(contest, report);
  CheckTestFiles(contest, report);
  CheckPrograms(contest, contestants, report);
  return report;
}

// Each case plants one change in a fresh SmallContest and names the full text of every line
// expected from it.
TEST(ContestChecks, EachMistakeIsOneLineAndAContestWithoutOnePasses) {
  const kit_testing::ScratchDirectory scratch;
  const fs::path root = scratch.path();
  // The same start that TaskPrefix gives a line, so the expected texts below hold only what
  // follows it.
  const std::string task = (root / "contest.toml").string() + ": task KELPA: ";
  // plant may change the contest, the files on disk or both. The contestants are passed to
  // CheckPrograms as listed here and not read from the folder.
  struct Case {
    const char* what;
    std::function<void(Contest&)> plant;
    std::vector<std::string> contestants;
    std::vector<std::string> mistakes;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"nothing wrong", [](Contest&) {}, {"anna", "bela"}, {}, {}},
      {"the grader of RUX", [](Contest& c) { c.tasks[0].grader = "/opt/kit/cut_grader"; },
       {"anna"},
       {task + "cut_grader grades the task RUX only (its files are named RUX1.BE, ...), not "
               "KELPA"},
       {}},
      {"a grader of the jury's own", [](Contest& c) { c.tasks[0].grader = "./my_grader"; },
       {"anna"},
       {},
       {task + "the grader ./my_grader is none of the kit's (route_grader, cut_grader): taken "
               "as named"}},
      {"a missing test input",
       [&](Contest& c) { fs::remove(c.tasks[0].tests / "KELPA2.BE"); },
       {"anna"},
       {task + "count = 2, but " + (root / "tests").string() + " has no KELPA2.BE"},
       {}},
      {"nobody with the program", [](Contest& c) { c.tasks[0].program = "kelpaa"; },
       {"anna", "bela"},
       {task + "no contestant has a source kelpaa.* or a program kelpaa"},
       {}},
      {"no contestant", [](Contest&) {}, {},
       {(root / "contestants").string() + ": no contestant: the folder holds no contestant's "
                                          "folder"},
       {}},
      {"results that every box sees", [](Contest& c) { c.results = "/usr/local/results"; },
       {"anna"},
       {"the results folder /usr/local/results lies inside /usr, which every box sees: every "
        "program could read what is there; keep it elsewhere"},
       {}},
      {"tests through a link into /usr",
       [&](Contest& c) {
         // The link stays in the root after the case, and making it a second time would throw; a
         // further case that needs such a link must use another name. /usr/share holds no test
         // files of KELPA, so the same change also yields the line with all four names.
         fs::create_directory_symlink("/usr/share", root / "shared");
         c.tasks[0].tests = root / "shared";
       },
       {"anna"},
       {"task KELPA: the test folder " + (root / "shared").string() +
            " lies inside /usr, which every box sees: every program could read what is there; "
            "keep it elsewhere",
        task + "count = 2, but " + (root / "shared").string() +
            " has no KELPA1.BE, KELPA1.KI, KELPA2.BE, KELPA2.KI"},
       {}},
  };
  for (const Case& c : cases) {
    // All cases share one root. Building the contest anew writes the four test files again, so the
    // KELPA2.BE that one case removes is back for the next.
    Contest contest = SmallContest(root);
    c.plant(contest);
    const CheckReport report = CheckAll(contest, c.contestants);
    // Whole lists are compared, so a line too many or lines in another order fail the case as
    // well.
    EXPECT_EQ(report.mistakes, c.mistakes) << c.what;
    EXPECT_EQ(report.warnings, c.warnings) << c.what;
  }
}

}  // namespace
}  // namespace contest
