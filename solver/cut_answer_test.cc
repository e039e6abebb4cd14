// Writing rux.ki as cut_solver does: the exact bytes of the cost line and the order of cuts, an
// earlier answer replaced, and the host's faults that stop the solver with their codes.
#include "solver/cut_answer.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>

#include "solver/cut_problem.h"
#include "solver/cut_solver.h"
#include "testing/failing_host.h"
#include "testing/scratch_directory.h"
#include "testing/stop_capture.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace solver {
namespace {

class WriteCutAnswerTest : public testing::Test {
 protected:
  void SetUp() override { static_cast<void>(textio::TakeIoError()); }
  void TearDown() override { static_cast<void>(textio::TakeIoError()); }

  // Reads "rux.be", solves it and writes "rux.ki", as the program does; the stop, or code 0.
  static textio::FatalStopped SolveUntilStop() {
    return kit_testing::StopOf([] {
             CutProblem problem;
             ReadCutInput(problem);
             CutSolution solution;
             SolveCutCosts(problem, solution);
             WriteCutAnswer(problem, solution);
           })
        .value_or(textio::FatalStopped{textio::kNoError, "", ""});
  }

  // The code of a stop, or 0.
  static textio::IoCode Solve() { return SolveUntilStop().code; }

  kit_testing::ScratchDirectory scratch_;
};

struct AnswerCase {
  const char* input;
  const char* answer;
};

TEST_F(WriteCutAnswerTest, WritesTheExactBytes) {
  const AnswerCase cases[] = {
      {"5\r\n0\r\n", "0\r\n\r\n"},
      {"10000\r\n1\r\n1\r\n", "10000\r\n1 \r\n"},
      {"10\r\n3\r\n2 4 7\r\n", "20\r\n4 2 7 \r\n"},
      {"3\r\n2\r\n1 2\r\n", "5\r\n1 2 \r\n"},  // a tie: the lower split wins
      {"4\r\n3\r\n1 2 3\r\n", "8\r\n2 1 3 \r\n"},
      {"100\r\n3\r\n25 50 75\r\n", "200\r\n50 25 75 \r\n"},
      // The same sets given unsorted: the answer names positions, so it is the same.
      {"10\r\n3\r\n7 2 4\r\n", "20\r\n4 2 7 \r\n"},
      {"3\r\n2\r\n2 1\r\n", "5\r\n1 2 \r\n"},
      {"4\r\n3\r\n3 1 2\r\n", "8\r\n2 1 3 \r\n"},
      {"100\r\n3\r\n75 25 50\r\n", "200\r\n50 25 75 \r\n"},
  };
  for (const AnswerCase& c : cases) {
    kit_testing::WriteBytes("rux.be", c.input);
    ASSERT_EQ(Solve(), textio::kNoError) << c.input;
    EXPECT_EQ(kit_testing::ReadBytes("rux.ki"), c.answer) << c.input;
  }
}

TEST_F(WriteCutAnswerTest, ReplacesAnEarlierAnswer) {
  kit_testing::WriteBytes("rux.ki", "an earlier answer that is longer than the new one\r\n");
  kit_testing::WriteBytes("rux.be", "10\r\n3\r\n2 4 7\r\n");
  ASSERT_EQ(Solve(), textio::kNoError);
  EXPECT_EQ(kit_testing::ReadBytes("rux.ki"), "20\r\n4 2 7 \r\n");
}

struct HostFaultCase {
  kit_testing::HostCall call;
  int error_number;
  textio::IoCode code;
};

// Faults the real disk cannot be made to show on demand; the others are end-to-end cases.
TEST_F(WriteCutAnswerTest, HostFaultsStopWithTheirCode) {
  const HostFaultCase cases[] = {
      {kit_testing::HostCall::kOpenForWriting, EMFILE, textio::kTooManyOpenFiles},
      {kit_testing::HostCall::kWrite, ENOSPC, textio::kDiskWriteError},
      {kit_testing::HostCall::kWrite, EDQUOT, textio::kDiskWriteError},
  };
  for (const HostFaultCase& c : cases) {
    static_cast<void>(textio::TakeIoError());
    kit_testing::WriteBytes("rux.be", "10\r\n3\r\n2 4 7\r\n");
    kit_testing::ScopedFailingHost host;
    host->FailCall(c.call, c.error_number);
    EXPECT_EQ(Solve(), c.code) << "errno " << c.error_number;
  }
}

// A file that cannot be opened stops with the same code for the test and for the answer; the
// place in the report tells which of the two it was.
TEST_F(WriteCutAnswerTest, OpeningTheAnswerStopsElsewhereThanOpeningTheTest) {
  kit_testing::WriteBytes("rux.be", "10\r\n3\r\n2 4 7\r\n");
  const auto stop_when_failing = [](kit_testing::HostCall call) {
    static_cast<void>(textio::TakeIoError());
    kit_testing::ScopedFailingHost host;
    host->FailCall(call, EACCES);
    return SolveUntilStop();
  };
  const textio::FatalStopped test_open = stop_when_failing(kit_testing::HostCall::kOpenForReading);
  const textio::FatalStopped answer_open =
      stop_when_failing(kit_testing::HostCall::kOpenForWriting);
  EXPECT_EQ(test_open.code, textio::kAccessDenied);
  EXPECT_EQ(answer_open.code, textio::kAccessDenied);
  EXPECT_NE(test_open.report, answer_open.report);
}

}  // namespace
}  // namespace solver
