#include "contest/contest_run.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "cli/counted.h"
#include "contest/compile_phase.h"
#include "contest/contest_checks.h"
#include "contest/installed_folders.h"
#include "contest/job_plan.h"
#include "contest/job_pool.h"
#include "contest/pair_plan.h"
#include "contest/pair_result.h"
#include "contest/progress.h"
#include "contest/results_lock.h"
#include "contest/shared_runs.h"
#include "contest/tool_lookup.h"
#include "process/process.h"
#include "process/this_process.h"
#include "published/pair_page.h"
#include "published/standings.h"
#include "published/standings_writer.h"
#include "published/tests_csv.h"
#include "run_record/run_record.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxReasonLength = 200;

// Why a pair that was running when the run was stopped has no result.
constexpr const char* kStoppedWhileRunning = "the run was stopped while the pair ran";

// The tasks whose answers test_checker can explain.
bool Explainable(const TaskSpec& task) { return task.name == "KELPA" || task.name == "RUX"; }

PlanTools FindTools(const Contest& contest) {
  const fs::path folder = contest.file.parent_path();
  PlanTools tools;
  const auto find = [&](const std::string& name) {
    std::optional<fs::path> path = FindTool(name, folder);
    if (!path) {
      throw ContestError(
          contest.file.string() + ": no program " + name + " beside contest_runner or in PATH",
          exit_status::kUnavailable);
    }
    return *path;
  };
  tools.runner = find("timing_runner");
  for (const TaskSpec& task : contest.tasks) tools.graders.push_back(find(task.grader));
  tools.explainer = FindTool("test_checker", folder);
  return tools;
}

// The tools when all of them are there: without them no fingerprint can be taken.
std::optional<PlanTools> TryFindTools(const Contest& contest) {
  try {
    return FindTools(contest);
  } catch (const ContestError&) {
    return std::nullopt;
  }
}

// Whether the result is one for the pair as it is now. A pair without a program is made from
// its runs' side alone, as the choice of what to run again takes it.
bool MadeFromNow(const Contest& contest, const PlanTools& tools, FileDigests& digests,
                 const Pair& pair, const PairResult& result) {
  PairPlan plan;
  plan.pair = &pair;
  const HandedIn found =
      FindHandedIn(contest, pair.contestant, contest.tasks[static_cast<std::size_t>(pair.task)]);
  plan.program = found.program;
  plan.language = found.language;
  TakeFingerprints(contest, tools, digests, plan);
  return result.run_from == plan.run_from &&
         (!result.Graded() || result.grade_from == plan.grade_from);
}

// A line as a reason shows it: no control bytes, no trailing blanks, not too long.
std::string Shown(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return line.substr(0, kMaxReasonLength);
}

// The first line of what a step said on standard error: its reason ("route_grader: cannot open
// the jury's answer ..."); else the last line of its standard output, where a fatal stop puts
// "Runtime error 002 at 5A1C:0031.".
std::string StepReason(const StepCommand& step) {
  std::ifstream error(step.error, std::ios::binary);
  for (std::string line; std::getline(error, line);) {
    if (!Shown(line).empty()) return Shown(line);
  }
  std::ifstream output(step.output, std::ios::binary);
  std::string last;
  for (std::string line; std::getline(output, line);) {
    if (!Shown(line).empty()) last = Shown(line);
  }
  return last;
}

// A step that a request to stop ended (Ctrl-C, a termination request, a hang-up): the pair was
// stopped, not failed.
bool StoppedOnRequest(const StepEnd& end) {
  return end.started && process::IsStopSignal(end.signal);
}

std::string StepFailure(const StepCommand& step, const StepEnd& end) {
  const std::string name = fs::path(step.argv[0]).filename().string();
  if (!end.started) return name + " could not be started: " + end.failure;
  if (StoppedOnRequest(end)) return name + " was stopped by signal " + std::to_string(end.signal);
  if (end.signal != 0) return name + " was killed by signal " + std::to_string(end.signal);
  std::string reason = name + " stopped with exit status " + std::to_string(end.exit_status);
  const std::string said = StepReason(step);
  return said.empty() ? reason : reason + ": " + said;
}

struct Job {
  const PairPlan* plan = nullptr;
  std::vector<StepCommand> steps;
  std::string failure;                // found before any step ran
  PairKind kind = PairKind::kGraded;  // what the pair comes to when no step runs
  // The steps that grade the pair (the runner and the grader, or the grader alone for a
  // regrade); a step after them only explains, and its failure costs nothing.
  std::size_t grading_steps = 0;
  bool running = false;
};

// The runner's command line: a compiled source is copied into the box (--program) and named by
// the language's run command; a program ready to run is named by its path.
std::vector<std::string> RunnerCommand(const fs::path& runner, const TaskSpec& task,
                                       const Pair& pair, const HandedIn& found,
                                       const CompiledSource* compiled) {
  std::vector<std::string> argv = {runner.string(), "--memory=" + std::to_string(task.memory_mib),
                                   "--processes=" + std::to_string(task.processes)};
  if (compiled != nullptr) argv.push_back("--program=" + compiled->program.string());
  argv.insert(argv.end(), {task.name, pair.tests_from_folder, std::to_string(task.count),
                           std::to_string(task.limit)});
  if (compiled == nullptr) {
    argv.push_back(found.program.program->string());
  } else {
    argv.insert(argv.end(), found.language->run.begin(), found.language->run.end());
  }
  return argv;
}

class ContestRun {
 public:
  ContestRun(const Contest& contest, const PlanTools& tools, ProcessHost& host, Progress& progress,
             published::StandingsWriter& standings, const std::vector<Pair>& pairs,
             const CompilePhase& compiles)
      : contest_(contest),
        tools_(tools),
        host_(host),
        progress_(progress),
        standings_(standings),
        pairs_(pairs),
        compiles_(compiles) {}

  PoolEnd Run(const std::vector<const PairPlan*>& plans, int slots) {
    for (const PairPlan* plan : plans) {
      jobs_.push_back(Job{plan, {}, "", PairKind::kGraded, 0, false});
    }
    PoolCallbacks callbacks;
    callbacks.steps = [this](std::size_t job, int) { return Prepare(jobs_[job]); };
    callbacks.finished = [this](std::size_t job, const std::vector<StepEnd>& ends) {
      return Finished(jobs_[job], ends);
    };
    callbacks.goes_on = [this](std::size_t job, std::size_t next) {
      return GoesOn(jobs_[job], next);
    };
    // A pair's tests are shared out among slots that no waiting pair takes.
    callbacks.shared_tests = [this](std::size_t job) { return SharedTests(jobs_[job]); };
    callbacks.range_step = [this](std::size_t job, int first, int last) {
      return RangeCommand(jobs_[job].steps[0], first, last, TaskOf(jobs_[job]).count);
    };
    callbacks.tests_done = [](std::size_t, const RangeRun& range) { return TestsDone(range); };
    callbacks.ranges_ended = [this](std::size_t job, const std::vector<RangeRun>& ranges) {
      return JoinRangeLogs(ranges, jobs_[job].steps[0]);
    };
    callbacks.tick = [this] {
      FailWhatCouldNotBeKept(renames_.TakeFailures());
      const auto now = host_.Now();
      // Counting the running pairs' tests looks at every test's record: only for a line drawn.
      if (progress_.RedrawDue(now)) ShowRunning();
      standings_.WriteIfDue();
      progress_.Tick(now);
    };
    progress_.Tick(host_.Now());
    const PoolEnd end = RunJobs(host_, jobs_.size(), PoolOptions{.slots = slots}, callbacks);
    if (end == PoolEnd::kStopped) StopWhatRan();
    // Every result is on the disk under its name before the run tells how it went.
    FailWhatCouldNotBeKept(renames_.Finish());
    return end;
  }

  const std::vector<std::string>& failures() const { return failures_; }
  const std::vector<std::string>& stopped() const { return stopped_; }

 private:
  const TaskSpec& TaskOf(const Job& job) const {
    return contest_.tasks[static_cast<std::size_t>(job.plan->pair->task)];
  }

  // The pair's place among every pair of the contest.
  std::size_t IndexOf(const Job& job) const {
    return static_cast<std::size_t>(job.plan->pair - pairs_.data());
  }

  // The running pairs and their tests done so far: a test is done once its stopwatch record is
  // there.
  void ShowRunning() {
    std::vector<std::string> names;
    int tests = 0;
    for (const Job& job : jobs_) {
      if (!job.running) continue;
      const TaskSpec& task = TaskOf(job);
      int done = 0;
      std::error_code error;
      for (int test = 1; test <= task.count; ++test) {
        const std::string record = test_files::TestFileName("", task.name, test, ".STP");
        done += fs::exists(job.plan->pair->folder / record, error) ? 1 : 0;
      }
      tests += done;
      names.push_back(job.plan->pair->contestant + " " + task.name + " " + std::to_string(done) +
                      "/" + std::to_string(task.count));
    }
    progress_.Running(std::move(names), tests);
  }

  StepCommand GraderStep(const Job& job) const {
    const Pair& pair = *job.plan->pair;
    const TaskSpec& task = TaskOf(job);
    return {{tools_.graders[static_cast<std::size_t>(pair.task)].string(), pair.tests_from_folder,
             std::to_string(task.count), std::to_string(task.limit)},
            pair.folder,
            pair.folder / "grader.log",
            pair.folder / "grader.err"};
  }

  // Why answers lost points, for the tasks that test_checker can explain.
  void AddExplainer(Job& job) const {
    const TaskSpec& task = TaskOf(job);
    const Pair& pair = *job.plan->pair;
    if (!tools_.explainer || !Explainable(task)) return;
    job.steps.push_back({{tools_.explainer->string(), "--explain", task.name,
                          pair.tests_from_folder, std::to_string(task.count)},
                         pair.folder,
                         pair.folder / kReasonsFileName,
                         {}});
  }

  // The tests of a pair that runs may be shared out: its first step is the runner.
  int SharedTests(const Job& job) const {
    const bool runs = job.plan->action != PairAction::kRegrade && job.grading_steps >= 2;
    return runs ? TaskOf(job).count : 0;
  }

  // Only answers that lost points have anything to explain: a pair with full marks is spared the
  // explaining check, a process of its own. Without a readable score table the pair fails anyway.
  bool GoesOn(const Job& job, std::size_t next) const {
    if (next < job.grading_steps) return true;
    std::string failure;
    const std::optional<ScoreTable> table =
        ReadScoreTable(job.plan->pair->folder, TaskOf(job), failure);
    return table && LostPoints(*table, standings_.MostPointsOf(job.plan->pair->task));
  }

  // A pair that runs starts afresh: nothing of an earlier run may count. A regrade keeps the
  // runs and takes away only the score table, so that no earlier one passes as the new one.
  // The runner is given no box number: it claims the lowest one that no runner on the machine
  // holds as it starts, so that the pairs of two contests on one machine never meet. A number
  // chosen here and handed over would leave a moment in which another run's runner could claim
  // it.
  std::vector<StepCommand> Prepare(Job& job) {
    const PairPlan& plan = *job.plan;
    const Pair& pair = *plan.pair;
    const TaskSpec& task = TaskOf(job);
    job.running = true;
    std::error_code error;
    if (plan.action == PairAction::kRegrade) {
      fs::remove(pair.folder / (task.name + ".ERT"), error);
      // The explaining check may not run for the new grading: no reason of the old may stay.
      fs::remove(pair.folder / kReasonsFileName, error);
      job.steps = {GraderStep(job)};
      job.grading_steps = job.steps.size();
      AddExplainer(job);
      return job.steps;
    }
    fs::remove_all(pair.folder, error);
    if (error) {
      job.failure = "cannot empty the folder " + pair.folder.string() + ": " + error.message();
      return {};
    }
    if (const std::string why = MakeFolder(pair.folder); !why.empty()) {
      job.failure = "cannot make the folder " + pair.folder.string() + ": " + why;
      return {};
    }
    const HandedIn& found = compiles_.HandedInOf(pair);
    const CompiledSource* compiled =
        found.kind == HandedIn::Kind::kSource ? &compiles_.CompiledOf(pair) : nullptr;
    if (!StartsToRun(job, found, compiled)) return {};
    job.steps = {{RunnerCommand(tools_.runner, task, pair, found, compiled), pair.folder,
                  pair.folder / "runner.log", pair.folder / "runner.err"},
                 GraderStep(job)};
    job.grading_steps = job.steps.size();
    AddExplainer(job);
    return job.steps;
  }

  // Whether the pair's program runs; when it does not, the job says why. A compile's messages go
  // into the pair's folder, whether the source compiled (its warnings) or not.
  static bool StartsToRun(Job& job, const HandedIn& found, const CompiledSource* compiled) {
    switch (found.kind) {
      case HandedIn::Kind::kNothing:
        job.kind = PairKind::kNoProgram;
        return false;
      case HandedIn::Kind::kTwoCandidates:
        job.kind = PairKind::kTwoCandidates;
        return false;
      case HandedIn::Kind::kProgram:
        return true;
      case HandedIn::Kind::kSource:
        break;
    }
    if (compiled->state == CompiledSource::State::kFailed ||
        compiled->state == CompiledSource::State::kToCompile) {
      job.failure = compiled->failure.empty() ? "the source was not compiled" : compiled->failure;
      return false;
    }
    std::error_code error;
    fs::copy_file(compiled->messages, job.plan->pair->folder / kCompileMessagesFile, error);
    if (error) {
      job.failure = "cannot copy " + compiled->messages.string() + ": " + error.message();
      return false;
    }
    if (compiled->state == CompiledSource::State::kNotCompiled) {
      job.kind = PairKind::kCompileError;
      return false;
    }
    return true;
  }

  PairResult Made(const PairPlan& plan) const {
    PairResult result;
    result.run_from = plan.run_from;
    result.grade_from = plan.grade_from;
    return result;
  }

  bool Finished(Job& job, const std::vector<StepEnd>& ends) {
    const PairPlan& plan = *job.plan;
    const Pair& pair = *plan.pair;
    const std::string name = pair.contestant + " " + TaskOf(job).name;
    job.running = false;
    if (!job.failure.empty()) return Fail(job, name, job.failure);
    PairResult result = Made(plan);
    const HandedIn& found = compiles_.HandedInOf(pair);
    if (job.steps.empty()) {
      result.kind = job.kind;
      if (job.kind == PairKind::kNoProgram) result.why_no_program = found.program.why_none;
      if (job.kind == PairKind::kTwoCandidates) result.candidates = found.candidates;
    } else if (ends.size() < job.grading_steps || !ends[job.grading_steps - 1].Succeeded()) {
      const StepEnd& end = ends.back();
      if (StoppedOnRequest(end)) {
        return Stop(job, name, StepFailure(job.steps[ends.size() - 1], end));
      }
      Fail(job, name, StepFailure(job.steps[ends.size() - 1], end));
      // The machine cannot confine any program: no further pair would run either.
      return !(plan.action == PairAction::kRun && ends.size() == 1 && end.started &&
               end.exit_status == run_record::kRunnerNoBox);
    } else {
      std::string failure;
      std::optional<PairResult> collected = CollectPairFiles(pair.folder, TaskOf(job), failure);
      if (!collected) return Fail(job, name, failure);
      result.tests = collected->tests;
      // How the runs were counted, which the standings mark.
      result.accounting = collected->accounting;
      result.memory_accounting = collected->memory_accounting;
    }
    // The result comes last: a pair with one is whole. The page links to tests.csv, so that
    // comes first.
    if (!WriteWhole(pair.folder / published::kTestsCsvName,
                    published::TestsCsv(result, TaskOf(job).count))) {
      return Fail(job, name, "cannot write " + (pair.folder / published::kTestsCsvName).string());
    }
    const std::vector<int>& most = standings_.MostPointsOf(pair.task);
    if (!WriteWhole(pair.folder / published::kPairPageName,
                    published::PairPageHtml(contest_, pair, result, most))) {
      return Fail(job, name, "cannot write " + (pair.folder / published::kPairPageName).string());
    }
    // Made durable by a thread of its own: the disk's wait would hold back the next pairs.
    if (!WriteResultFileLater(pair.folder, result, renames_,
                              static_cast<std::size_t>(&job - jobs_.data()))) {
      return Fail(job, name, "cannot write " + (pair.folder / kResultFileName).string());
    }
    standings_.PairEnded(IndexOf(job), result);
    standings_.WriteLive();
    std::string text = name + ": ";
    if (!plan.why.empty()) {
      text += plan.why + (plan.action == PairAction::kRegrade ? ", graded again: " : ", run: ");
    }
    if (result.Graded()) text += cli::Counted(result.Total(), "point") + ", ";
    const std::string note = found.program_left_over && plan.action == PairAction::kRun
                                 ? " (" + found.program.program->filename().string() +
                                       " compiled; the program " + TaskOf(job).program +
                                       " beside it ignored)"
                                 : "";
    progress_.PairFinished(text + RunSummary(result) + note, static_cast<int>(result.tests.size()),
                           !job.steps.empty() && plan.action == PairAction::kRun);
    return true;
  }

  // A result that could not reach the disk under its name: the pair failed after all.
  void FailWhatCouldNotBeKept(const std::vector<textio::DurableRenames::Failure>& failures) {
    for (const textio::DurableRenames::Failure& failure : failures) {
      const Job& job = jobs_.at(failure.tag);
      const std::string name = job.plan->pair->contestant + " " + TaskOf(job).name;
      Fail(job, name,
           "cannot write " + (job.plan->pair->folder / kResultFileName).string() + " (" +
               failure.reason + ")");
    }
  }

  // The pairs that were running when the run was stopped: each says so in the standings, its
  // result made durable with the others' at the run's end rather than one after another.
  void StopWhatRan() {
    for (Job& job : jobs_) {
      if (!job.running) continue;
      job.running = false;
      const std::string name = job.plan->pair->contestant + " " + TaskOf(job).name;
      EndUnfinished(job, name, kStoppedWhileRunning, Ending::kStopped, Durable::kLater);
    }
  }

  // A request to stop ended one of the pair's steps.
  bool Stop(const Job& job, const std::string& name, const std::string& reason) {
    return EndUnfinished(job, name, reason, Ending::kStopped, Durable::kNow);
  }

  bool Fail(const Job& job, const std::string& name, const std::string& reason) {
    return EndUnfinished(job, name, reason, Ending::kFailed, Durable::kNow);
  }

  enum class Ending { kFailed, kStopped };
  enum class Durable { kNow, kLater };

  // The pair earns nothing and says why in the progress, the summary and the standings; the next
  // run runs it again. A failure is the jury's to mend; a stop on request is no fault of theirs,
  // and is told apart.
  bool EndUnfinished(const Job& job, const std::string& name, const std::string& reason,
                     Ending ending, Durable durable) {
    const Pair& pair = *job.plan->pair;
    const std::string line = name + ": " + reason;
    PairResult result = Made(*job.plan);
    if (ending == Ending::kFailed) {
      failures_.push_back(line);
      progress_.PairFailed(line);
      result.failure = reason;
    } else {
      stopped_.push_back(line);
      progress_.PairStopped(line);
      result.stopped = reason;
    }
    if (durable == Durable::kNow) {
      WriteResultFile(pair.folder, result);
    } else if (!WriteResultFileLater(pair.folder, result, renames_,
                                     static_cast<std::size_t>(&job - jobs_.data()))) {
      return Fail(job, name, "cannot write " + (pair.folder / kResultFileName).string());
    }
    standings_.PairEnded(IndexOf(job), result);
    standings_.WriteLive();
    return true;
  }

  const Contest& contest_;
  const PlanTools& tools_;
  ProcessHost& host_;
  Progress& progress_;
  published::StandingsWriter& standings_;
  const std::vector<Pair>& pairs_;
  const CompilePhase& compiles_;
  std::vector<Job> jobs_;
  std::vector<std::string> failures_;
  std::vector<std::string> stopped_;
  textio::DurableRenames renames_;
};

int CommandLineError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "contest_runner: %s\n", message.c_str());
  return kUsageStatus;
}

using PairSet = std::set<std::pair<std::string, int>>;

// The pairs that --rerun or --regrade names; a name that is no contestant or task is a mistake.
std::optional<std::string> NamedPairs(const char* option, const std::vector<std::string>& names,
                                      const Contest& contest,
                                      const std::vector<std::string>& contestants, PairSet& pairs) {
  for (const std::string& entry : names) {
    const std::size_t slash = entry.find('/');
    const std::string name = entry.substr(0, slash);
    if (!std::binary_search(contestants.begin(), contestants.end(), name)) {
      return std::string(option) + ": no contestant " + name;
    }
    bool found = false;
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      if (slash == std::string::npos || contest.tasks[t].name == entry.substr(slash + 1)) {
        pairs.emplace(name, static_cast<int>(t));
        found = true;
      }
    }
    if (!found) return std::string(option) + ": no task " + entry.substr(slash + 1);
  }
  return std::nullopt;
}

// Every check before the first box. The mistakes are told, each on its line, and stop the
// contest; the warnings are told and it goes on.
enum class Checked { kPassed, kMistaken, kStopped };

Checked CheckBeforeRunning(const Options& options, const Contest& contest,
                           const std::vector<std::string>& contestants, ProcessHost& host,
                           std::FILE* err) {
  CheckReport report;
  CheckGraders(contest, report);
  CheckTestFiles(contest, report);
  CheckPrograms(contest, contestants, report);
  bool stopped = false;
  if (options.check_tests && report.mistakes.empty()) {
    const std::optional<fs::path> checker = FindTool("test_checker", contest.file.parent_path());
    if (!checker) {
      report.warnings.push_back(
          "no test_checker beside contest_runner or in PATH: the test sets "
          "are not checked");
    } else {
      stopped = !CheckTestSets(contest, *checker, host, report);
    }
  }
  for (const std::string& line : report.warnings) {
    std::fprintf(err, "contest_runner: warning: %s\n", line.c_str());
  }
  if (stopped) return Checked::kStopped;
  for (const std::string& line : report.mistakes) {
    std::fprintf(err, "contest_runner: %s\n", line.c_str());
  }
  return report.mistakes.empty() ? Checked::kPassed : Checked::kMistaken;
}

int MistakesFound(std::FILE* err) {
  std::fprintf(err, "contest_runner: the contest was checked before the first run; nothing ran\n");
  return exit_status::kDataError;
}

// What the pairs of a run are, for a person who meets its claim: "shard 1/2, --only anna".
std::string WhatARunCovers(const Options& options) {
  std::string text = options.shard.count == 1 ? "the whole contest"
                                              : "shard " + std::to_string(options.shard.index) +
                                                    "/" + std::to_string(options.shard.count);
  if (!options.only.empty()) {
    text += ", --only";
    for (const std::string& name : options.only) text += " " + name;
  }
  return text;
}

struct RunEnd {
  int status = exit_status::kDone;
  bool finished = true;  // false: stopped, with no standings to write
};

// What to do with each chosen pair: its program, its fingerprints, and whether to keep its
// result, run it or grade it again.
std::vector<PairPlan> PlanEveryPair(const Options& options, const Contest& contest,
                                    const std::vector<const Pair*>& chosen, const PlanTools& tools,
                                    FileDigests& digests, const PairSet& rerun,
                                    const PairSet& regrade, const CompilePhase& compiles) {
  std::vector<std::filesystem::path> programs;
  for (const Pair* pair : chosen) {
    const std::optional<std::filesystem::path>& program =
        compiles.HandedInOf(*pair).program.program;
    if (program) programs.push_back(*program);
  }
  digests.Take(programs, process::UsableCores());
  std::vector<PairPlan> plans;
  for (const Pair* pair : chosen) {
    PairPlan plan;
    plan.pair = pair;
    plan.program = compiles.HandedInOf(*pair).program;
    plan.language = compiles.HandedInOf(*pair).language;
    TakeFingerprints(contest, tools, digests, plan);
    const std::pair<std::string, int> named{pair->contestant, pair->task};
    const bool regrade_asked =
        options.regrade && (options.regrade_pairs.empty() || regrade.contains(named));
    ChooseAction(ReadResultFile(pair->folder), rerun.contains(named), regrade_asked, plan);
    plans.push_back(std::move(plan));
  }
  return plans;
}

RunEnd RunPairs(const Options& options, const Contest& contest,
                const std::vector<std::string>& contestants, const std::vector<Pair>& pairs,
                const std::vector<const Pair*>& chosen, FileDigests& digests,
                published::StandingsWriter& standings, ProcessHost& host, std::FILE* err,
                bool live) {
  PairSet rerun;
  PairSet regrade;
  if (auto mistake = NamedPairs("--rerun", options.rerun, contest, contestants, rerun)) {
    return {CommandLineError(err, *mistake), false};
  }
  if (auto mistake =
          NamedPairs("--regrade", options.regrade_pairs, contest, contestants, regrade)) {
    return {CommandLineError(err, *mistake), false};
  }
  CheckReport folders;
  CheckFolders(contest, folders);
  for (const std::string& line : folders.mistakes) {
    std::fprintf(err, "contest_runner: %s\n", line.c_str());
  }
  if (!folders.mistakes.empty()) return {MistakesFound(err), false};
  // Held to the end of the run: the claim is the only thing written before the checks.
  const ResultsLock lock(contest, chosen, WhatARunCovers(options));
  const PlanTools tools = FindTools(contest);
  switch (CheckBeforeRunning(options, contest, contestants, host, err)) {
    case Checked::kMistaken:
      return {MistakesFound(err), false};
    case Checked::kStopped:
      std::fprintf(err,
                   "contest_runner: stopped while checking the contest; nothing ran. The same "
                   "command goes on from there.\n");
      return {kStoppedStatus, false};
    case Checked::kPassed:
      break;
  }

  // What each pair handed in, and for a source what its compile is made from: a missing compiler
  // stops the contest here.
  CompilePhase compiles(contest, tools.runner, host);
  compiles.Plan(chosen);
  const std::vector<PairPlan> plans =
      PlanEveryPair(options, contest, chosen, tools, digests, rerun, regrade, compiles);
  std::vector<const PairPlan*> todo;
  for (const PairPlan& plan : plans) {
    if (plan.action != PairAction::kKeep) todo.push_back(&plan);
  }
  const int slots = options.jobs.value_or(contest.jobs.value_or(process::UsableCores()));
  std::vector<const Pair*> to_run;
  for (const PairPlan* plan : todo) {
    if (plan->action == PairAction::kRun) to_run.push_back(plan->pair);
  }
  compiles.Queue(to_run);
  if (compiles.ToCompile() > 0) {
    std::fprintf(err, "contest_runner: compiling %s\n",
                 cli::Counted(static_cast<std::int64_t>(compiles.ToCompile()), "source").c_str());
  }
  PoolEnd end = compiles.Run(slots, err, live);
  if (end == PoolEnd::kStopped) {
    std::fprintf(err,
                 "contest_runner: stopped while compiling; no pair ran. The same command "
                 "goes on from there.\n");
    return {kStoppedStatus, false};
  }
  Progress progress(err, live, chosen.size(), chosen.size() - todo.size(), host.Now());
  ContestRun run(contest, tools, host, progress, standings, pairs, compiles);
  static_cast<void>(standings.ReadResults([&](const Pair& pair, const PairResult& result) {
    return MadeFromNow(contest, tools, digests, pair, result);
  }));
  standings.WriteLive();
  if (end != PoolEnd::kRefused) end = run.Run(todo, slots);
  progress.Close();
  if (end == PoolEnd::kStopped) {
    std::fprintf(err,
                 "contest_runner: stopped; %zu of %zu pairs finished. The same command goes on "
                 "from there.\n",
                 progress.done(), chosen.size());
    // The last page of a stopped run says so, and no longer reloads.
    static_cast<void>(standings.Write(false, {"stopped: " + std::to_string(progress.done()) +
                                              " of " + std::to_string(chosen.size()) + " pairs"}));
    return {kStoppedStatus, false};
  }
  if (!run.failures().empty()) {
    std::fprintf(err, "contest_runner: %s failed and earn nothing:\n",
                 cli::Counted(static_cast<std::int64_t>(run.failures().size()), "pair").c_str());
    for (const std::string& failure : run.failures()) std::fprintf(err, "  %s\n", failure.c_str());
  }
  if (!run.stopped().empty()) {
    std::fprintf(err,
                 "contest_runner: %s stopped on request while they ran and earn nothing until "
                 "they run again:\n",
                 cli::Counted(static_cast<std::int64_t>(run.stopped().size()), "pair").c_str());
    for (const std::string& stopped : run.stopped()) std::fprintf(err, "  %s\n", stopped.c_str());
  }
  if (end == PoolEnd::kRefused) {
    std::fprintf(err,
                 "contest_runner: timing_runner cannot make a box on this machine; "
                 "the pairs after it were not started\n");
    return {kNoBoxStatus, true};
  }
  if (!run.failures().empty()) return {kPairsFailedStatus, true};
  return {run.stopped().empty() ? exit_status::kDone : kStoppedStatus, true};
}

// Results belong to the jury, not to the package: written into the kit's installed documents
// (the example contest run where it is installed), they would stay behind when the package goes.
void RefuseResultsInTheInstallation(const Contest& contest) {
  const std::optional<fs::path> documents = InstalledDocuments(process::OwnExecutable());
  if (!documents || !LiesWithin(contest.results, *documents)) return;
  throw ContestError(contest.results.string() +
                         ": the results folder lies in the kit's installed documents " +
                         documents->string() +
                         ", which belong to its package: copy the contest into a folder of "
                         "your own and run it there",
                     exit_status::kCannotWrite);
}

// The pairs of the contestants that --only names (all without it) in this run's shard.
std::vector<const Pair*> ChosenPairs(const Options& options, const std::vector<Pair>& pairs) {
  std::vector<const Pair*> chosen;
  for (const Pair& pair : pairs) {
    const bool named = options.only.empty() || std::find(options.only.begin(), options.only.end(),
                                                         pair.contestant) != options.only.end();
    if (named && ShardOf(pair.contestant, options.shard.count) == options.shard.index) {
      chosen.push_back(&pair);
    }
  }
  return chosen;
}

// --standings-only names every pair that keeps the standings from being complete, one a line:
// exit status 0 when there is none, kPairsFailedStatus otherwise.
int TellWhatIsMissing(const Contest& contest, const std::vector<published::StandingsRow>& rows,
                      std::FILE* err) {
  std::vector<std::string> missing;
  for (const published::StandingsRow& row : rows) {
    for (std::size_t t = 0; t < row.tasks.size(); ++t) {
      if (!row.tasks[t]) missing.push_back(row.contestant + " " + contest.tasks[t].name);
    }
  }
  const std::vector<std::string> failed = published::FailedPairs(contest, rows);
  for (const std::string& pair : missing) {
    std::fprintf(err, "contest_runner: not graded: %s\n", pair.c_str());
  }
  for (const std::string& pair : failed) {
    std::fprintf(err, "contest_runner: failed: %s\n", pair.c_str());
  }
  const std::vector<std::string> stopped = published::StoppedPairs(contest, rows);
  for (const std::string& pair : stopped) {
    std::fprintf(err, "contest_runner: stopped: %s\n", pair.c_str());
  }
  return missing.empty() && failed.empty() && stopped.empty() ? exit_status::kDone
                                                              : kPairsFailedStatus;
}

// The folder as a person finds it from here: relative to the working directory when it lies
// below it, else whole.
std::string FromHere(const fs::path& folder) {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  if (error) return folder.string();
  const fs::path relative = folder.lexically_relative(here);
  if (relative.empty() || *relative.begin() == "..") return folder.string();
  return relative.string();
}

void TellWhereTheResultsAre(const Contest& contest, std::FILE* err) {
  const std::string results = FromHere(contest.results);
  std::fprintf(err,
               "contest_runner: the standings are in %s/standings.csv, standings.json and "
               "standings.html; each pair's files in %s/<contestant>/<task>/\n",
               results.c_str(), results.c_str());
}

int RunContestOrThrow(const Options& options, ProcessHost& host, std::FILE* out, std::FILE* err,
                      bool live) {
  const Contest contest = ReadContestFile(options.contest_file);
  RefuseResultsInTheInstallation(contest);
  const std::vector<std::string> contestants = ListContestants(contest);
  for (const std::string& name : options.only) {
    if (!std::binary_search(contestants.begin(), contestants.end(), name)) {
      return CommandLineError(
          err, "--only: no contestant " + name + " in " + contest.contestants.string());
    }
  }
  const std::vector<Pair> pairs = PlanPairs(contest, contestants);
  const std::vector<const Pair*> chosen = ChosenPairs(options, pairs);

  FileDigests digests;  // each file is hashed once in the whole run
  RunEnd ran;
  published::StandingsWriter standings(contest, contestants, pairs, options.shard.count == 1);
  if (!options.standings_only) {
    ran =
        RunPairs(options, contest, contestants, pairs, chosen, digests, standings, host, err, live);
    if (!ran.finished) return ran.status;
  }

  // Results of pairs that this run did not run (another shard's, those left out by --only) are
  // counted only when they were made from what there is now.
  const std::optional<PlanTools> tools = TryFindTools(contest);
  if (!tools) {
    std::fprintf(err,
                 "contest_runner: warning: timing_runner or a grader is not to be found: the "
                 "results are shown without a look at what they were made from\n");
  }
  const std::size_t stale = standings.ReadResults([&](const Pair& pair, const PairResult& result) {
    return !tools || MadeFromNow(contest, *tools, digests, pair, result);
  });
  const std::size_t missing = standings.Missing();
  const std::size_t unfinished = standings.Failed() + standings.Stopped();
  const std::vector<published::StandingsRow> rows = standings.Rows();
  std::fputs(published::StandingsTable(contest, rows).c_str(), out);
  std::fflush(out);
  MakeResultsFolder(contest);
  std::vector<std::string> notes;
  if (ran.status == kNoBoxStatus) {
    notes.push_back("timing_runner cannot make a box on this machine");
  }
  if (!standings.Write(false, notes)) {
    throw ContestError(contest.results.string() + ": cannot write the standings",
                       exit_status::kCannotWrite);
  }
  TellWhereTheResultsAre(contest, err);
  if (stale > 0) {
    std::fprintf(err,
                 "contest_runner: %s made from what has changed since: not counted until run "
                 "again\n",
                 cli::Counted(static_cast<std::int64_t>(stale), "result").c_str());
  }
  if (missing > 0) {
    std::fprintf(err, "contest_runner: %zu of %zu pairs have no result yet\n", missing,
                 pairs.size());
  }
  if (options.standings_only) return TellWhatIsMissing(contest, rows, err);
  // A run's status is its own pairs': a scheduler that runs the shards reads it as the task's.
  if (ran.status == exit_status::kDone && (missing > 0 || unfinished > 0)) {
    std::fprintf(err,
                 "contest_runner: every pair of this run finished; the standings are incomplete "
                 "until the other pairs have their results (contest_runner --standings-only says "
                 "which)\n");
  }
  return ran.status;
}

}  // namespace

int RunContest(const Options& options, ProcessHost& host, std::FILE* out, std::FILE* err,
               bool live) {
  try {
    return RunContestOrThrow(options, host, out, err, live);
  } catch (const ContestError& error) {
    std::fprintf(err, "contest_runner: %s\n", error.what());
    return error.status();
  }
}

}  // namespace contest
