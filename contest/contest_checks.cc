/*
 * Gathers what is wrong with a contest into one CheckReport, appending to it and leaving earlier
 * findings in place, so one report can pass through all the checks. Folders, graders, test files
 * and handed-in programs are judged from the contest's values and the file system alone. The test
 * sets are judged by running test_checker through the ProcessHost, one task after another, and
 * picking the error lines out of its log. Findings are told through the report; the one return
 * value, that of CheckTestSets, says whether a stop cut the checks short.
 */
#include "contest/contest_checks.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "cli/counted.h"
#include "contest/handed_in.h"
#include "process/box_view.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

struct KitGrader {
  const char* grader;
  const char* task;
};
// The names are compared exactly, letter case included. CheckGraders spells the two graders out in
// its warning and CheckTestSets the two tasks in its condition, so a new row here needs those
// changed as well.
constexpr KitGrader kKitGraders[] = {{"route_grader", "KELPA"}, {"cut_grader", "RUX"}};

std::string TaskPrefix(const Contest& contest, const TaskSpec& task) {
  return contest.file.string() + ": task " + task.name + ": ";
}

void CheckFolder(const fs::path& folder, const std::string& what, CheckReport& report) {
  std::error_code error;
  // Links are resolved first, so a folder reached through a link is judged by where it really
  // lies. The weak form accepts a path whose last parts do not exist yet, such as a results folder
  // still to be made. If resolving fails, the path is judged as written.
  const fs::path resolved = fs::weakly_canonical(folder, error);
  const std::string shared = process::SeenByEveryBox(error ? folder.string() : resolved.string());
  if (!shared.empty()) {
    report.mistakes.push_back(what + " " + folder.string() + " lies inside " + shared +
                              ", which every box sees: every program could read what is there; "
                              "keep it elsewhere");
  }
}

// kEnded covers a step that could not be started, too; the StepEnd tells the two apart. After
// kStopped the StepEnd is not filled in and must not be read.
enum class Waited { kEnded, kStopped };

// Runs the step alone and waits for its end; a stop asked for meanwhile ends it.
Waited RunToItsEnd(ProcessHost& host, const StepCommand& step, StepEnd& end) {
  // An id of 0 means that nothing was started, and the reason is then in end.failure.
  const long id = host.Start(step, end.failure);
  if (id == 0) return Waited::kEnded;
  for (;;) {
    // Waits in slices of a second with no limit on the whole. A slice without news goes round
    // again, and so does the end of another step, which is dropped: no other step may be running
    // on this host.
    const WaitEvent event = host.Wait(std::chrono::milliseconds(1000));
    if (event.result == WaitResult::kStopAsked) {
      host.EndEverything();
      return Waited::kStopped;
    }
    if (event.result == WaitResult::kStepEnded && event.id == id) {
      end = event.end;
      return Waited::kEnded;
    }
  }
}

// test_checker's error lines ("kelpa/tests/KELPA1.KI:1:1: error: ..."); its warnings do not
// stop a contest.
std::vector<std::string> ErrorLines(const fs::path& log) {
  // A log that cannot be opened gives no lines, the same as a log without errors.
  std::ifstream in(log);
  std::vector<std::string> errors;
  for (std::string line; std::getline(in, line);) {
    if (line.find(": error: ") != std::string::npos) errors.push_back(line);
  }
  return errors;
}

}  // namespace

void CheckFolders(const Contest& contest, CheckReport& report) {
  for (const TaskSpec& task : contest.tasks) {
    CheckFolder(task.tests, "task " + task.name + ": the test folder", report);
  }
  CheckFolder(contest.contestants, "the contestants' folder", report);
  CheckFolder(contest.results, "the results folder", report);
}

void CheckGraders(const Contest& contest, CheckReport& report) {
  for (const TaskSpec& task : contest.tasks) {
    // Only the last part of the path counts: "/opt/kit/cut_grader" is looked up as "cut_grader".
    const std::string name = fs::path(task.grader).filename().string();
    bool known = false;
    for (const KitGrader& kit : kKitGraders) {
      if (name != kit.grader) continue;
      known = true;
      if (task.name != kit.task) {
        report.mistakes.push_back(TaskPrefix(contest, task) + name + " grades the task " +
                                  kit.task + " only (its files are named " + kit.task +
                                  "1.BE, ...), not " + task.name);
      }
    }
    if (!known) {
      report.warnings.push_back(TaskPrefix(contest, task) + "the grader " + task.grader +
                                " is none of the kit's (route_grader, cut_grader): taken as named");
    }
  }
}

void CheckTestFiles(const Contest& contest, CheckReport& report) {
  for (const TaskSpec& task : contest.tasks) {
    // Collects the names so that a task gets one line however many files it lacks. With count = 0
    // the loop does not run and nothing is missing.
    std::string missing;
    for (int test = 1; test <= task.count; ++test) {
      for (const char* extension : {".BE", ".KI"}) {
        const std::string name = test_files::TestFileName("", task.name, test, extension);
        std::error_code error;
        // The overload with an error code does not throw: a missing folder or one that cannot be
        // read makes its files count as missing.
        if (!fs::is_regular_file(task.tests / name, error)) {
          missing += (missing.empty() ? "" : ", ") + name;
        }
      }
    }
    if (!missing.empty()) {
      report.mistakes.push_back(TaskPrefix(contest, task) +
                                "count = " + std::to_string(task.count) + ", but " +
                                task.tests.string() + " has no " + missing);
    }
  }
}

void CheckPrograms(const Contest& contest, const std::vector<std::string>& contestants,
                   CheckReport& report) {
  // Without this return every task would add a line of its own saying that nobody has its program.
  if (contestants.empty()) {
    report.mistakes.push_back(contest.contestants.string() +
                              ": no contestant: the folder holds no contestant's folder");
    return;
  }
  for (const TaskSpec& task : contest.tasks) {
    bool someone = false;
    for (const std::string& contestant : contestants) {
      // Once one contestant has a program, the || keeps FindHandedIn from being called for the
      // rest.
      someone = someone || FindHandedIn(contest, contestant, task).program.program.has_value();
    }
    if (!someone) {
      report.mistakes.push_back(TaskPrefix(contest, task) + "no contestant has a source " +
                                task.program + ".* or a program " + task.program);
    }
  }
}

bool CheckTestSets(const Contest& contest, const fs::path& test_checker, ProcessHost& host,
                   CheckReport& report) {
  for (const TaskSpec& task : contest.tasks) {
    if (task.name != "KELPA" && task.name != "RUX") continue;
    // Its findings go to a file of its own outside the results, which stay untouched until the
    // checks are passed.
    std::string log = (fs::temp_directory_path() / "contest_runner-checks-XXXXXX").string();
    // mkstemp writes the name it chose over the X's in the string itself, so from here on log is
    // the path of the real file.
    const int handle = ::mkstemp(log.data());
    if (handle < 0) {
      report.warnings.push_back(TaskPrefix(contest, task) +
                                "no file for test_checker's findings can be made: the test set "
                                "is not checked");
      continue;
    }
    ::close(handle);
    // Relative to the contest's folder: the checker cuts names as the graders do.
    const fs::path folder = contest.file.parent_path();
    // For a task KELPA with two tests in the folder "tests" beside the contest file, the words
    // are: test_checker, KELPA, tests, 2. The relative folder holds only because the step runs in
    // the contest's folder.
    const StepCommand step{{test_checker.string(), task.name,
                            task.tests.lexically_relative(folder).string(),
                            std::to_string(task.count)},
                           folder,
                           log,
                           {}};
    StepEnd end;
    const Waited waited = RunToItsEnd(host, step, end);
    // The log is read before it is removed, and removed before the return on a stop, so that a
    // stopped check leaves no file behind.
    const std::vector<std::string> errors = ErrorLines(log);
    fs::remove(log);
    if (waited == Waited::kStopped) return false;
    // The order of the cases matters: a checker that did not start has no exit status to tell, and
    // one that failed without an error line did not get as far as a verdict.
    if (!end.started) {
      report.mistakes.push_back(TaskPrefix(contest, task) +
                                "test_checker could not be started: " + end.failure);
    } else if (!end.Succeeded() && errors.empty()) {
      report.mistakes.push_back(TaskPrefix(contest, task) +
                                "test_checker could not check the test set: exit status " +
                                std::to_string(end.exit_status) + ", signal " +
                                std::to_string(end.signal));
    } else if (!end.Succeeded()) {
      report.mistakes.push_back(
          TaskPrefix(contest, task) + "test_checker finds " +
          cli::Counted(static_cast<std::int64_t>(errors.size()), "error") +
          " in the test set (--no-check-tests skips this check):");
      // The lines follow their heading as entries of their own: three errors add four entries to
      // the mistakes.
      for (const std::string& line : errors) report.mistakes.push_back("  " + line);
    }
  }
  return true;
}

}  // namespace contest
