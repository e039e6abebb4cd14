#include "contest/contest_run.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

#include "cli/counted.h"
#include "contest/installed_folders.h"
#include "contest/job_plan.h"
#include "contest/job_pool.h"
#include "contest/pair_page.h"
#include "contest/pair_result.h"
#include "contest/progress.h"
#include "contest/standings.h"
#include "contest/standings_writer.h"
#include "contest/tests_csv.h"
#include "contest/tool_lookup.h"
#include "process/process.h"
#include "run_record/run_record.h"
#include "test_files/test_files.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxReasonLength = 200;

struct Tools {
  fs::path runner;
  std::vector<fs::path> graders;  // one per task
  // Says why answers lost points; without it the reasons come from the runs alone.
  std::optional<fs::path> explainer;
};

// The steps that grade a pair; a step after them only explains, and its failure costs nothing.
constexpr std::size_t kGradingSteps = 2;

// The tasks whose answers test_checker can explain.
bool Explainable(const TaskSpec& task) { return task.name == "KELPA" || task.name == "RUX"; }

Tools FindTools(const Contest& contest) {
  const fs::path folder = contest.file.parent_path();
  Tools tools;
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

// The last line a step wrote: a fatal stop's "Runtime error 002 at 5A1C:0031.".
std::string LastLine(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::string last;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) last = line;
  }
  for (char& c : last) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return last.substr(0, kMaxReasonLength);
}

std::string StepFailure(const StepCommand& step, const StepEnd& end) {
  const std::string name = fs::path(step.argv[0]).filename().string();
  if (!end.started) return name + " could not be started: " + end.failure;
  if (end.signal != 0) return name + " was killed by signal " + std::to_string(end.signal);
  std::string reason = name + " stopped with exit status " + std::to_string(end.exit_status);
  const std::string last = LastLine(step.output);
  return last.empty() ? reason : reason + ": " + last;
}

struct Job {
  const Pair* pair = nullptr;
  std::optional<fs::path> program;
  std::vector<StepCommand> steps;
  std::string failure;  // found before any step ran
  bool running = false;
};

class ContestRun {
 public:
  ContestRun(const Contest& contest, const Tools& tools, ProcessHost& host, Progress& progress,
             StandingsWriter& standings, const std::vector<Pair>& pairs)
      : contest_(contest),
        tools_(tools),
        host_(host),
        progress_(progress),
        standings_(standings),
        pairs_(pairs) {}

  PoolEnd Run(const std::vector<const Pair*>& pairs, int slots) {
    for (const Pair* pair : pairs) jobs_.push_back(Job{pair, std::nullopt, {}, "", false});
    PoolCallbacks callbacks;
    callbacks.steps = [this](std::size_t job, int) { return Prepare(jobs_[job]); };
    callbacks.finished = [this](std::size_t job, const std::vector<StepEnd>& ends) {
      return Finished(jobs_[job], ends);
    };
    callbacks.tick = [this] {
      ShowRunning();
      progress_.Tick(host_.Now());
    };
    progress_.Tick(host_.Now());
    return RunJobs(host_, jobs_.size(), PoolOptions{.slots = slots}, callbacks);
  }

  const std::vector<std::string>& failures() const { return failures_; }

 private:
  // The running pairs and their tests done so far: a test is done once its stopwatch record is
  // there.
  void ShowRunning() {
    std::vector<std::string> names;
    int tests = 0;
    for (const Job& job : jobs_) {
      if (!job.running) continue;
      const TaskSpec& task = contest_.tasks[static_cast<std::size_t>(job.pair->task)];
      int done = 0;
      std::error_code error;
      for (int test = 1; test <= task.count; ++test) {
        const std::string record = test_files::TestFileName("", task.name, test, ".STP");
        done += fs::exists(job.pair->folder / record, error) ? 1 : 0;
      }
      tests += done;
      names.push_back(job.pair->contestant + " " + task.name + " " + std::to_string(done) + "/" +
                      std::to_string(task.count));
    }
    progress_.Running(std::move(names), tests);
  }

  // A pair that was stopped halfway starts afresh: nothing of that run may count. The runner is
  // given no box number: it claims the lowest one that no runner on the machine holds as it
  // starts, so that the pairs of two contests on one machine never meet. A number chosen here
  // and handed over would leave a moment in which another run's runner could claim it.
  std::vector<StepCommand> Prepare(Job& job) {
    const Pair& pair = *job.pair;
    job.running = true;
    const TaskSpec& task = contest_.tasks[static_cast<std::size_t>(pair.task)];
    std::error_code error;
    fs::remove_all(pair.folder, error);
    if (!error) fs::create_directories(pair.folder, error);
    if (error) {
      job.failure = "cannot make the folder " + pair.folder.string() + ": " + error.message();
      return {};
    }
    job.program = ProgramOf(contest_, pair);
    if (!job.program) return {};
    const std::string count = std::to_string(task.count);
    const std::string limit = std::to_string(task.limit);
    job.steps = {{{tools_.runner.string(), "--memory=" + std::to_string(task.memory_mib),
                   "--processes=" + std::to_string(task.processes), task.name,
                   pair.tests_from_folder, count, limit, job.program->string()},
                  pair.folder,
                  pair.folder / "runner.log"},
                 {{tools_.graders[static_cast<std::size_t>(pair.task)].string(),
                   pair.tests_from_folder, count, limit},
                  pair.folder,
                  pair.folder / "grader.log"}};
    if (tools_.explainer && Explainable(task)) {
      job.steps.push_back(
          {{tools_.explainer->string(), "--explain", task.name, pair.tests_from_folder, count},
           pair.folder,
           pair.folder / kReasonsFileName});
    }
    return job.steps;
  }

  bool Finished(Job& job, const std::vector<StepEnd>& ends) {
    const Pair& pair = *job.pair;
    const TaskSpec& task = contest_.tasks[static_cast<std::size_t>(pair.task)];
    const std::string name = pair.contestant + " " + task.name;
    const auto index = static_cast<std::size_t>(&pair - pairs_.data());
    job.running = false;
    if (!job.failure.empty()) return Fail(index, name, job.failure);
    PairResult result;
    if (!job.program) {
      result.has_program = false;
    } else if (ends.size() < kGradingSteps || !ends[kGradingSteps - 1].Succeeded()) {
      const StepEnd& end = ends.back();
      Fail(index, name, StepFailure(job.steps[ends.size() - 1], end));
      // The machine cannot confine any program: no further pair would run either.
      return !(ends.size() == 1 && end.started && end.exit_status == run_record::kRunnerNoBox);
    } else {
      std::string failure;
      std::optional<PairResult> collected = CollectPairFiles(pair.folder, task, failure);
      if (!collected) return Fail(index, name, failure);
      result = *collected;
    }
    // The result comes last: a pair with one is whole.
    const std::vector<int>& most = standings_.MostPointsOf(pair.task);
    // The page links to tests.csv, so that comes first.
    if (!WriteWhole(pair.folder / kTestsCsvName, TestsCsv(result, task.count))) {
      return Fail(index, name, "cannot write " + (pair.folder / kTestsCsvName).string());
    }
    if (!WriteWhole(pair.folder / kPairPageName, PairPageHtml(contest_, pair, result, most))) {
      return Fail(index, name, "cannot write " + (pair.folder / kPairPageName).string());
    }
    if (!WriteResultFile(pair.folder, result)) {
      return Fail(index, name, "cannot write " + (pair.folder / kResultFileName).string());
    }
    standings_.PairEnded(index, result);
    // A page that cannot be written now is written again when the next pair ends.
    static_cast<void>(standings_.Write(true));
    const std::string points =
        result.has_program ? cli::Counted(result.Total(), "point") + ", " : "";
    progress_.PairFinished(name + ": " + points + RunSummary(result),
                           static_cast<int>(result.tests.size()), job.program.has_value());
    return true;
  }

  bool Fail(std::size_t index, const std::string& name, const std::string& reason) {
    failures_.push_back(name + ": " + reason);
    progress_.PairFailed(failures_.back());
    standings_.PairFailed(index, reason);
    static_cast<void>(standings_.Write(true));
    return true;
  }

  const Contest& contest_;
  const Tools& tools_;
  ProcessHost& host_;
  Progress& progress_;
  StandingsWriter& standings_;
  const std::vector<Pair>& pairs_;
  std::vector<Job> jobs_;
  std::vector<std::string> failures_;
};

// The cores this process may use: a cluster scheduler's allocation, not the whole machine's.
int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

int CommandLineError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "contest_runner: %s\n", message.c_str());
  return kUsageStatus;
}

// Which pairs --rerun names; a name that is no contestant or task is a mistake.
std::optional<std::string> RerunPairs(const Options& options, const Contest& contest,
                                      const std::vector<std::string>& contestants,
                                      std::set<std::pair<std::string, int>>& rerun) {
  for (const std::string& entry : options.rerun) {
    const std::size_t slash = entry.find('/');
    const std::string name = entry.substr(0, slash);
    if (!std::binary_search(contestants.begin(), contestants.end(), name)) {
      return "--rerun: no contestant " + name;
    }
    bool found = false;
    for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
      if (slash == std::string::npos || contest.tasks[t].name == entry.substr(slash + 1)) {
        rerun.emplace(name, static_cast<int>(t));
        found = true;
      }
    }
    if (!found) return "--rerun: no task " + entry.substr(slash + 1);
  }
  return std::nullopt;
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
  std::set<std::pair<std::string, int>> rerun;
  if (auto mistake = RerunPairs(options, contest, contestants, rerun)) {
    return CommandLineError(err, *mistake);
  }
  const std::vector<Pair> pairs = PlanPairs(contest, contestants);
  std::vector<const Pair*> chosen;
  for (const Pair& pair : pairs) {
    const bool named = options.only.empty() || std::find(options.only.begin(), options.only.end(),
                                                         pair.contestant) != options.only.end();
    if (named && ShardOf(pair.contestant, options.shard.count) == options.shard.index) {
      chosen.push_back(&pair);
    }
  }

  bool failed = false;
  bool refused = false;
  StandingsWriter standings(contest, contestants, pairs, options.shard.count == 1);
  std::vector<std::string> notes;
  if (!options.standings_only) {
    const Tools tools = FindTools(contest);
    std::error_code error;
    fs::create_directories(contest.results, error);
    if (error) {
      throw ContestError(
          contest.results.string() + ": cannot make the results folder: " + error.message(),
          exit_status::kCannotWrite);
    }
    std::vector<const Pair*> todo;
    for (const Pair* pair : chosen) {
      if (rerun.contains({pair->contestant, pair->task})) {
        fs::remove(pair->folder / kResultFileName, error);
      }
      if (!ReadResultFile(pair->folder)) todo.push_back(pair);
    }
    standings.ReadResults();
    Progress progress(err, live, chosen.size(), chosen.size() - todo.size(), host.Now());
    ContestRun run(contest, tools, host, progress, standings, pairs);
    const int slots = options.jobs.value_or(contest.jobs.value_or(UsableCores()));
    static_cast<void>(standings.Write(true));
    const PoolEnd end = run.Run(todo, slots);
    progress.Close();
    if (end == PoolEnd::kStopped) {
      std::fprintf(err,
                   "contest_runner: stopped; %zu of %zu pairs finished. The same command goes on "
                   "from there.\n",
                   progress.done(), chosen.size());
      // The last page of a stopped run says so, and no longer reloads.
      const std::vector<std::string> stopped{"stopped: " + std::to_string(progress.done()) +
                                             " of " + std::to_string(chosen.size()) + " pairs"};
      static_cast<void>(standings.Write(false, stopped));
      return kStoppedStatus;
    }
    if (!run.failures().empty()) {
      std::fprintf(err, "contest_runner: %zu pairs failed and have no result:\n",
                   run.failures().size());
      for (const std::string& failure : run.failures())
        std::fprintf(err, "  %s\n", failure.c_str());
    }
    if (end == PoolEnd::kRefused) {
      std::fprintf(err,
                   "contest_runner: timing_runner cannot make a box on this machine; "
                   "the pairs after it were not started\n");
      notes.push_back("timing_runner cannot make a box on this machine");
    }
    refused = end == PoolEnd::kRefused;
    failed = !run.failures().empty();
  } else {
    standings.ReadResults();
  }

  const std::vector<StandingsRow> rows = standings.Rows();
  std::fputs(StandingsTable(contest, rows).c_str(), out);
  std::fflush(out);
  std::error_code error;
  fs::create_directories(contest.results, error);
  if (!standings.Write(false, notes)) {
    throw ContestError(contest.results.string() + ": cannot write the standings",
                       exit_status::kCannotWrite);
  }
  if (const std::size_t missing = standings.Missing(); missing > 0) {
    std::fprintf(err, "contest_runner: %zu of %zu pairs have no result yet\n", missing,
                 pairs.size());
  }
  if (refused) return kNoBoxStatus;
  return failed ? kPairsFailedStatus : exit_status::kDone;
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
