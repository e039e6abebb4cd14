// bench_compare BIN_DIR [--rounds N] [--runner-rounds N] [--path-vertices N] [--keep]: the
// end-to-end comparison. Generates a large KELPA test and RUX tests under a temporary directory,
// then times the kit's programs from BIN_DIR against baseline programs that only read the same
// input, and the timing runner against a plain loop of fork, exec and wait, on warm files and in
// interleaved runs. Exit status 0 when every target is met, 1 when a program gave a
// wrong result (no figure is shown for it), 2 when a target was missed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/comparison.h"
#include "bench/kelpa_test_writer.h"
#include "bench/runner_cost.h"
#include "bench/rux_test_writer.h"
#include "process/this_process.h"
#include "testing/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The figures and bounds below are compared in the units of their names. Several are also spelled
// out as plain text in the lines given to PrintTarget, so a changed bound needs its printed
// sentence changed with it.
constexpr double kMiB = 1024.0;  // ru_maxrss is in KiB
// A lower bound, since ComparePath divides the baseline's time by the grader's: 1 / 1.25 = 0.8.
// kMostRuxRatio is an upper bound, because CompareStartUp divides the other way round.
constexpr double kLeastPathRatio = 0.8;
constexpr double kMostPeakMiB = 8;
constexpr double kMostPeakGrowthMiB = 1;
constexpr double kMostRuxRatio = 1.5;
// The titles in CompareRux name 199 and 100 positions literally; they do not follow these two
// constants.
constexpr int kRuxGraderPositions = 199;
constexpr int kSolverPositions = 100;
constexpr int kStickLength = 10000;
constexpr double kMostRunnerCostMs = 3;
/// The stopwatch record of a run that took no time and ended by itself: two zero values.
constexpr char kQuickRun[8] = {};
/// A graded test whose both points were awarded: the score table of one test.
constexpr const char* kBothPoints = "  1\r\n  1\r\n";
// Compared byte for byte by ExpectExactly for both graders, so the spacing and the CR LF are part
// of what is checked.
constexpr const char* kQuickReport = "Futasi ido:   0.00 mp\r\n";

struct Options {
  // Made absolute by ParseOptions, because each child starts in the directory of its own case.
  std::string bin_dir;
  // The default round counts are odd, so a median is the time of one actual run and not a mean of
  // two.
  int path_rounds = 15;
  // No command line option changes this one.
  int rux_rounds = 201;
  int runner_rounds = 21;
  // A run of stopped tests takes their limits (and 25 s for a runner that waits 5 s a stop).
  int stopped_rounds = 3;
  // The short path of CompareMemory is a tenth of this: 2,500,000 vertices by default.
  std::int64_t path_vertices = 25'000'000;
  bool keep = false;
  /// The folder of another build's timing_runner, timed confined beside this one's: a change's
  /// cost side by side in one run. Empty: none.
  std::string runner_before;
};

// Collects the results of all comparisons. The flags are only ever set, never cleared, and main
// lets `wrong` win over `missed` when it picks the exit status.
struct Outcome {
  bool wrong = false;
  bool missed = false;
};

// Makes the parent folders first, so the case writers can name files under "tests" before any
// folder exists.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  kit_testing::WriteBytes(path, bytes);
}

// Lays out one graded test: the input and the jury's answer under "tests", the stopwatch record
// and the contestant's answer beside it. Returns the count from WriteKelpaAnswer, which
// ComparePath prints as the answer's size in bytes.
std::int64_t WriteKelpaCase(const fs::path& directory, std::int64_t path_vertices) {
  WriteFile(directory / "tests" / "KELPA1.BE", bench::KelpaTestInput());
  WriteFile(directory / "tests" / "KELPA1.KI", bench::KelpaJuryAnswer());
  // The length is given explicitly because the record consists of zero bytes: a string built from
  // the pointer alone would stop at the first one and be empty.
  WriteFile(directory / "KELPA1.STP", std::string(kQuickRun, sizeof kQuickRun));
  // An ofstream makes no folders; this one opens because the WriteFile calls above have already
  // created `directory`. The answer goes straight to the stream, so a path of millions of vertices
  // need not be built as one string here.
  std::ofstream answer(directory / "KELPA1.KI", std::ios::binary);
  return bench::WriteKelpaAnswer(answer, path_vertices, 1);
}

// Same layout as WriteKelpaCase. The contestant's answer is the planned one, so the grader has to
// award both points, as kBothPoints expects.
void WriteRuxCase(const fs::path& directory) {
  const bench::StickCuts stick = bench::SpreadCuts(kStickLength, kRuxGraderPositions, 2);
  const std::string answer = bench::RuxAnswer(bench::PlanCuts(stick));
  WriteFile(directory / "tests" / "RUX1.BE", bench::RuxTestInput(stick));
  // The jury's file holds only the first line of the answer, its newline included through the + 1.
  // The answer must contain a newline: without one, npos + 1 wraps to 0 and the file would be
  // empty.
  WriteFile(directory / "tests" / "RUX1.KI", answer.substr(0, answer.find('\n') + 1));
  WriteFile(directory / "RUX1.STP", std::string(kQuickRun, sizeof kQuickRun));
  WriteFile(directory / "RUX1.KI", answer);
}

// The solver's input; returns the answer that it must write.
std::string WriteSolverCase(const fs::path& directory) {
  // Input and expected answer come from the same cuts, so the verdict in CompareRux can demand an
  // exact match. main also reads the written rux.be back as the input for the runner's tests.
  const bench::StickCuts stick = bench::SpreadCuts(kStickLength, kSolverPositions, 3);
  WriteFile(directory / "rux.be", bench::RuxTestInput(stick));
  return bench::RuxAnswer(bench::PlanCuts(stick));
}

// The arguments are the tests' folder, the number of tests and the limit. "tests" is relative and
// resolves in `directory`, so the same command serves the long and the short path. Both output
// files are removed before each run and checked after it.
bench::Contender RouteGrader(const Options& options, const fs::path& directory) {
  return {"route_grader",
          {options.bin_dir + "/route_grader", "tests", "1", "10"},
          directory,
          {"KELPA1.IDO", "KELPA.ERT"},
          bench::ExpectExactly(directory, "1 .",
                               {{"KELPA1.IDO", kQuickReport}, {"KELPA.ERT", kBothPoints}})};
}

// The verdict makes sure that the baseline really went through the whole answer: with the default
// path it must report 25000001 tokens, the vertices and one number more.
bench::Contender ReadNumbersBaseline(const Options& options, const fs::path& directory,
                                     std::int64_t tokens) {
  const std::string counted = std::to_string(tokens) + " tokens, ";
  // The lambda holds its own copy of `counted`, as the verdict is called long after this function
  // has returned.
  return {"baseline: read() + convert",
          {options.bin_dir + "/bench_read_numbers", "KELPA1.KI"},
          directory,
          {},
          [counted](const kit_testing::ChildRun& run, const std::string& console) -> std::string {
            // rfind with position 0 matches only at the very start, so it is a prefix test; what
            // the console says after the token count may differ from run to run.
            if (run.status == 0 && console.rfind(counted, 0) == 0) return "";
            return "exit status " + std::to_string(run.status) + ", console " + console;
          }};
}

// Names before "--" are read, names after it are created. The created files are also the
// contender's outputs, so they are removed before each run and every run creates them afresh. With
// both lists empty the program only starts and ends, which CompareMemory uses as its floor.
bench::Contender OpenReadCreate(const Options& options, const fs::path& directory,
                                std::vector<std::string> reads, std::vector<std::string> creates) {
  std::vector<std::string> argv{options.bin_dir + "/bench_open_read_create"};
  argv.insert(argv.end(), reads.begin(), reads.end());
  argv.push_back("--");
  argv.insert(argv.end(), creates.begin(), creates.end());
  return {"baseline: start, read, create", argv, directory, creates,
          bench::ExpectExactly(directory, "", {})};
}

// For example, 8192 KiB gives 8.00, exactly the bound kMostPeakMiB.
double MiB(long kib) { return static_cast<double>(kib) / kMiB; }

// A contender with a wrong result gets its reason printed in place of figures, as its medians mean
// nothing.
void PrintFigures(const bench::Contender& contender, const bench::Figures& figures) {
  if (!figures.wrong.empty()) {
    std::printf("  %-30s WRONG RESULT: %s\n", contender.label.c_str(), figures.wrong.c_str());
    return;
  }
  std::printf("  %-30s %9.1f ms wall %9.1f ms cpu   peak %5.2f MiB\n", contender.label.c_str(),
              figures.median_wall_seconds * 1e3, figures.median_cpu_seconds * 1e3,
              MiB(figures.peak_kib));
}

// Only a miss is recorded; a met target leaves an earlier miss standing.
void PrintTarget(const char* what, bool met, Outcome& outcome) {
  std::printf("  %-62s %s\n", what, met ? "met" : "MISSED");
  if (!met) outcome.missed = true;
}

// Returns the flag gathered over the whole program, not just over `figures`: after a wrong result
// in one comparison, the later ones still print their runs but no ratios and no targets.
bool AnyWrong(const std::vector<bench::Figures>& figures, Outcome& outcome) {
  for (const bench::Figures& one : figures) {
    if (!one.wrong.empty()) outcome.wrong = true;
  }
  return outcome.wrong;
}

void ComparePath(const Options& options, const fs::path& directory, std::int64_t answer_bytes,
                 Outcome& outcome) {
  // The order matters: figures come back in the order of the contenders, and the ratio below takes
  // index 0 as the grader and index 1 as the baseline.
  const std::vector<bench::Contender> contenders{
      RouteGrader(options, directory),
      ReadNumbersBaseline(options, directory, options.path_vertices + 1)};
  std::printf(
      "KELPA: a path of %lld vertices, %.1f MB with CR LF; medians of %d interleaved runs\n",
      static_cast<long long>(options.path_vertices), static_cast<double>(answer_bytes) / 1e6,
      options.path_rounds);
  const std::vector<bench::Figures> figures =
      bench::RunInterleaved(contenders, options.path_rounds);
  for (std::size_t i = 0; i < contenders.size(); ++i) PrintFigures(contenders[i], figures[i]);
  if (AnyWrong(figures, outcome)) return;
  // Higher is better here. A baseline of 400 ms against a grader of 500 ms gives 0.80, which still
  // meets the target.
  const double ratio = figures[1].median_wall_seconds / figures[0].median_wall_seconds;
  std::printf("  ratio baseline / grader: %.2f (cpu %.2f)\n", ratio,
              figures[1].median_cpu_seconds / figures[0].median_cpu_seconds);
  PrintTarget("grader within 1.25 times the baseline (ratio 0.80 or better)",
              ratio >= kLeastPathRatio, outcome);
}

// Checks that the grader's memory does not depend on the length of the path: the same command runs
// on a path and on one a tenth as long. Peaks are the highest of all runs rather than medians, so
// three rounds are enough.
void CompareMemory(const Options& options, const fs::path& small, const fs::path& large,
                   Outcome& outcome) {
  bench::Contender small_run = RouteGrader(options, small);
  small_run.label = "route_grader, " + std::to_string(options.path_vertices / 10) + " vertices";
  bench::Contender large_run = RouteGrader(options, large);
  large_run.label = "route_grader, " + std::to_string(options.path_vertices) + " vertices";
  // Printed for reference only: the peak that a child shows without doing any work. No target uses
  // it.
  bench::Contender floor = OpenReadCreate(options, small, {}, {});
  floor.label = "a program that does nothing";
  const std::vector<bench::Contender> contenders{small_run, large_run, floor};
  std::printf("Peak resident memory (ru_maxrss of the child), highest of 3 runs\n");
  const std::vector<bench::Figures> figures = bench::RunInterleaved(contenders, 3);
  for (std::size_t i = 0; i < contenders.size(); ++i) PrintFigures(contenders[i], figures[i]);
  if (AnyWrong(figures, outcome)) return;
  // Bounded in both directions below: 2.10 MiB for the short path and 2.35 for the long give 0.25
  // and pass, while a fall of more than 1 MiB misses just as a rise does.
  const double growth = MiB(figures[1].peak_kib) - MiB(figures[0].peak_kib);
  std::printf("  growth from the short to the long path: %.2f MiB\n", growth);
  PrintTarget("peak at most 8 MiB",
              MiB(figures[1].peak_kib) <= kMostPeakMiB && MiB(figures[0].peak_kib) <= kMostPeakMiB,
              outcome);
  PrintTarget("the same within 1 MiB for both paths",
              growth <= kMostPeakGrowthMiB && growth >= -kMostPeakGrowthMiB, outcome);
}

// Shared by both RUX programs. The baseline starts, reads and creates the same number of files, so
// the ratio shows what the program's own work adds to that.
void CompareStartUp(const char* title, const bench::Contender& program,
                    const bench::Contender& baseline, int rounds, Outcome& outcome) {
  std::printf("%s; medians of %d interleaved runs\n", title, rounds);
  const std::vector<bench::Figures> figures = bench::RunInterleaved({program, baseline}, rounds);
  PrintFigures(program, figures[0]);
  PrintFigures(baseline, figures[1]);
  if (AnyWrong(figures, outcome)) return;
  // Lower is better here: 1.5 ms against 1.0 ms gives 1.50, the most that passes.
  const double ratio = figures[0].median_wall_seconds / figures[1].median_wall_seconds;
  std::printf("  ratio %s / baseline: %.2f\n", program.label.c_str(), ratio);
  PrintTarget("at most 1.5 times the baseline", ratio <= kMostRuxRatio, outcome);
}

void CompareRux(const Options& options, const fs::path& rux, const fs::path& solver,
                const std::string& solver_answer, Outcome& outcome) {
  const bench::Contender grader{
      "cut_grader",
      {options.bin_dir + "/cut_grader", "tests", "1", "10"},
      rux,
      {"RUX1.IDO", "RUX.ERT"},
      bench::ExpectExactly(rux, "", {{"RUX1.IDO", kQuickReport}, {"RUX.ERT", kBothPoints}})};
  // The baseline reads the grader's four input files but creates files under names of its own, so
  // neither contender removes or overwrites the other's outputs in the shared directory.
  CompareStartUp(
      "RUX: cut_grader on one test of 199 positions", grader,
      OpenReadCreate(options, rux, {"RUX1.STP", "RUX1.KI", "tests/RUX1.KI", "tests/RUX1.BE"},
                     {"BASE1.IDO", "BASE.ERT"}),
      options.rux_rounds, outcome);
  // Takes no arguments: it finds rux.be and writes rux.ki in its working directory. Its baseline
  // writes base.ki instead, for the same reason as above.
  const bench::Contender solve{"cut_solver",
                               {options.bin_dir + "/cut_solver"},
                               solver,
                               {"rux.ki"},
                               bench::ExpectExactly(solver, "", {{"rux.ki", solver_answer}})};
  CompareStartUp("RUX: cut_solver on 100 positions", solve,
                 OpenReadCreate(options, solver, {"rux.be"}, {"base.ki"}), options.rux_rounds,
                 outcome);
}

// The user the runner is dropped to for a run without a control group: nobody.
constexpr unsigned kUngroupedUser = 65534;

// Milliseconds per test that `runner` spends beyond the plain loop.
double CostPerTestMs(const bench::Figures& runner, const bench::Figures& plain) {
  // Spreads the difference between two whole runs over their tests: runs of 0.60 s and 0.50 s
  // differ by 100 ms, which is divided by kRunnerTests. Noise can make the result negative.
  return (runner.median_wall_seconds - plain.median_wall_seconds) * 1e3 / bench::kRunnerTests;
}

// Contenders are added in a fixed order: confined, before, ungrouped, unconfined, plain. The first
// three are optional, and the code after the runs finds each by its position, so a new contender
// or another order means changing those indexes too.
void CompareRunner(const Options& options, const fs::path& directory, const std::string& input,
                   Outcome& outcome) {
  std::vector<bench::Contender> contenders;
  // Every variant has a folder of its own, so no runner meets another's files. All five are
  // written, even if some are not run later.
  for (const char* name : {"confined", "before", "ungrouped", "unconfined", "plain"}) {
    bench::WriteRunnerTests(directory / name, input, bench::kRunnerTests);
  }
  const bool boxed = bench::RunnerCanMakeBox(options.bin_dir, directory / "confined");
  // As root the runner gives every box a control group; the same runner dropped to a user
  // without one shows, side by side, what the group costs.
  const bool ungrouped = boxed && process::RunsAsRoot() && fs::exists("/usr/bin/setpriv");
  if (boxed) {
    contenders.push_back(bench::TimingRunner(options.bin_dir, directory / "confined",
                                             "timing_runner, confined", {}, bench::kRunnerTests));
  }
  const bool before = boxed && !options.runner_before.empty();
  if (before) {
    bench::Contender other =
        bench::TimingRunner(options.bin_dir, directory / "before", "timing_runner before, confined",
                            {}, bench::kRunnerTests);
    // Only the runner's path is swapped; the other arguments stay as TimingRunner built them, so
    // the two contenders differ in the runner alone.
    other.argv[0] = options.runner_before + "/timing_runner";
    contenders.push_back(other);
  }
  if (ungrouped) {
    // The dropped user does not own these folders, which root made, and has to be able to write
    // there. fs::permissions does not descend, so both are named.
    for (const fs::path& path : {directory / "ungrouped", directory / "ungrouped" / "tests"}) {
      fs::permissions(path, fs::perms::all);
    }
    contenders.push_back(bench::TimingRunnerWithoutGroup(options.bin_dir, directory / "ungrouped",
                                                         kUngroupedUser, bench::kRunnerTests));
  }
  contenders.push_back(bench::TimingRunner(options.bin_dir, directory / "unconfined",
                                           "timing_runner --unconfined", {"--unconfined"},
                                           bench::kRunnerTests));
  contenders.push_back(
      bench::PlainRunner(options.bin_dir, directory / "plain", bench::kRunnerTests));
  std::printf(
      "timing_runner: %d tests of a program that only reads and writes; medians of %d "
      "interleaved runs\n",
      bench::kRunnerTests, options.runner_rounds);
  const std::vector<bench::Figures> figures =
      bench::RunInterleaved(contenders, options.runner_rounds);
  if (!boxed) std::printf("  %-30s not measured (no box here)\n", "timing_runner, confined");
  for (std::size_t i = 0; i < contenders.size(); ++i) PrintFigures(contenders[i], figures[i]);
  if (AnyWrong(figures, outcome)) return;
  const bench::Figures& plain = figures.back();
  // The last two contenders are added unconditionally, so counting from the end finds them
  // whichever optional ones came before.
  const double unconfined = CostPerTestMs(figures[figures.size() - 2], plain);
  const char* target = "confined at most 3 ms more per test than the plain loop";
  // Without a box the target is reported as not measured and `outcome` stays as it is, so the exit
  // status does not count this as a miss.
  if (!boxed) {
    std::printf("  per test beyond the plain loop: unconfined %.2f ms\n", unconfined);
    std::printf("  %-62s not measured\n", target);
    return;
  }
  const double confined = CostPerTestMs(figures[0], plain);
  std::printf("  per test beyond the plain loop: confined %.2f ms, unconfined %.2f ms\n", confined,
              unconfined);
  if (before) {
    std::printf("  per test beyond the plain loop: before, confined %.2f ms\n",
                CostPerTestMs(figures[1], plain));
  }
  if (ungrouped) {
    // Ungrouped sits at index 1, or at 2 when the earlier runner was added before it. The plain
    // loop cancels out: 2.4 ms confined and 1.6 ms ungrouped leave 0.80 ms for the group.
    std::printf("  per test, the control group: %.2f ms\n",
                confined - CostPerTestMs(figures[before ? 2 : 1], plain));
  }
  PrintTarget(target, confined <= kMostRunnerCostMs, outcome);
}

// What a stopped test takes beyond the moment the runner found its limit passed: its box's end,
// the reaping of its processes and the making of the next test's box.
constexpr double kMostStopCostMs = 50;
constexpr int kStoppedTests = 5;

// Tests that run out of time, sleep or take memory, each stopped at its limit, with the runner
// built before beside them where one is given.
void CompareStopped(const Options& options, const fs::path& directory, const std::string& input,
                    Outcome& outcome) {
  // One way of being stopped: the program, extra options for the runner, its limit argument and
  // the outcome it must report. Going by the labels, limits count tenths of a second: "2" is 0.2 s
  // of CPU and "--wall=3" is 0.3 s. The other rows pass "50", so that the wall or memory limit is
  // met first.
  struct Kind {
    const char* name;
    const char* program;
    std::vector<std::string> options;
    const char* limit;
    const char* outcome;
  };
  const Kind kinds[] = {
      {"spins: 0.2 s CPU", "contestant_spin", {}, "2", "time limit"},
      {"sleeps: 0.3 s wall", "contestant_sleep", {"--wall=3"}, "50", "wall limit"},
      {"takes memory: 64 MiB", "contestant_memory", {"--memory=64"}, "50", "memory limit"},
  };
  std::printf("timing_runner: %d tests stopped at a limit; medians of %d interleaved runs\n",
              kStoppedTests, options.stopped_rounds);
  const bool before = !options.runner_before.empty();
  std::vector<bench::Contender> contenders;
  for (const Kind& kind : kinds) {
    // The two builds of a kind are added next to each other, each with its own folder, such as
    // contestant_spin and contestant_spin_before.
    for (const bool old : {false, true}) {
      if (old && !before) continue;
      const std::string name = std::string(kind.program) + (old ? "_before" : "");
      bench::WriteRunnerTests(directory / name, input, kStoppedTests);
      // The "before: " at the start of the label is more than display: the loop over the figures
      // uses it to keep the earlier runner out of the target.
      bench::Contender contender = bench::StoppedRunner(
          options.bin_dir, directory / name, std::string(old ? "before: " : "") + kind.name,
          kind.program, kind.options, kind.limit, kind.outcome, kStoppedTests);
      if (old) contender.argv[0] = options.runner_before + "/timing_runner";
      contenders.push_back(contender);
    }
  }
  const std::vector<bench::Figures> figures =
      bench::RunInterleaved(contenders, options.stopped_rounds);
  for (std::size_t i = 0; i < contenders.size(); ++i) PrintFigures(contenders[i], figures[i]);
  if (AnyWrong(figures, outcome)) return;
  double most = 0;
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    // Wall time per test minus the wall time recorded for the tests themselves. A run of 1.60 s
    // over 5 tests is 0.32 s each; with 0.30 s recorded, 20 ms remain. It reads the contender's
    // folder, so the scratch directory must still exist.
    const double beyond_ms = (figures[i].median_wall_seconds / kStoppedTests -
                              bench::RecordedWallSeconds(contenders[i].directory, kStoppedTests)) *
                             1e3;
    std::printf("  %-30s %9.1f ms a test beyond its stop\n", contenders[i].label.c_str(),
                beyond_ms);
    // The worst kind decides, not the average. Figures of the earlier runner are printed but
    // cannot make the target miss.
    if (contenders[i].label.rfind("before: ", 0) != 0) most = std::max(most, beyond_ms);
  }
  PrintTarget("a stopped test ends within 50 ms of the look that found its limit",
              most <= kMostStopCostMs, outcome);
}

// False makes main print the usage. An unknown option and a known one without its value end the
// same way: has_value is false for the last argument, so it falls through to the final else.
bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  // The programs run in the tests' directories: a relative name would no longer find them.
  options.bin_dir = fs::absolute(argv[1]).string();
  for (int i = 2; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--keep") == 0) {
      options.keep = true;
    } else if (std::strcmp(argv[i], "--rounds") == 0 && has_value) {
      options.path_rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--runner-rounds") == 0 && has_value) {
      options.runner_rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--stopped-rounds") == 0 && has_value) {
      options.stopped_rounds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--runner-before") == 0 && has_value) {
      options.runner_before = fs::absolute(argv[++i]).string();
    } else if (std::strcmp(argv[i], "--path-vertices") == 0 && has_value) {
      options.path_vertices = std::atoll(argv[++i]);
    } else {
      return false;
    }
  }
  // atoi gives 0 for text that is no number, so such round counts are refused here. The path is
  // checked after dividing by 10 because the short case is the one that could fall below the
  // shortest path allowed.
  return options.path_rounds > 0 && options.runner_rounds > 0 && options.stopped_rounds > 0 &&
         options.path_vertices / 10 >= bench::kShortestKelpaPath;
}

// Returns an empty string on failure. An empty TMPDIR counts as unset. mkdtemp replaces the X's in
// place, so `pattern` itself holds the new directory's name afterwards.
std::string MakeScratch() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kit-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(
        stderr,
        "usage: bench_compare BIN_DIR [--rounds N] [--runner-rounds N] [--stopped-rounds N] "
        "[--path-vertices N] [--runner-before DIR] [--keep]\n");
    return 64;
  }
  const fs::path scratch = MakeScratch();
  if (scratch.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
  std::printf("Generating the tests under %s\n", scratch.c_str());
  // All cases are written before the first timing, so generating them does not disturb the runs.
  const std::int64_t answer_bytes = WriteKelpaCase(scratch / "kelpa", options.path_vertices);
  WriteKelpaCase(scratch / "kelpa_short", options.path_vertices / 10);
  WriteRuxCase(scratch / "rux");
  const std::string solver_answer = WriteSolverCase(scratch / "solver");
  const std::string runner_input = kit_testing::ReadBytes(scratch / "solver" / "rux.be");
  // With standard output going to a file or pipe, the line above would otherwise wait in the
  // buffer while the long runs go on.
  std::fflush(stdout);

  Outcome outcome;
  // Each comparison adds to the same outcome, and a missed target does not keep the next ones from
  // running.
  ComparePath(options, scratch / "kelpa", answer_bytes, outcome);
  CompareMemory(options, scratch / "kelpa_short", scratch / "kelpa", outcome);
  CompareRux(options, scratch / "rux", scratch / "solver", solver_answer, outcome);
  CompareRunner(options, scratch / "runner", runner_input, outcome);
  CompareStopped(options, scratch / "stopped", runner_input, outcome);

  if (options.keep) {
    std::printf("The tests stay in %s\n", scratch.c_str());
  } else {
    fs::remove_all(scratch);
  }
  // Checked first: a wrong result gives 1 even when targets were missed as well.
  if (outcome.wrong) return 1;
  return outcome.missed ? 2 : 0;
}
