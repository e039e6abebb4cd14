// The real graders against what golden files cannot state. Hostile contestants' answers (a
// FIFO, a device, a directory, a gigabyte of blanks, endless tokens and lines, NUL bytes, the
// end mark, random junk) get exactly the checker's verdict and console marks, within a bound on
// time and in memory that does not grow with the file. Too few file handles stop a run with 4,
// and adjacency rows the heap refuses with 203, leaving an earlier score table as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "frame/grading_run.h"
#include "route/graph_store.h"
#include "route/graph_test_reader.h"
#include "route/route_checker.h"
#include "testing/child_run.h"
#include "testing/sanitizer_build.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/arguments.h"
#include "textio/fatal_stop.h"

constexpr bool kSanitized = kit_testing::kSanitizedBuild;

namespace {

// A bound against hangs, not a speed test: a gigabyte of blanks takes a few seconds.
constexpr double kHangBoundSeconds = 30;
// Growing an answer a thousandfold may not cost even 1 MiB more.
constexpr long kGrowthSlackKib = 1024;
// The child's peak counts this process's own heap at the fork, which the sanitizers keep large
// (freed memory stays in their quarantine): the bound holds in plain builds only.
constexpr long kPeakBoundKib = 16 * 1024;

enum class Grader { kRoute, kCut };

struct Contest {
  const char* program;
  const char* answer;      // the contestant's answer in the current directory
  const char* score_file;  // the score table
};

Contest ContestOf(Grader grader) {
  if (grader == Grader::kRoute) return {"route_grader", "KELPA1.KI", "KELPA.ERT"};
  return {"cut_grader", "RUX1.KI", "RUX.ERT"};
}

// One test: the five-vertex graph with groups {1, 2, 3} and {4, 5}, one group change from 1 to
// 5; the stick of length 10 with cuts at 2, 4 and 7, least cost 20. The run took 1.0 s of the
// 5.0 s allowed.
void LayOutContest(Grader grader) {
  std::filesystem::create_directory("tests");
  const std::string_view stopwatch{"\x0A\0\0\0\0\0\0\0", 8};
  if (grader == Grader::kRoute) {
    kit_testing::WriteBytes("tests/KELPA1.BE",
                            "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n");
    kit_testing::WriteBytes("tests/KELPA1.KI", "1\r\n");
    kit_testing::WriteBytes("KELPA1.STP", stopwatch);
  } else {
    kit_testing::WriteBytes("tests/RUX1.BE", "10\r\n3\r\n2 4 7\r\n");
    kit_testing::WriteBytes("tests/RUX1.KI", "20\r\n4 2 7 \r\n");
    kit_testing::WriteBytes("RUX1.STP", stopwatch);
  }
}

kit_testing::ChildRun RunGrader(Grader grader, const kit_testing::ChildLimits& limits) {
  const std::string program = std::string(KIT_BIN_DIR) + "/" + ContestOf(grader).program;
  return kit_testing::RunChild({program, "tests", "1", "50"}, ".", "console.out", limits);
}

// The console with the place of a run-time error report written @PLACE@, as golden files do.
std::string PlaceMasked(std::string console) {
  static constexpr std::string_view kReport = "Runtime error NNN at ";
  const std::size_t at = console.find("Runtime error ");
  const std::size_t place = at + kReport.size();
  if (at != std::string::npos && console.size() >= place + 9 && console[place + 4] == ':') {
    console.replace(place, 9, "@PLACE@");
  }
  return console;
}

// Writing answers of any size through a small buffer, so that this process stays small for the
// fork and the child's peak shows its own memory.
class AnswerWriter {
 public:
  explicit AnswerWriter(const std::string& name) : out_(name, std::ios::binary) {}
  AnswerWriter& operator<<(std::string_view bytes) {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return *this;
  }
  /// `unit` again and again, `bytes` in all (the last copy cut short).
  AnswerWriter& Repeat(std::string_view unit, std::int64_t bytes) {
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += unit;
    chunk.resize(chunk.size() - chunk.size() % unit.size());
    for (std::int64_t left = bytes; left > 0; left -= static_cast<std::int64_t>(chunk.size())) {
      *this << std::string_view(chunk).substr(
          0, static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size())));
    }
    return *this;
  }
  /// `bytes` NUL bytes (blanks) as a hole in the file, so a gigabyte costs no disk; the hole
  /// takes its place once something is written after it.
  AnswerWriter& Hole(std::int64_t bytes) {
    out_.seekp(bytes, std::ios::cur);
    return *this;
  }
  /// Random bytes 0x00..0xFF, the same for a seed with every standard library: mt19937's
  /// output is fixed by the standard, a distribution's is not.
  AnswerWriter& Junk(std::int64_t bytes, std::uint32_t seed) {
    std::mt19937 random(seed);
    char chunk[4096];
    for (std::int64_t left = bytes; left > 0; left -= static_cast<std::int64_t>(sizeof chunk)) {
      const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof chunk));
      for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>(random() >> 24);
      *this << std::string_view(chunk, size);
    }
    return *this;
  }

 private:
  std::ofstream out_;
};

using AnswerMaker = std::function<void(const std::string& name, std::int64_t size)>;

struct HostileCase {
  const char* name;
  Grader grader;
  AnswerMaker plant;
  std::int64_t small_size;  // 0: the answer has one size only
  std::int64_t big_size;
  std::string console;
  std::string score_table;
};

void PrintTo(const HostileCase& row, std::ostream* out) { *out << row.name; }

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kGiB = 1024 * kMiB;

const std::string kKelpaMissing = "KELPA1.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n";
const std::string kRuxMissing = "RUX1.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n";
const std::string kNoPoint = "  0\r\n  0\r\n";
const std::string kFirstPoint = "  1\r\n  0\r\n";
const std::string kBothPoints = "  1\r\n  1\r\n";

void PlantFifo(const std::string& name, std::int64_t) {
  ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
}
void PlantZeroDevice(const std::string& name, std::int64_t) {
  std::filesystem::create_symlink("/dev/zero", name);
}
void PlantDirectory(const std::string& name, std::int64_t) {
  std::filesystem::create_directory(name);
}

std::vector<HostileCase> HostileCases() {
  return {
      {"RouteFifo", Grader::kRoute, PlantFifo, 0, 0, kKelpaMissing, kNoPoint},
      {"RouteZeroDevice", Grader::kRoute, PlantZeroDevice, 0, 0, kKelpaMissing, kNoPoint},
      {"RouteDirectory", Grader::kRoute, PlantDirectory, 0, 0, kKelpaMissing, kNoPoint},
      // NUL bytes are blanks, so the path runs on through the hole to its last vertex.
      {"RouteGigabyteOfBlanksInsideThePath", Grader::kRoute,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "1\r\n1 2 3 4";
         answer.Hole(size) << " 5\r\n";
       },
       kMiB, kGiB, "1 .", kBothPoints},
      // A token is read 32 bytes at a time: the first 32 zeros are the count 0, never the 1 at
      // the end of the token.
      {"RouteTenMillionDigitCount", Grader::kRoute,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter(name).Repeat("0", size - 1) << "1\r\n1 2 3 4 5\r\n";
       },
       1000, 10'000'000, "1 ", kNoPoint},
      // An LF alone ends no line: a walk 1 2 1 2 ... 2 3 4 5 over 100 MB, ended by the end of
      // the file, is one path.
      {"Route100MegabytePathLineWithoutCr", Grader::kRoute,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "1\r\n1";
         answer.Repeat(" 2\n1", size) << " 2 3 4 5";
       },
       kMiB, 100 * kMiB, "1 .", kBothPoints},
      {"RouteNulBytesInsideThePath", Grader::kRoute,
       [](const std::string& name, std::int64_t) {
         AnswerWriter(name) << std::string_view(
             "1\r\n1\0"
             "2\0\0\0"
             "3 4\0"
             "5\r\n",
             17);
       },
       0, 0, "1 .", kBothPoints},
      // The end mark ends the text: the path stops at 3, short of the goal.
      {"RouteEndMarkInsideThePath", Grader::kRoute,
       [](const std::string& name, std::int64_t) {
         AnswerWriter(name) << "1\r\n1 2 3\x1A"
                               "4 5\r\n";
       },
       0, 0, "1 .", kFirstPoint},
      {"RouteRandomJunk", Grader::kRoute,
       [](const std::string& name, std::int64_t size) { AnswerWriter(name).Junk(size, 1); }, 0,
       kMiB, "1 ", kNoPoint},
      {"RouteRandomJunkAfterTheRightCount", Grader::kRoute,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "1\r\n";
         answer.Junk(size, 2);
       },
       0, kMiB, "1 ", kFirstPoint},

      {"CutFifo", Grader::kCut, PlantFifo, 0, 0, kRuxMissing, kNoPoint},
      {"CutZeroDevice", Grader::kCut, PlantZeroDevice, 0, 0, kRuxMissing, kNoPoint},
      {"CutDirectory", Grader::kCut, PlantDirectory, 0, 0, kRuxMissing, kNoPoint},
      // Only blanks stand between the cost and its CR, however many.
      {"CutGigabyteOfBlanksAfterTheCost", Grader::kCut,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "20";
         answer.Hole(size) << "\r\n4 2 7\r\n";
       },
       kMiB, kGiB, "", kBothPoints},
      // The first 32 zeros of the token are a cut at 0, which is no position.
      {"CutTenMillionDigitCut", Grader::kCut,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "20\r\n";
         answer.Repeat("0", size - 1) << "4 2 7\r\n";
       },
       1000, 10'000'000, "<>\r\n", kFirstPoint},
      // Lines ended by LF alone never end the cost's line: the first cut follows the cost on it.
      {"Cut100MegabyteCostLineWithoutCr", Grader::kCut,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "20";
         answer.Repeat("\n \t", size) << "4 2 7\r\n";
       },
       kMiB, 100 * kMiB, "", kNoPoint},
      {"CutNulBytesInsideTheCutList", Grader::kCut,
       [](const std::string& name, std::int64_t) {
         AnswerWriter(name) << std::string_view(
             "20\r\n4\0\0"
             "2\0"
             "7\r\n",
             12);
       },
       0, 0, "", kBothPoints},
      // After the end mark every cut reads as 0, which lies inside no piece once 4 and 2 are cut.
      {"CutEndMarkInsideTheCutList", Grader::kCut,
       [](const std::string& name, std::int64_t) {
         AnswerWriter(name) << "20\r\n4 2\x1A"
                               "7\r\n";
       },
       0, 0, "nem benne 3 0\r\n", kFirstPoint},
      {"CutRandomJunk", Grader::kCut,
       [](const std::string& name, std::int64_t size) { AnswerWriter(name).Junk(size, 3); }, 0,
       kMiB, "", kNoPoint},
      {"CutRandomJunkAfterTheRightCost", Grader::kCut,
       [](const std::string& name, std::int64_t size) {
         AnswerWriter answer(name);
         answer << "20\r\n";
         answer.Junk(size, 4);
       },
       0, kMiB, "", kFirstPoint},
  };
}

struct Graded {
  kit_testing::ChildRun run;
  std::string console;
  std::string score_table;
};

// Grades one answer of the given size in a fresh contest directory.
Graded GradeHostileAnswer(const HostileCase& row, std::int64_t size) {
  const kit_testing::ScratchDirectory scratch;
  LayOutContest(row.grader);
  const Contest contest = ContestOf(row.grader);
  row.plant(contest.answer, size);
  Graded graded;
  graded.run = RunGrader(row.grader, {.wall_seconds = kHangBoundSeconds});
  graded.console = kit_testing::ReadBytes("console.out");
  graded.score_table = kit_testing::ReadBytes(contest.score_file);
  return graded;
}

void ExpectVerdict(const HostileCase& row, const Graded& graded, std::int64_t size) {
  SCOPED_TRACE(std::to_string(size) + " bytes");
  EXPECT_FALSE(graded.run.timed_out) << "still running after " << kHangBoundSeconds << " s";
  EXPECT_TRUE(graded.run.exited);
  EXPECT_EQ(graded.run.status, 0);
  EXPECT_EQ(graded.console, row.console);
  EXPECT_EQ(graded.score_table, row.score_table);
  if (!kSanitized) {
    EXPECT_LT(graded.run.peak_kib, kPeakBoundKib);
  }
}

class HostileAnswer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileAnswer, GetsTheCheckersVerdictInBoundedTimeAndMemory) {
  const HostileCase& row = GetParam();
  // The small answer first: should this process grow between the runs, the big one shows it.
  Graded small;
  if (row.small_size > 0) {
    small = GradeHostileAnswer(row, row.small_size);
    ExpectVerdict(row, small, row.small_size);
  }
  const Graded big = GradeHostileAnswer(row, row.big_size);
  ExpectVerdict(row, big, row.big_size);
  RecordProperty("peak_kib", std::to_string(big.run.peak_kib));
  RecordProperty("wall_seconds", std::to_string(big.run.wall_seconds));
  if (row.small_size == 0) return;
  RecordProperty("small_peak_kib", std::to_string(small.run.peak_kib));
  EXPECT_LE(big.run.peak_kib, small.run.peak_kib + kGrowthSlackKib)
      << row.small_size << " bytes: " << small.run.peak_kib << " KiB, " << row.big_size
      << " bytes: " << big.run.peak_kib << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Graders, HostileAnswer, ::testing::ValuesIn(HostileCases()),
                         [](const auto& row) { return std::string(row.param.name); });

constexpr std::string_view kEarlierScoreTable = "earlier run\r\n";

// The graders hold descriptors 0, 1 and 2, then the stopwatch record (closed again), the timing
// report, the contestant's answer, the jury's answer and the test input, in this order; a limit
// of n descriptors lets the first n - 3 of these open.
struct HandleCase {
  const char* name;
  Grader grader;
  int open_files;
  std::string console;
  int status;
};

void PrintTo(const HandleCase& row, std::ostream* out) { *out << row.name; }

class TooFewFileHandles : public ::testing::TestWithParam<HandleCase> {};

TEST_P(TooFewFileHandles, StopTheRunAndLeaveTheEarlierScoreTable) {
  const HandleCase& row = GetParam();
  const kit_testing::ScratchDirectory scratch;
  LayOutContest(row.grader);
  const Contest contest = ContestOf(row.grader);
  kit_testing::WriteBytes(contest.answer,
                          row.grader == Grader::kRoute ? "1\r\n1 2 3 4 5\r\n" : "20\r\n4 2 7\r\n");
  kit_testing::WriteBytes(contest.score_file, kEarlierScoreTable);
  const kit_testing::ChildRun run =
      RunGrader(row.grader, {.wall_seconds = kHangBoundSeconds, .open_files = row.open_files});
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, row.status);
  EXPECT_EQ(PlaceMasked(kit_testing::ReadBytes("console.out")), row.console);
  EXPECT_EQ(kit_testing::ReadBytes(contest.score_file), kEarlierScoreTable);
}

INSTANTIATE_TEST_SUITE_P(
    Graders, TooFewFileHandles,
    ::testing::Values(
        HandleCase{"RouteJuryAnswer", Grader::kRoute, 5, "Runtime error 004 at @PLACE@.\r\n", 4},
        HandleCase{"RouteTestInput", Grader::kRoute, 6, "1 Runtime error 004 at @PLACE@.\r\n", 4},
        HandleCase{"CutJuryAnswer", Grader::kCut, 5, "Runtime error 004 at @PLACE@.\r\n", 4},
        HandleCase{"CutTestInput", Grader::kCut, 6, "Runtime error 004 at @PLACE@.\r\n", 4}),
    [](const auto& row) { return std::string(row.param.name); });

// Whatever keeps the contestant's answer from opening, the test earns nothing and the run goes
// on: a host short of handles at that moment is no exception.
TEST(TooFewFileHandles, ForTheContestantsAnswerCountAsAMissingAnswer) {
  // The sanitizers' runtime needs a spare pipe for its own checks, which this limit denies.
  if (kSanitized) GTEST_SKIP() << "needs a build without sanitizers";
  for (const Grader grader : {Grader::kRoute, Grader::kCut}) {
    const kit_testing::ScratchDirectory scratch;
    LayOutContest(grader);
    const Contest contest = ContestOf(grader);
    SCOPED_TRACE(contest.program);
    kit_testing::WriteBytes(contest.answer,
                            grader == Grader::kRoute ? "1\r\n1 2 3 4 5\r\n" : "20\r\n4 2 7\r\n");
    const kit_testing::ChildRun run =
        RunGrader(grader, {.wall_seconds = kHangBoundSeconds, .open_files = 4});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(kit_testing::ReadBytes("console.out"),
              grader == Grader::kRoute ? kKelpaMissing : kRuxMissing);
    EXPECT_EQ(kit_testing::ReadBytes(contest.score_file), kNoPoint);
  }
}

// The route grader's start-up step with a heap that refuses its 500th row.
route::AdjacencyRow RefuseRowFiveHundred(std::size_t bytes) {
  static int requests = 0;
  if (++requests == 500) return nullptr;
  return route::AdjacencyRow(new std::uint8_t[bytes]);
}

void AllocateRowsFromRefusingHeap() {
  route::AllocateAdjacencyRows(route::Graph(), RefuseRowFiveHundred);
}

TEST(AdjacencyRowsRefused, StopTheRunWith203BeforeAnyFileIsTouched) {
  const kit_testing::ScratchDirectory scratch;
  LayOutContest(Grader::kRoute);
  kit_testing::WriteBytes("KELPA1.KI", "1\r\n1 2 3 4 5\r\n");
  kit_testing::WriteBytes("KELPA.ERT", kEarlierScoreTable);
  const char* const argv[] = {"route_grader", "tests", "1", "50"};
  textio::SetArguments(4, argv);
  const frame::Task task{route::kTaskName, AllocateRowsFromRefusingHeap, route::CheckRouteAnswer};
  const textio::FatalStopped stop =
      kit_testing::StopOf([&] { frame::RunGrading(task); }).value_or(textio::FatalStopped{});
  EXPECT_EQ(stop.code, textio::kHeapOverflow) << "the run ended normally when 0";
  EXPECT_EQ(PlaceMasked(stop.report), "Runtime error 203 at @PLACE@.\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), kEarlierScoreTable);
  EXPECT_FALSE(kit_testing::FileExists("KELPA1.IDO"));
  for (route::AdjacencyRow& row : route::Graph().AdjacencyRows) row.reset();
}

}  // namespace
