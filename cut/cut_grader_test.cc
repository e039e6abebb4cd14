// cut_grader as its users meet it: each case lays out a contest of one test in a scratch
// directory, runs the real program there and compares the exact bytes of its console output,
// its exit status and the files it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStick = "10\r\n3\r\n2 4 7\r\n";
constexpr std::string_view kJury = "20\r\n4 2 7 \r\n";
// 1.2 seconds, ended by itself: within the limit of 50 tenths the cases run with.
constexpr std::string_view kStopwatch{"\x0C\0\0\0\0\0\0\0", 8};
constexpr std::string_view kTimingReport = "Futasi ido:   1.20 mp\r\n";

struct Outcome {
  int status = -1;
  std::string console;
};

// Runs cut_grader in `directory` with `arguments` and standard output going to `console`;
// returns the exit status, or -1 when the program did not exit by itself.
int RunGrader(const fs::path& directory, const fs::path& console,
              const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{CUT_GRADER_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const kit_testing::ChildRun run =
      kit_testing::RunChild(argv, directory.string(), console.string());
  return run.exited ? run.status : -1;
}

// Names each parameterised case after its row.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
  return row.param.name;
}

// A scratch root holding the contest directory run/ with the jury's files in run/tests/.
class CutGraderTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Tests()); }

  fs::path Run() const { return root_ / "run"; }
  fs::path Tests() const { return Run() / "tests"; }

  // Test 1: the stick test (omitted when null), the jury's answer and the contestant's.
  void LayOut(const char* stick, std::string_view jury, std::string_view answer) const {
    if (stick != nullptr) kit_testing::WriteBytes(Tests() / "RUX1.BE", stick);
    kit_testing::WriteBytes(Tests() / "RUX1.KI", jury);
    kit_testing::WriteBytes(Run() / "RUX1.KI", answer);
    kit_testing::WriteBytes(Run() / "RUX1.STP", kStopwatch);
  }

  Outcome GradeOneTest() const {
    Outcome outcome;
    outcome.status = RunGrader(Run(), root_ / "console", {"tests", "1", "50"});
    outcome.console = kit_testing::ReadBytes(root_ / "console");
    return outcome;
  }

  const kit_testing::ScratchDirectory scratch_;
  const fs::path root_ = scratch_.path();
};

struct AnswerCase {
  const char* name;
  std::string_view answer;
  std::string_view console;
  std::string_view points;     // the score table file
  const char* stick = kStick;  // null: no test input
  std::string_view jury = kJury;
};

constexpr std::string_view kBothPoints = "  1\r\n  1\r\n";
constexpr std::string_view kFirstPoint = "  1\r\n  0\r\n";
constexpr std::string_view kNoPoint = "  0\r\n  0\r\n";

constexpr const char* kNoPositions = "10\r\n0\r\n";
constexpr std::string_view kZeroJury = "0\r\n\r\n";

// 1431655770 = (2^32 + 14) / 3: cutting 1, 2, 3, 4 from the left costs 4L - 6, exactly 2^32
// more than the least cost L + 8 (4, then 2, 1 and 3), so a 32-bit sum would wrap onto it.
constexpr const char* kLongStick = "1431655770\r\n4\r\n1 2 3 4\r\n";
constexpr std::string_view kLongJury = "1431655778\r\n4 2 1 3 \r\n";

const AnswerCase kAnswerCases[] = {
    {"BothPoints", "20\r\n4 2 7\r\n", "", kBothPoints},
    {"WastefulOrderEarnsTheFirstPoint", "20\r\n7 4 2\r\n", "Vt<>EN\r\n", kFirstPoint},
    {"WrongCostIsSilent", "21\r\n7 4 2\r\n", "", kNoPoint},
    {"CostNotANumber", "2O\r\n4 2 7\r\n", "", kNoPoint},
    {"CostAndCutsOnOneLine", "20 4 2 7\r\n", "", kNoPoint},
    {"CostLineEndedByLfAlone", "20\n4 2 7\n", "", kNoPoint},
    {"BlanksAfterTheCost", "20 \t \r\n4 2 7\r\n", "", kBothPoints},
    {"BlankLinesBeforeTheCost", "\r\n \r\n\t20\r\n4 2 7\r\n", "", kBothPoints},
    {"CutsOverSeveralLines", "20\r\n4\r\n\r\n2\r\n7", "", kBothPoints},
    {"TokensAfterTheLastCutUnread", "20\r\n4 2 7 8.5 x\r\n", "", kBothPoints},
    {"OnlyTheCostLine", "20\r\n", "<>\r\n", kFirstPoint},
    {"OnlyTheCostWithoutLineEnd", "20", "<>\r\n", kFirstPoint},
    {"AnswerEndsAfterTwoCuts", "20\r\n4 2\r\n", "nem benne 3 0\r\n", kFirstPoint},
    {"ZeroAfterAnAcceptedCut", "20\r\n4 0 7\r\n", "nem benne 2 0\r\n", kFirstPoint},
    {"PositionCutTwice", "20\r\n4 4 7\r\n", "<>\r\n", kFirstPoint},
    {"NegativeCut", "20\r\n-4 2 7\r\n", "<>\r\n", kFirstPoint},
    {"ZeroAsFirstCut", "20\r\n0 4 2\r\n", "<>\r\n", kFirstPoint},
    {"CutAtTheStickEnd", "20\r\n10 4 2\r\n", "<>\r\n", kFirstPoint},
    {"CutAtNoPosition", "20\r\n4 5 7\r\n", "<>\r\n", kFirstPoint},
    {"CutNotANumber", "20\r\n4 two 7\r\n", "", kFirstPoint},
    {"NoPositionsExpectedZero", "0\r\n", "", kBothPoints, kNoPositions, kZeroJury},
    {"NoPositionsExpectedOther", "5\r\n", "Vt<>EN\r\n", kFirstPoint, kNoPositions, "5\r\n\r\n"},
    {"EmptyAnswerExpectedZero", "", "", kBothPoints, kNoPositions, kZeroJury},
    // The bad token reads as 0, which must not pass for the expected 0.
    {"CostNotANumberExpectedZero", "zero\r\n", "", kNoPoint, kNoPositions, kZeroJury},
    {"WideSumNeverWrapsOntoTheCost", "1431655778\r\n1 2 3 4\r\n", "Vt<>EN\r\n", kFirstPoint,
     kLongStick, kLongJury},
    {"LongStickLeastCostOrder", "1431655778\r\n4 2 1 3\r\n", "", kBothPoints, kLongStick,
     kLongJury},
    {"JuryAnswerRestOfLineUnread", "20\r\n4 2 7\r\n", "", kBothPoints, kStick, "20 x y\r\n"},
    // The test input is read only for an answer that earned the first point.
    {"TestInputUnreadUnderAWrongCost", "21\r\n4 2 7\r\n", "", kNoPoint, nullptr},
};

// gtest shows a failing row by its name rather than its bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class AnswerOutcomeTest : public CutGraderTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerOutcomeTest, ConsoleAndPoints) {
  const AnswerCase& c = GetParam();
  LayOut(c.stick, c.jury, c.answer);
  const Outcome outcome = GradeOneTest();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.console, c.console);
  EXPECT_EQ(kit_testing::ReadBytes(Run() / "RUX.ERT"), c.points);
  EXPECT_EQ(kit_testing::ReadBytes(Run() / "RUX1.IDO"), kTimingReport);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerOutcomeTest, ::testing::ValuesIn(kAnswerCases),
                         CaseName<AnswerCase>);

struct JuryFaultCase {
  const char* name;
  const char* stick;  // null: the test input is missing
  std::string_view jury;
  std::string_view answer;
  int code;  // the exit status and the code in the report
};

const JuryFaultCase kJuryFaultCases[] = {
    {"JuryAnswerNotANumber", kStick, "twenty\r\n", "20\r\n4 2 7\r\n", 106},
    {"TestInputMissing", nullptr, kJury, "20\r\n4 2 7\r\n", 2},
    {"PositionCountTooLarge", "10\r\n200\r\n2 4 7\r\n", kJury, "20\r\n4 2 7\r\n", 201},
    {"PositionCountNegative", "10\r\n-1\r\n", kJury, "20\r\n4 2 7\r\n", 201},
    {"PositionNotANumber", "10\r\n3\r\n2 four 7\r\n", kJury, "20\r\n4 2 7\r\n", 106},
};

void PrintTo(const JuryFaultCase& c, std::ostream* out) { *out << c.name; }

class JuryFaultTest : public CutGraderTest, public ::testing::WithParamInterface<JuryFaultCase> {};

TEST_P(JuryFaultTest, StopsTheRunWithItsCode) {
  const JuryFaultCase& c = GetParam();
  LayOut(c.stick, c.jury, c.answer);
  const Outcome outcome = GradeOneTest();
  EXPECT_EQ(outcome.status, c.code);
  char code_digits[4];
  snprintf(code_digits, sizeof code_digits, "%03d", c.code);
  const std::regex report(std::string("Runtime error ") + code_digits +
                          " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  EXPECT_TRUE(std::regex_match(outcome.console, report)) << outcome.console;
  EXPECT_FALSE(fs::exists(Run() / "RUX.ERT"));
}

INSTANTIATE_TEST_SUITE_P(JuryFaults, JuryFaultTest, ::testing::ValuesIn(kJuryFaultCases),
                         CaseName<JuryFaultCase>);

// Every console line ends a checked step: a console that takes nothing stops the run.
TEST_F(CutGraderTest, ConsoleLineOnAFullDeviceIsAFatalStop) {
  LayOut(kStick, kJury, "20\r\n7 4 2\r\n");
  EXPECT_EQ(RunGrader(Run(), "/dev/full", {"tests", "1", "50"}), 101);
  EXPECT_FALSE(fs::exists(Run() / "RUX.ERT"));
  // A silent outcome writes nothing there, so the run ends normally.
  kit_testing::WriteBytes(Run() / "RUX1.KI", "20\r\n4 2 7\r\n");
  EXPECT_EQ(RunGrader(Run(), "/dev/full", {"tests", "1", "50"}), 0);
  EXPECT_EQ(kit_testing::ReadBytes(Run() / "RUX.ERT"), kBothPoints);
}

// The example contest in examples/rux, graded as doc/example.md shows it: every console line of
// the checker and of the frame, and both points.
TEST_F(CutGraderTest, GradesTheExampleContest) {
  const fs::path example = RUX_EXAMPLE_DIR;
  for (const fs::directory_entry& entry : fs::directory_iterator(example / "run")) {
    fs::copy_file(entry.path(), Run() / entry.path().filename());
  }
  EXPECT_EQ(RunGrader(Run(), root_ / "console", {(example / "tests").string(), "10", "50"}), 0);
  EXPECT_EQ(kit_testing::ReadBytes(root_ / "console"),
            "Vt<>EN\r\n"
            "<>\r\n"
            "nem benne 3 0\r\n"
            "RUX8.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n");
  EXPECT_EQ(kit_testing::ReadBytes(Run() / "RUX.ERT"),
            "  1  1  1  1  1  0  0  0  0  1\r\n"
            "  1  0  1  0  0  0  0  0  0  1\r\n");
  const std::pair<const char*, std::string_view> reports[] = {
      {"RUX1.IDO", "Futasi ido:   0.30 mp\r\n"},
      {"RUX4.IDO", "Futasi ido:   5.00 mp\r\n"},
      {"RUX7.IDO", "Futasi ido:   7.30 mp Idolimit tullepes! \r\n"},
      {"RUX9.IDO", " Megszakitva, Idolimit tullepes miatt! \r\n"},
      {"RUXa.IDO", "Futasi ido:   2.50 mp\r\n"},
  };
  for (const auto& [name, line] : reports)
    EXPECT_EQ(kit_testing::ReadBytes(Run() / name), line) << name;
}

}  // namespace
