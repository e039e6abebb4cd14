/*
 * Builds a contest on disk, predicts its standings, runs the judging as a child process and reads
 * back how long the tests took. KindOf ties the steps together: MakeRealisticContest picks
 * programs by it and RealisticStandingsCsv gives points by it, so contest and prediction agree
 * only for the same shape. A caller makes the contest, passes the returned file to Judge, then
 * hands the results folder to TestDurations, whose list feeds JudgingFloor.
 */
#include "bench/realistic_contest.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

#include "bench/run_records.h"
#include "testing/file_bytes.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kHostileEvery = 4;  // one pair in four does not answer well
constexpr Kind kHostileKinds[] = {Kind::kSpin, Kind::kSleep, Kind::kMemory, Kind::kCrash,
                                  Kind::kPartial};
constexpr int kHostileKindCount = sizeof kHostileKinds / sizeof kHostileKinds[0];

struct Task {
  const char* name;
  const char* grader;
  const char* tests;    // in the example contest
  const char* program;  // the contestant's file
  const char* correct;  // the built program that answers every test right
};
// The order is fixed: index 0 and 1 are the `task` of KindOf, CorrectPoints treats 0 as KELPA, and
// the CSV header names its columns in this order.
constexpr Task kTasks[] = {{"KELPA", "route_grader", "kelpa/tests", "kelpa", "kelpa_bfs"},
                           {"RUX", "cut_grader", "rux/tests", "rux", "rux_dp"}};

const char* BuiltProgram(Kind kind, int task) {
  switch (kind) {
    case Kind::kCorrect:
      return kTasks[task].correct;
    case Kind::kSpin:
      return "contestant_spin";
    case Kind::kSleep:
      return "contestant_sleep";
    case Kind::kMemory:
      return "contestant_memory";
    case Kind::kCrash:
      return "contestant_crash";
    case Kind::kPartial:
      return "contestant_partial";
  }
  return "";
}

std::string ContestantName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "c%03d", n);
  return name;
}

// Valid for 0 to 15, so a shape may ask for at most 15 tests; test 10 gives 'a'.
char TestDigit(int test) { return "0123456789abcdef"[test]; }

// The points a correct program earns: KELPA's test 2 has no path, so its second point is out of
// reach.
int CorrectPoints(int task, int tests) { return 2 * tests - (task == 0 && tests >= 2 ? 1 : 0); }

}  // namespace

Kind KindOf(int n, int task) {
  const int pair = 2 * n + task;
  // Only pairs 3, 7, 11, ... pass this line. They are odd, so they fall on task 1 of odd-numbered
  // contestants: c001 spins on RUX (3 / 4 = 0), c003 sleeps (7 / 4 = 1), and c009 (19 / 4 = 4)
  // completes the five kinds.
  if (pair % kHostileEvery != kHostileEvery - 1) return Kind::kCorrect;
  return kHostileKinds[(pair / kHostileEvery) % kHostileKindCount];
}

fs::path MakeRealisticContest(const fs::path& bin, const fs::path& examples, const fs::path& folder,
                              const RealisticShape& shape) {
  fs::create_directories(folder);
  std::ostringstream file;
  for (const Task& task : kTasks) {
    fs::create_directories(folder / task.tests);
    // The directories are made first because copy creates just the last level of a path. It throws
    // when a file is already there, so `folder` must not hold an earlier contest.
    fs::copy(examples / task.tests, folder / task.tests, fs::copy_options::recursive);
    file << "[[task]]\nname = \"" << task.name << "\"\ngrader = \"" << task.grader
         << "\"\ntests = \"" << task.tests << "\"\ncount = " << shape.tests
         << "\nlimit = " << shape.limit << "\nmemory = " << shape.memory << "\nprogram = \""
         << task.program << "\"\n";
  }
  kit_testing::WriteBytes(folder / "contest.toml", file.str());
  for (int n = 0; n < shape.contestants; ++n) {
    const fs::path contestant = folder / "contestants" / ContestantName(n);
    fs::create_directories(contestant);
    // Copies: a link that leads out of a contestant's folder is no program of theirs.
    for (int task = 0; task < 2; ++task) {
      fs::copy_file(bin / BuiltProgram(KindOf(n, task), task), contestant / kTasks[task].program);
    }
  }
  return folder / "contest.toml";
}

std::string RealisticStandingsCsv(const RealisticShape& shape) {
  struct Row {
    std::string name;
    int points[2];
    int total;
  };
  std::vector<Row> rows;
  for (int n = 0; n < shape.contestants; ++n) {
    // Both points stay 0 for a pair of any other kind, the partial one included.
    Row row{ContestantName(n), {0, 0}, 0};
    for (int task = 0; task < 2; ++task) {
      if (KindOf(n, task) == Kind::kCorrect) row.points[task] = CorrectPoints(task, shape.tests);
      row.total += row.points[task];
    }
    rows.push_back(row);
  }
  // Stable, so that equal totals keep the order of contestant numbers.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.total > b.total; });
  std::string csv = "rank,contestant,KELPA,RUX,total\r\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Steps back to the first row with the same total, so ties share a rank and the next rank
    // skips. With 2 tests and 10 contestants, five totals of 7 all get rank 1 and the five of 3
    // get rank 6.
    std::size_t rank = i;
    while (rank > 0 && rows[rank - 1].total == rows[i].total) --rank;
    csv += std::to_string(rank + 1) + "," + rows[i].name + "," + std::to_string(rows[i].points[0]) +
           "," + std::to_string(rows[i].points[1]) + "," + std::to_string(rows[i].total) + "\r\n";
  }
  return csv;
}

std::vector<double> TestDurations(const fs::path& results, const RealisticShape& shape) {
  std::vector<double> durations;
  for (int n = 0; n < shape.contestants; ++n) {
    for (const Task& task : kTasks) {
      for (int test = 1; test <= shape.tests; ++test) {
        const std::optional<run_record::RunRecord> record =
            ReadRunRecord(results / ContestantName(n) / task.name /
                          (std::string(task.name) + TestDigit(test) + ".RUN"));
        // A test without a readable record adds no entry, so the list can be shorter than
        // contestants x 2 x tests.
        if (record) durations.push_back(static_cast<double>(record->wall_milliseconds) / 1000);
      }
    }
  }
  return durations;
}

namespace {

// The CPU time of `pid`'s own process, its children's left out, read while it is a zombie.
double OwnCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The last parenthesis, since a process name may itself hold blanks and parentheses.
  const std::size_t after_name = line.rfind(')');
  if (after_name == std::string::npos) return 0;
  std::istringstream fields(line.substr(after_name + 2));
  std::string field;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
  // Eleven fields, 3 to 13, have been read past, so utime comes next.
  long user_ticks = 0;
  long system_ticks = 0;
  fields >> user_ticks >> system_ticks;
  return static_cast<double>(user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// Both paths should be absolute: the child resolves them after its chdir into the contest's
// folder.
Judging Judge(const fs::path& contest_runner, const fs::path& contest, int jobs) {
  Judging judging;
  const fs::path folder = contest.parent_path();
  const std::string program = contest_runner.string();
  const std::string file = contest.string();
  const std::string slots = std::to_string(jobs);
  const std::string output = (folder / "standings.out").string();
  const std::string errors = (folder / "judging.err").string();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return judging;
  if (pid == 0) {
    // _exit leaves the parent's buffered output and exit handlers alone. A failed setup or exec
    // shows up as status 127.
    if (chdir(folder.c_str()) != 0) _exit(127);
    // O_CLOEXEC closes these descriptors at the exec; the copies that dup2 makes on 1 and 2 stay
    // open.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execl(program.c_str(), program.c_str(), file.c_str(), "--jobs", slots.c_str(), nullptr);
    _exit(127);
  }
  // Left a zombie first, so that its own time can still be read.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  // Taken before /proc is read and the child reaped, so neither counts as judging time.
  judging.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  judging.driver_cpu_seconds = OwnCpuSeconds(pid);
  int status = 0;
  // Reaps the zombie; after this its /proc entry is gone.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  judging.ran = WIFEXITED(status);
  judging.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return judging;
}

// Durations 4, 1, 1 on 3 slots spread to 2 but give 4, the longest. An empty list or no slots
// gives 0, which also keeps the division and the dereference below valid.
double JudgingFloor(const std::vector<double>& durations, int slots) {
  if (durations.empty() || slots <= 0) return 0;
  const double sum = std::accumulate(durations.begin(), durations.end(), 0.0);
  return std::max(sum / slots, *std::max_element(durations.begin(), durations.end()));
}

}  // namespace bench
