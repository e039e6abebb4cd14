// Replaying a contestant's cuts on the jury's stick: the verdict on each order of cuts, the cost
// it adds up to (beyond 32 bits where a wasteful order needs it), and the positions used up; and
// the reason the check gives for each point an answer does not earn.
#include "cut/cut_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"
#include "textio/io_error.h"

namespace cut {
namespace {

// Copies the positions to the front of the table in the order given; the entries above N stay 0
// from StickTest's own initialiser. std::copy checks no bound, so a list may hold at most
// MaxPositions entries.
StickTest Stick(std::int32_t length, std::initializer_list<std::int32_t> positions) {
  StickTest stick;
  stick.StickLength = length;
  stick.PositionCount = static_cast<std::int32_t>(positions.size());
  std::copy(positions.begin(), positions.end(), stick.Positions.begin());
  return stick;
}

CutList Cuts(std::initializer_list<std::int32_t> cuts) {
  // The braces zero the entries after the listed cuts; without them std::array would leave those
  // indeterminate.
  CutList list{};
  std::copy(cuts.begin(), cuts.end(), list.begin());
  return list;
}

// TotalCost counts only the cuts accepted before a rejected one, so a case whose first cut is
// rejected expects 0.
struct ReplayCase {
  const char* name;
  StickTest stick;
  CutList cuts;
  ReplayVerdict verdict;
  std::int32_t cut_number;  // of the rejected cut
  std::int32_t cut_value;
  std::int64_t TotalCost;
};

TEST(ReplayCutsTest, VerdictsAndCosts) {
  using enum ReplayVerdict;
  // Cutting at 4 costs 10 and leaves pieces of 4 and 6; then 2 costs 4 and 7 costs 6, 20 in all.
  // In the order 7, 4, 2 the costs are 10, 7 and 4, so 21.
  const StickTest ten = Stick(10, {2, 4, 7});
  // A cut of 0 gets either verdict. Before any accepted cut no entry is 0, so the search finds
  // nothing; once 4 is accepted its entry has become 0, so the search matches it and the piece
  // test rejects the cut instead. In 4, 2, 0 that happens at cut 3, after costs of 10 + 4.
  const ReplayCase cases[] = {
      {"least-cost order", ten, Cuts({4, 2, 7}), kAllCutsPassed, 0, 0, 10 + 4 + 6},
      {"wasteful order", ten, Cuts({7, 4, 2}), kAllCutsPassed, 0, 0, 10 + 7 + 4},
      {"left to right", ten, Cuts({2, 4, 7}), kAllCutsPassed, 0, 0, 10 + 8 + 6},
      {"no positions", Stick(10, {}), Cuts({}), kAllCutsPassed, 0, 0, 0},
      {"a position cut twice", ten, Cuts({4, 4, 7}), kNoUnusedPosition, 2, 4, 10},
      {"0 before any accepted cut", ten, Cuts({0, 4, 2}), kNoUnusedPosition, 1, 0, 0},
      {"negative", ten, Cuts({-4, 2, 7}), kNoUnusedPosition, 1, -4, 0},
      {"the stick's end", ten, Cuts({10, 2, 7}), kNoUnusedPosition, 1, 10, 0},
      {"not in the list", ten, Cuts({4, 5, 7}), kNoUnusedPosition, 2, 5, 10},
      {"0 finds a used entry", ten, Cuts({4, 0, 7}), kInsideNoPiece, 2, 0, 10},
      {"answer ended: missing cut reads 0", ten, Cuts({4, 2, 0}), kInsideNoPiece, 3, 0, 14},
      // Tests a sane jury never gives, but which must not fool the replay.
      {"jury lists a position twice", Stick(10, {5, 5}), Cuts({5, 5}), kInsideNoPiece, 2, 5, 10},
      {"jury position beyond the stick", Stick(10, {12}), Cuts({12}), kInsideNoPiece, 1, 12, 0},
      {"negative stick length", Stick(-5, {-2}), Cuts({-2}), kInsideNoPiece, 1, -2, 0},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The replay overwrites the positions it uses, so it works on a copy of the case's stick.
    StickTest stick = c.stick;
    const ReplayResult result = ReplayCuts(stick, c.cuts);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.TotalCost, c.TotalCost);
    if (c.verdict != kAllCutsPassed) {
      EXPECT_EQ(result.cut_number, c.cut_number);
      EXPECT_EQ(result.cut_value, c.cut_value);
    }
  }
}

TEST(ReplayCutsTest, UsedPositionsAreOverwrittenWithZero) {
  // The first 4 is accepted and its entry becomes 0; the second 4 finds no match and ends the
  // replay, which is why 7 is still in the table.
  StickTest stick = Stick(10, {2, 4, 7});
  stick.Positions[3] = 99;  // above N: neither searched nor touched
  EXPECT_EQ(ReplayCuts(stick, Cuts({4, 4, 7})).verdict, ReplayVerdict::kNoUnusedPosition);
  EXPECT_EQ(std::vector<std::int32_t>(stick.Positions.begin(), stick.Positions.begin() + 4),
            (std::vector<std::int32_t>{2, 0, 7, 99}));
  // The same stick again, still with a count of 3: 99 is in the table at index 3 but outside the
  // searched entries.
  EXPECT_EQ(ReplayCuts(stick, Cuts({99})).verdict, ReplayVerdict::kNoUnusedPosition);
}

TEST(ReplayCutsTest, TheLongestStickCutWastefullyNeedsMoreThan32Bits) {
  // 199 cuts from the left end of a stick of 2^31 - 1: cut k costs L - (k - 1).
  constexpr std::int64_t kLength = 2147483647;
  constexpr std::int64_t kCuts = 199;
  StickTest stick;
  stick.StickLength = static_cast<std::int32_t>(kLength);
  stick.PositionCount = static_cast<std::int32_t>(kCuts);
  CutList cuts{};
  // Ascending cuts from the left keep the long right-hand piece whole for the next cut, so each
  // cut costs nearly the full length.
  for (std::int32_t k = 1; k <= kCuts; ++k) {
    stick.Positions[static_cast<std::size_t>(k - 1)] = k;
    cuts[static_cast<std::size_t>(k - 1)] = k;
  }
  const ReplayResult result = ReplayCuts(stick, cuts);
  EXPECT_EQ(result.verdict, ReplayVerdict::kAllCutsPassed);
  // The sum of k - 1 over 199 cuts is 199 * 198 / 2 = 19701, so the expected total is 427349245753
  // - 19701 = 427349226052.
  EXPECT_EQ(result.TotalCost, kCuts * kLength - kCuts * (kCuts - 1) / 2);
}

// Checks test 1 of the stick of 10 with positions 2 4 7 (least cost 20) as the frame calls the
// checker, with a sink for its reasons; returns the reason with its place.
std::string ReasonFor(const std::string& answer) {
  // Declared first, so it is destroyed last, after the run and the console file that use files
  // inside it.
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("RUX1.KI", answer);
  kit_testing::WriteBytes("tests/RUX1.KI", "20\r\n4 2 7\r\n");
  kit_testing::WriteBytes("tests/RUX1.BE", "10\r\n3\r\n2 4 7\r\n");
  frame::GradingRun run;
  frame::ReasonLog reasons;
  // The run keeps only a pointer, so the log must live until the check is over.
  run.reasons = &reasons;
  run.test_prefix = "tests\\";
  textio::OpenForReading(run.contestant_answer, "RUX1.KI");
  textio::OpenForReading(run.jury_answer, "tests\\RUX1.KI");
  textio::TextFile console;
  textio::OpenForWriting(console, "console.txt");
  // A failed open stops here, before the checker could take the error for a fault in the answer.
  textio::CheckIo();
  CheckCutAnswerOn(run, 1, console);
  EXPECT_FALSE(textio::IoErrorPending()) << "the checker left an error for the frame";
  textio::CloseFile(console);
  const auto& reason = reasons.Of(1);
  const frame::TestPoints points = run.scores.PointsOf(1);
  // Two points are the most a test earns, so a reason must be present exactly when the sum is
  // below 2.
  EXPECT_EQ(reason.has_value(), points.first + points.second < 2) << "a reason for each loss";
  return reason ? frame::DescribeReason(*reason, answer).WithPlace() : "";
}

TEST(CutReasonTest, EveryPointNotEarnedHasItsReasonAndPlace) {
  struct Row {
    std::string answer;
    std::string reason;
  };
  // One reason is kept even when both points are lost: 21 with cuts 7 4 2 reports the wrong value,
  // although the cuts do cost 21. The verdict kNoUnusedPosition splits into two texts, since 5
  // never was a position while a second 4 names one already cut. After a final CR LF the end of
  // the answer counts as column 1 of the next line.
  const Row rows[] = {
      {"20\r\n4 2 7\r\n", ""},
      {"21\r\n7 4 2\r\n", "value 21, expected 20 (line 1, column 1)"},
      {"", "no value: the answer is empty (line 1, column 1)"},
      {"twenty\r\n4 2 7\r\n", "the value is not a number (line 1, column 1)"},
      {"20\n4 2 7\n", "line 1 ends with LF, not CR LF"},
      {"20 4 2 7\r\n", "more follows the value on its line (line 1, column 4)"},
      {"20\r\n7 4 2\r\n", "the cuts cost 21, the value says 20"},
      {"20\r\n4 5 7\r\n", "cut at 5 is not a position (line 2, column 3)"},
      {"20\r\n4\r\n4 7\r\n", "cut 2 at 4 cuts a position already cut (line 3, column 1)"},
      {"20\r\n4 x 7\r\n", "cut 2 is not a number (line 2, column 3)"},
      {"20\r\n4 0 7\r\n", "cut 2 at 0 lies inside no piece (line 2, column 3)"},
      {"20\r\n4 2\r\n", "the answer ends before cut 3 of 3 (line 3, column 1)"},
      {"20\r\n", "the answer ends before cut 1 of 3 (line 2, column 1)"},
  };
  for (const Row& row : rows) EXPECT_EQ(ReasonFor(row.answer), row.reason) << row.answer;
}

}  // namespace
}  // namespace cut
