// The driver's progress as a person reads it: one line per finished pair when standard error is
// not a terminal, and on a terminal one line redrawn in place that names the running pairs and
// estimates the time left.
#include "contest/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/captured_stream.h"

namespace contest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Progress::Clock::time_point kStart{};

TEST(Progress, WithoutATerminalEachFinishedPairIsALine) {
  kit_testing::CapturedStream out;
  Progress progress(out.file(), false, 3, 1, kStart);
  progress.PairFinished("anna KELPA: 19 points, 10 tests: 10 ok", 10, true);
  progress.Tick(kStart + seconds(5));
  progress.PairFailed("bela RUX: the grader stopped");
  progress.PairStopped("cili RUX: cut_grader was stopped by signal 2");
  progress.Close();
  EXPECT_EQ(out.Text(),
            "[2/3] anna KELPA: 19 points, 10 tests: 10 ok\n"
            "FAILED bela RUX: the grader stopped\n"
            "STOPPED cili RUX: cut_grader was stopped by signal 2\n");
}

TEST(Progress, OnATerminalTheLineNamesThePairsRunningAndTheTimeLeft) {
  struct Row {
    const char* what;
    std::size_t total;          // pairs in the run
    std::size_t finished;       // pairs finished by this run before the look
    milliseconds at;            // when the line is drawn
    const char* expected_tail;  // what follows "elapsed"
  };
  const Row rows[] = {
      {"no pair finished: no estimate", 3, 0, milliseconds(4000), "; running anna KELPA 3/10"},
      {"one pair in 4 s, three left", 4, 1, milliseconds(4000),
       ", about 0:12 left; running anna KELPA 3/10"},
      // 3 pairs in 0.9 s leave 0.3 s a pair: one more pair is under a second, yet not none.
      {"a fraction of a second left", 4, 3, milliseconds(900),
       ", about 0:01 left; running anna KELPA 3/10"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kit_testing::CapturedStream out;
    Progress progress(out.file(), true, row.total, 0, kStart);
    for (std::size_t n = 0; n < row.finished; ++n) progress.PairFinished("done", 10, true);
    progress.Running({"anna KELPA 3/10"}, 3);
    progress.Tick(kStart + row.at);
    const std::string text = out.Text();
    const std::string tail = std::string(row.expected_tail) + "\033[K";
    ASSERT_GE(text.size(), tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(text.front(), '\r') << "the line is redrawn in place";
  }
}

TEST(Progress, NamesAtMostThreeRunningPairs) {
  kit_testing::CapturedStream out;
  Progress progress(out.file(), true, 10, 0, kStart);
  progress.Running({"a KELPA 1/10", "b KELPA 2/10", "c RUX 1/10", "d RUX 4/10", "e RUX 5/10"}, 13);
  progress.Tick(kStart + seconds(1));
  EXPECT_NE(out.Text().find("; running a KELPA 1/10, b KELPA 2/10, c RUX 1/10 and 2 more"),
            std::string::npos)
      << out.Text();
}

TEST(Progress, OnATerminalRedrawsAtMostEveryTenthOfASecondAndEndsWithTheLastState) {
  kit_testing::CapturedStream out;
  Progress progress(out.file(), true, 2, 0, kStart);
  progress.Running({"anna KELPA 3/10"}, 3);
  progress.Tick(kStart + milliseconds(1000));
  EXPECT_FALSE(progress.RedrawDue(kStart + milliseconds(1050)));
  progress.PairFinished("anna KELPA", 10, true);
  progress.Tick(kStart + milliseconds(1050));
  EXPECT_EQ(out.Text().find("1 of 2 pairs"), std::string::npos) << "drawn too soon";
  progress.PairFinished("anna RUX", 10, true);
  progress.Tick(kStart + milliseconds(1070));
  progress.Close();
  EXPECT_EQ(out.Text().substr(out.Text().rfind('\r')),
            "\r2 of 2 pairs, 20 tests run, 0:01 elapsed\033[K\n")
      << "the last line drawn is the run's end, without the pairs that ran before it";
}

}  // namespace
}  // namespace contest
