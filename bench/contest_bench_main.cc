// bench_contest BIN_DIR [--contestants N] [--rounds N] [--realistic-contestants N]: first the
// realistic contest (40 contestants x 2 tasks x 10 tests at LIMIT 5, a quarter of the pairs
// programs that spin, sleep, take memory, crash or answer some tests and spin on the others),
// judged at every core against the floor that its tests' own durations set; then
// contest_runner on a contest of N (200)
// contestants x 2 tasks x 10 tests of fast, correct programs (the example contest's kelpa_bfs and
// cut_solver), at --jobs 1 and at every core, against the runs themselves: the same
// timing_runner and grader commands started one after the other by a plain loop. Prints pairs
// per second, the speed-up, and the driver's own time per pair over the runs, with what the
// machine's cores give a loop that only computes, measured in the same rounds. Exit status 0 when
// the targets are met (overhead under 5% of the whole, speed-up at least two thirds of the cores,
// not measured below 8 cores, the realistic contest within 1.25 times its floor), 2 when one is
// missed, 1 when a run went wrong.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/comparison.h"
#include "bench/machine_capacity.h"
#include "bench/realistic_contest.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMostOverhead = 0.05;
constexpr double kLeastSpeedUpPerCore = 2.0 / 3.0;
constexpr double kMostRealisticOverFloor = 1.25;
// Below this many cores a speed-up says little about how the kit scales: it is not measured.
constexpr int kFewestCoresForSpeedUp = 8;
constexpr int kTests = 10;
constexpr int kLimit = 10;

struct Task {
  const char* name;
  const char* grader;
  const char* program;  // in BIN_DIR
  const char* tests;    // in the example contest
};
constexpr Task kTasks[] = {{"KELPA", "route_grader", "kelpa_bfs", "kelpa/tests"},
                           {"RUX", "cut_grader", "cut_solver", "rux/tests"}};

int Cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
}

// The kit as contest_runner finds it beside itself. A runner that takes no options yet gets
// them dropped by a small script, the same for the driver and for the plain loop.
fs::path MakeKit(const fs::path& bin, const fs::path& root) {
  const fs::path kit = root / "kit";
  fs::create_directories(kit);
  fs::copy_file(bin / "contest_runner", kit / "contest_runner");
  for (const char* grader : {"route_grader", "cut_grader"}) {
    fs::create_symlink(bin / grader, kit / grader);
  }
  const fs::path version = root / "version.out";
  kit_testing::RunChild({(bin / "timing_runner").string(), "--version"}, root.string(),
                        version.string());
  if (kit_testing::ReadBytes(version).starts_with("timing_runner ")) {
    fs::create_symlink(bin / "timing_runner", kit / "timing_runner");
  } else {
    kit_testing::WriteBytes(kit / "timing_runner",
                            "#!/bin/sh\nwhile [ \"${1#--}\" != \"$1\" ]; do shift; done\nexec '" +
                                (bin / "timing_runner").string() + "' \"$@\"\n");
    fs::permissions(kit / "timing_runner", fs::perms::owner_all);
  }
  return kit;
}

fs::path MakeContest(const fs::path& bin, const fs::path& root, int contestants) {
  const fs::path contest = root / "contest";
  fs::create_directories(contest);
  const fs::path examples = fs::canonical(bin / ".." / "example_contest");
  std::ostringstream file;
  for (const Task& task : kTasks) {
    fs::create_directories(contest / task.tests);
    fs::copy(examples / task.tests, contest / task.tests, fs::copy_options::recursive);
    file << "[[task]]\nname = \"" << task.name << "\"\ngrader = \"" << task.grader
         << "\"\ntests = \"" << task.tests << "\"\ncount = " << kTests << "\nlimit = " << kLimit
         << "\nprogram = \"" << task.program << "\"\n";
  }
  kit_testing::WriteBytes(contest / "contest.toml", file.str());
  for (int n = 0; n < contestants; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "c%03d", n);
    fs::create_directories(contest / "contestants" / name);
    // Copies: a link that leads out of a contestant's folder is no program of theirs.
    for (const Task& task : kTasks) {
      fs::copy_file(bin / task.program, contest / "contestants" / name / task.program);
    }
  }
  return contest;
}

// The same commands contest_runner starts for every pair, one after the other.
double RunPlainLoop(const fs::path& kit, const fs::path& contest, int contestants, bool& wrong) {
  const fs::path folders = contest / "plain";
  fs::remove_all(folders);
  double seconds = 0;
  for (int n = 0; n < contestants; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "c%03d", n);
    for (const Task& task : kTasks) {
      const fs::path folder = folders / name / task.name;
      fs::create_directories(folder);
      const std::string tests = "../../../" + std::string(task.tests);
      const std::string program = (contest / "contestants" / name / task.program).string();
      const kit_testing::ChildRun run =
          kit_testing::RunChild({(kit / "timing_runner").string(), "--memory=256", task.name, tests,
                                 std::to_string(kTests), std::to_string(kLimit), program},
                                folder.string(), (folder / "runner.log").string());
      const kit_testing::ChildRun grade = kit_testing::RunChild(
          {(kit / task.grader).string(), tests, std::to_string(kTests), std::to_string(kLimit)},
          folder.string(), (folder / "grader.log").string());
      wrong |= !run.exited || run.status != 0 || !grade.exited || grade.status != 0;
      seconds += run.wall_seconds + grade.wall_seconds;
    }
  }
  return seconds;
}

double RunDriver(const fs::path& kit, const fs::path& contest, int jobs, const std::string& csv,
                 bool& wrong) {
  fs::remove_all(contest / "results");
  const kit_testing::ChildRun run = kit_testing::RunChild(
      {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null", (kit / "contest_runner").string(),
       (contest / "contest.toml").string(), "--jobs", std::to_string(jobs)},
      contest.string(), (contest / "standings.out").string());
  wrong |= !run.exited || run.status != 0 ||
           kit_testing::ReadBytes(contest / "results" / "standings.csv") != csv;
  return run.wall_seconds;
}

std::string ExpectedCsv(int contestants) {
  std::string csv = "rank,contestant,KELPA,RUX,total\r\n";
  for (int n = 0; n < contestants; ++n) {
    char row[64];
    // kelpa_bfs earns 19 of 20 (one test has no path), cut_solver 20 of 20: all tie at 1.
    std::snprintf(row, sizeof row, "1,c%03d,19,20,39\r\n", n);
    csv += row;
  }
  return csv;
}

struct RealisticFigures {
  bool wrong = false;
  double judging_s = 0;
  double floor_s = 0;
  double driver_share = 0;  // of the judging time, the driver's own CPU time
};

// The realistic contest judged at every core, `rounds` times: medians of the judging time, of
// the floor each judging's tests set, and of the driver's share.
RealisticFigures MeasureRealistic(const fs::path& kit, const fs::path& bin, const fs::path& root,
                                  int contestants, int cores, int rounds) {
  bench::RealisticShape shape;
  shape.contestants = contestants;
  const fs::path examples = fs::canonical(bin / ".." / "example_contest");
  const fs::path contest = bench::MakeRealisticContest(bin, examples, root / "realistic", shape);
  const std::string csv = bench::RealisticStandingsCsv(shape);
  RealisticFigures figures;
  std::vector<double> judging, floors, shares;
  for (int round = 0; round < rounds && !figures.wrong; ++round) {
    fs::remove_all(contest.parent_path() / "results");
    const bench::Judging run = bench::Judge(kit / "contest_runner", contest, cores);
    const fs::path results = contest.parent_path() / "results";
    const std::vector<double> durations = bench::TestDurations(results, shape);
    figures.wrong = !run.ran || run.status != 0 ||
                    kit_testing::ReadBytes(results / "standings.csv") != csv ||
                    durations.size() != static_cast<std::size_t>(contestants * 2 * shape.tests);
    judging.push_back(run.wall_seconds);
    floors.push_back(bench::JudgingFloor(durations, cores));
    shares.push_back(run.driver_cpu_seconds / run.wall_seconds);
  }
  if (figures.wrong) return figures;
  figures.judging_s = bench::Median(judging);
  figures.floor_s = bench::Median(floors);
  figures.driver_share = bench::Median(shares);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: bench_contest BIN_DIR [--contestants N] [--rounds N]\n";
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  if (!fs::is_regular_file(fs::path(argv[1]) / "contest_runner")) {
    std::fprintf(stderr, "bench_contest: no contest_runner in %s\n", argv[1]);
    return 2;
  }
  int contestants = 200;
  int rounds = 3;
  int realistic_contestants = 40;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--contestants") == 0) contestants = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--realistic-contestants") == 0) {
      realistic_contestants = std::atoi(argv[i + 1]);
    }
  }
  const fs::path bin = fs::absolute(argv[1]);
  std::string pattern = (fs::temp_directory_path() / "kit-contest-bench-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) return 1;
  const fs::path root = made;
  const fs::path kit = MakeKit(bin, root);
  const fs::path contest = MakeContest(bin, root, contestants);
  const std::string csv = ExpectedCsv(contestants);
  const int cores = Cores();
  const int pairs = contestants * 2;

  const RealisticFigures realistic =
      MeasureRealistic(kit, bin, root, realistic_contestants, cores, rounds);
  if (realistic.wrong) {
    fs::remove_all(root);
    std::printf("contest_runner: the realistic contest went wrong (exit status or standings)\n");
    return 1;
  }
  const double over_floor = realistic.judging_s / realistic.floor_s;
  std::printf(
      "== the realistic contest: %d contestants x 2 tasks x 10 tests at LIMIT 5, a quarter of the "
      "pairs spinning, sleeping, taking memory, crashing or answering some tests (medians of %d "
      "rounds) ==\n",
      realistic_contestants, rounds);
  std::printf("contest_runner --jobs %-3d              %7.2f s\n", cores, realistic.judging_s);
  std::printf("the floor its tests' durations set     %7.2f s\n", realistic.floor_s);
  std::printf("judging time over the floor            %7.2f (target at most %.2f)\n", over_floor,
              kMostRealisticOverFloor);
  std::printf("driver's own CPU time                  %7.1f%% of the judging time\n",
              100 * realistic.driver_share);

  bool wrong = false;
  std::vector<double> plain, one, all, machine;
  RunPlainLoop(kit, contest, 1, wrong);  // warms the files and the programs
  for (int round = 0; round < rounds && !wrong; ++round) {
    plain.push_back(RunPlainLoop(kit, contest, contestants, wrong));
    one.push_back(RunDriver(kit, contest, 1, csv, wrong));
    all.push_back(RunDriver(kit, contest, cores, csv, wrong));
    machine.push_back(bench::ComputeSpeedUp(cores, 3));
  }
  fs::remove_all(root);
  if (wrong) {
    std::printf("contest_runner: a run went wrong (exit status or standings)\n");
    return 1;
  }
  const double plain_s = bench::Median(plain);
  const double one_s = bench::Median(one);
  const double all_s = bench::Median(all);
  const double overhead = (one_s - plain_s) / one_s;
  const double speed_up = one_s / all_s;
  std::printf("== contest_runner: %d contestants x 2 tasks x %d tests (medians of %d rounds) ==\n",
              contestants, kTests, rounds);
  std::printf("the runs alone, one after the other   %7.2f s  %7.1f pairs/s\n", plain_s,
              pairs / plain_s);
  std::printf("contest_runner --jobs 1                %7.2f s  %7.1f pairs/s\n", one_s,
              pairs / one_s);
  std::printf("contest_runner --jobs %-3d              %7.2f s  %7.1f pairs/s\n", cores, all_s,
              pairs / all_s);
  std::printf(
      "driver's own time per pair             %7.2f ms (%.1f%% of the whole; target under "
      "%.0f%%)\n",
      1000 * (one_s - plain_s) / pairs, 100 * overhead, 100 * kMostOverhead);
  const bool scales = cores >= kFewestCoresForSpeedUp;
  if (scales) {
    std::printf("speed-up on %d cores                   %7.2f (target at least %.1f)\n", cores,
                speed_up, kLeastSpeedUpPerCore * cores);
  } else {
    std::printf(
        "speed-up on %d cores                   %7.2f (target not measured below %d cores)\n",
        cores, speed_up, kFewestCoresForSpeedUp);
  }
  std::printf("a loop that only computes, on %d cores  %7.2f times one (what the cores give)\n",
              cores, bench::Median(machine));
  const bool met = overhead < kMostOverhead &&
                   (!scales || speed_up >= kLeastSpeedUpPerCore * cores) &&
                   over_floor <= kMostRealisticOverFloor;
  return met ? 0 : 2;
}
