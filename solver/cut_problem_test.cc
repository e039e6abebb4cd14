// Reading rux.be into the cut problem: the layout of the test, the positions sorted, and each
// check of the jury's input stopping at a place of its own with its code.
#include "solver/cut_problem.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "solver/cut_problem_testing.h"
#include "testing/failing_host.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace solver {
namespace {

// Copies entries 1 to N only, so the two ends and the unused entries after them stay out of the
// comparison. The braces choose the vector's constructor from two iterators, since an array
// iterator does not convert to a 16-bit number.
std::vector<std::int16_t> Positions(const CutProblem& problem) {
  return {problem.StickPoints.begin() + 1, problem.StickPoints.begin() + 1 + problem.CutCount};
}

using kit_testing::StopCode;

// The report of the stop that `step` makes, or "" when it completes.
std::string StopReport(const std::function<void()>& step) {
  const std::optional<textio::FatalStopped> stopped = kit_testing::StopOf(step);
  return stopped ? stopped->report : "";
}

struct SortCase {
  const char* what;
  std::int16_t length;
  std::vector<std::int16_t> as_read;
  std::vector<std::int16_t> sorted;  // empty with a stop
  textio::IoCode code;
};

TEST(SortCutPositionsTest, SortsOrStopsWith201) {
  // A bad position comes to light at the neighbour it fails to rise above once sorted. 4 0 7
  // becomes 0 4 7 and stops at point 1 against the left end; 11 4 becomes 4 11 and stops at the
  // right end, as 11 >= 10; 4 7 4 becomes 4 4 7 and stops at point 2.
  const SortCase cases[] = {
      {"increasing already", 10, {2, 4, 7}, {2, 4, 7}, textio::kNoError},
      {"decreasing", 10, {7, 4, 2}, {2, 4, 7}, textio::kNoError},
      {"mixed", 100, {50, 75, 25}, {25, 50, 75}, textio::kNoError},
      {"next to both ends", 3, {2, 1}, {1, 2}, textio::kNoError},
      {"no positions", 1, {}, {}, textio::kNoError},
      {"a position at 0", 10, {4, 0, 7}, {}, textio::kRangeCheck},
      {"a position at L", 10, {4, 10}, {}, textio::kRangeCheck},
      {"a position beyond L", 10, {11, 4}, {}, textio::kRangeCheck},
      {"two equal positions", 10, {4, 7, 4}, {}, textio::kRangeCheck},
      {"equal positions next to each other", 10, {5, 5}, {}, textio::kRangeCheck},
      {"every position equal", 3, {1, 1, 1}, {}, textio::kRangeCheck},
  };
  for (const SortCase& c : cases) {
    CutProblem problem = ProblemAsRead(c.length, c.as_read);
    EXPECT_EQ(StopCode([&] { SortCutPositions(problem); }), c.code) << c.what;
    // A stop leaves no sorted result to compare.
    if (c.code != textio::kNoError) continue;
    EXPECT_EQ(Positions(problem), c.sorted) << c.what;
    EXPECT_EQ(problem.StickPoints[0], 0) << c.what;
    // The right end sits at N + 1: entry 4 for three positions, entry 1 for none.
    EXPECT_EQ(problem.StickPoints[c.sorted.size() + 1], c.length) << c.what;
  }
}

// The pending I/O error is not tied to any one file object, so it is taken and dropped on both
// sides of each test; otherwise an error left by one test could surface at another's first
// CheckIo.
class ReadCutInputTest : public testing::Test {
 protected:
  void SetUp() override { static_cast<void>(textio::TakeIoError()); }
  void TearDown() override { static_cast<void>(textio::TakeIoError()); }

  kit_testing::ScratchDirectory scratch_;
};

struct ReadCase {
  const char* what;
  std::string input;
  std::int16_t length;
  // Expected in sorted order, not in the order of the input.
  std::vector<std::int16_t> positions;
};

TEST_F(ReadCutInputTest, ReadsTheTestLayout) {
  // Only the first token of the length and count lines counts, so "3 99" gives 3, while the
  // positions may run on over any number of lines. With a count of 0 the position loop makes no
  // pass, so the x after it does no harm.
  const ReadCase cases[] = {
      {"one line each", "10\r\n3\r\n2 4 7\r\n", 10, {2, 4, 7}},
      {"a token after L and after N is skipped", "10 3\r\n3 99\r\n2 4 7\r\n", 10, {2, 4, 7}},
      {"positions over several lines", "10\r\n3\r\n2\r\n4 7\r\n", 10, {2, 4, 7}},
      {"blank lines and tabs", "\r\n10\r\n\r\n3\r\n\t2\r\n\r\n 4\t7", 10, {2, 4, 7}},
      {"tokens after the last position are not read", "10\r\n2\r\n2 4 x y\r\n", 10, {2, 4}},
      {"positions are sorted", "100\r\n3\r\n75 25 50\r\n", 100, {25, 50, 75}},
      {"no positions, nothing more is read", "5\r\n0\r\nx\r\n", 5, {}},
      {"the longest stick", "10000\r\n1\r\n9999\r\n", 10000, {9999}},
      {"hexadecimal tokens", "$A\r\n+2\r\n$7 +0004\r\n", 10, {4, 7}},
  };
  for (const ReadCase& c : cases) {
    kit_testing::WriteBytes("rux.be", c.input);
    CutProblem problem;
    // A stop leaves the problem partly filled, so the test ends here rather than compare its
    // fields.
    ASSERT_EQ(StopCode([&] { ReadCutInput(problem); }), textio::kNoError) << c.what;
    EXPECT_EQ(problem.Length, c.length) << c.what;
    EXPECT_EQ(Positions(problem), c.positions) << c.what;
    EXPECT_EQ(problem.StickPoints[0], 0) << c.what;
    EXPECT_EQ(problem.StickPoints[c.positions.size() + 1], c.length) << c.what;
  }
}

// The stated count and the number of positions written are separate, so a file can promise more
// than it holds: (255, 3) writes 255 and then 1 2 3. The positions rise from 1 on a stick of
// 10000, so the sort finds no fault in them and a stop must come from the count.
std::string CountThenPositions(int count, int positions) {
  std::string input = "10000\r\n" + std::to_string(count) + "\r\n";
  for (int i = 1; i <= positions; ++i) input += std::to_string(i) + " ";
  return input + "\r\n";
}

// The place in the report tells which check stopped the run.
TEST_F(ReadCutInputTest, CountsAboveTheTableStopWhereTheyOverflowIt) {
  const auto report_for = [](const std::string& input) {
    kit_testing::WriteBytes("rux.be", input);
    return StopReport([] {
      CutProblem problem;
      ReadCutInput(problem);
    });
  };
  // 256 fails the count's own range check before any position is read, so none is written.
  const std::string above_255 = report_for(CountThenPositions(256, 0));
  const std::string at_102nd = report_for(CountThenPositions(102, 102));
  // 101 positions fill entries 1 to 101, and the stop comes only when the right end needs entry
  // 102.
  const std::string at_right_end = report_for(CountThenPositions(101, 101));
  for (const std::string* report : {&above_255, &at_102nd, &at_right_end}) {
    EXPECT_EQ(report->substr(0, 17), "Runtime error 201");
  }
  // All three carry code 201, so only the place can set them apart. The message from TooManyCuts
  // names the count, so the equalities below hold only while the report leaves that message out.
  EXPECT_NE(above_255, at_102nd);
  EXPECT_NE(at_102nd, at_right_end);
  EXPECT_NE(above_255, at_right_end);
  // 255 is read and then stops at the 102nd position, even when the file holds fewer.
  EXPECT_EQ(report_for(CountThenPositions(255, 3)), at_102nd);
  // The index check comes before the step's CheckIo: a 102nd token that is no number is 201.
  EXPECT_EQ(report_for(CountThenPositions(200, 101) + "x\r\n"), at_102nd);
}

// "XXXX:XXXX" out of "Runtime error NNN at XXXX:XXXX.\r\n".
std::string PlaceOf(const std::string& report) {
  // Without " at ", as in the empty report of a completed run, the place is empty. Otherwise it is
  // the nine characters after those four.
  const std::size_t at = report.find(" at ");
  return at == std::string::npos ? "" : report.substr(at + 4, 9);
}

enum class Planted { kFile, kNoFile, kDirectory };

struct StopCase {
  const char* what;
  Planted planted;
  // Written only for kFile; the other rows leave it empty.
  std::string input;
  textio::IoCode code;
  const char* check;  // rows naming the same check stop at the same place, others elsewhere
};

// Stops with the same code tell their checks apart only by the place in the report.
TEST_F(ReadCutInputTest, EachCheckStopsAtItsOwnPlace) {
  // A position is checked twice: on reading against 0 to 10000, and after sorting against the
  // stick itself. On a stick of 10, 10001 therefore stops at "position", while 11 and 0 pass the
  // first check and stop at "sort".
  const StopCase cases[] = {
      {"no rux.be", Planted::kNoFile, "", textio::kFileNotFound, "open"},
      {"rux.be is a directory", Planted::kDirectory, "", textio::kAccessDenied, "open"},
      {"an empty file", Planted::kFile, "", textio::kRangeCheck, "L"},
      {"L no number", Planted::kFile, "x\r\n0\r\n", textio::kRangeCheck, "L"},
      {"L 0", Planted::kFile, "0\r\n0\r\n", textio::kRangeCheck, "L"},
      {"L 10001", Planted::kFile, "10001\r\n0\r\n", textio::kRangeCheck, "L"},
      {"N -1", Planted::kFile, "10\r\n-1\r\n", textio::kRangeCheck, "N"},
      {"N 256", Planted::kFile, "10\r\n256\r\n", textio::kRangeCheck, "N"},
      {"N no number", Planted::kFile, "10\r\nx\r\n", textio::kInvalidNumber, "N read"},
      {"a position -1", Planted::kFile, "10\r\n2\r\n3 -1\r\n", textio::kRangeCheck, "position"},
      {"a position 10001", Planted::kFile, "10\r\n1\r\n10001\r\n", textio::kRangeCheck, "position"},
      {"a position no number", Planted::kFile, "10\r\n2\r\n3 x\r\n", textio::kInvalidNumber,
       "position read"},
      {"N 102", Planted::kFile, CountThenPositions(102, 102), textio::kRangeCheck, "index"},
      {"N 255, three positions", Planted::kFile, CountThenPositions(255, 3), textio::kRangeCheck,
       "index"},
      {"N 101", Planted::kFile, CountThenPositions(101, 101), textio::kRangeCheck, "right end"},
      {"a position 0", Planted::kFile, "10\r\n2\r\n3 0\r\n", textio::kRangeCheck, "sort"},
      {"a position at L", Planted::kFile, "10\r\n1\r\n10\r\n", textio::kRangeCheck, "sort"},
      {"a position beyond L", Planted::kFile, "10\r\n1\r\n11\r\n", textio::kRangeCheck, "sort"},
      {"two equal positions", Planted::kFile, "10\r\n3\r\n4 7 4\r\n", textio::kRangeCheck, "sort"},
      // Missing positions read as 0, which lies on the stick's left end.
      {"positions missing", Planted::kFile, "10\r\n3\r\n2 4\r\n", textio::kRangeCheck, "sort"},
  };
  std::vector<std::string> places;
  for (const StopCase& c : cases) {
    // Each row gets a directory of its own, so the directory named rux.be in one row cannot stand
    // in the way of the file the next row writes.
    kit_testing::ScratchDirectory row_scratch;
    if (c.planted == Planted::kFile) kit_testing::WriteBytes("rux.be", c.input);
    if (c.planted == Planted::kDirectory) {
      ASSERT_EQ(mkdir("rux.be", 0755), 0) << c.what;
    }
    // A run that completes becomes kNoError with an empty report, so the row fails on its code
    // instead of reading an empty optional.
    const textio::FatalStopped stop = kit_testing::StopOf([] {
                                        CutProblem problem;
                                        ReadCutInput(problem);
                                      }).value_or(textio::FatalStopped{textio::kNoError, "", ""});
    EXPECT_EQ(stop.code, c.code) << c.what;
    // Added for every row, even after a wrong code, so that places[a] belongs to cases[a].
    places.push_back(PlaceOf(stop.report));
  }
  const std::size_t rows = std::size(cases);
  for (std::size_t a = 0; a < rows; ++a) {
    for (std::size_t b = a + 1; b < rows; ++b) {
      // Made a string so that the text is compared, not the pointers.
      const bool same_check = std::string(cases[a].check) == cases[b].check;
      // Checks both directions: "L 0" and "L 10001" must share a place, "N 256" and "N no number"
      // must not. The length and the count go through the same ReadLineValue, so their range
      // checks differ in place only because it passes on its caller's file and line.
      EXPECT_EQ(places[a] == places[b], same_check)
          << cases[a].what << " at " << places[a] << ", " << cases[b].what << " at " << places[b];
    }
  }
}

TEST_F(ReadCutInputTest, OpeningFailuresStopWithTheirCode) {
  // This input is valid and would read without a stop, so the code expected below can come only
  // from the planted EMFILE.
  kit_testing::WriteBytes("rux.be", "10\r\n0\r\n");
  kit_testing::ScopedFailingHost host;
  host->FailCall(kit_testing::HostCall::kOpenForReading, EMFILE);
  CutProblem problem;
  EXPECT_EQ(StopCode([&] { ReadCutInput(problem); }), textio::kTooManyOpenFiles);
}

}  // namespace
}  // namespace solver
