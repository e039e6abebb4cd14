// The comparison's bookkeeping: medians, and a wrong result that withholds every figure.
#include "bench/comparison.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace {

TEST(Median, TakesTheMiddleOrTheMeanOfTheTwoMiddleValues) {
  EXPECT_EQ(bench::Median({3}), 3);
  EXPECT_EQ(bench::Median({5, 1, 3}), 3);
  EXPECT_EQ(bench::Median({4, 1, 3, 2}), 2.5);
}

// Whatever the name, the program creates a file holding "  1\r\n", as the test below shows, so the
// expected bytes alone decide whether this contender comes out right or wrong.
bench::Contender Creating(const std::string& directory, const std::string& name,
                          const std::string& expected) {
  return {"create " + name,
          {KIT_BIN_DIR "/bench_open_read_create", "--", name},
          directory,
          {name},
          bench::ExpectExactly(directory, "", {{name, expected}})};
}

TEST(RunInterleaved, GivesFiguresOnlyForContendersWhoseEveryRunWasRight) {
  const kit_testing::ScratchDirectory scratch;
  const std::vector<bench::Figures> figures = bench::RunInterleaved(
      {Creating(scratch.path(), "a.txt", "  1\r\n"), Creating(scratch.path(), "b.txt", "  0\r\n")},
      3);
  ASSERT_EQ(figures.size(), 2U);
  EXPECT_EQ(figures[0].wrong, "");
  EXPECT_GT(figures[0].median_wall_seconds, 0);
  EXPECT_GT(figures[0].peak_kib, 0);
  // One contender going wrong leaves the other's figures alone. This complaint dates from the
  // warm-up run, after which the contender is skipped, and it shows CR LF as Printable escapes it.
  EXPECT_EQ(figures[1].wrong, "b.txt holds \"  1\\x0D\\x0A\", expected \"  0\\x0D\\x0A\"");
}

TEST(RunInterleaved, AProgramThatFailsIsAWrongResult) {
  const kit_testing::ScratchDirectory scratch;
  const bench::Contender missing{"read a missing file",
                                 {KIT_BIN_DIR "/bench_open_read_create", "missing.txt"},
                                 scratch.path(),
                                 {},
                                 bench::ExpectExactly(scratch.path(), "", {})};
  const std::vector<bench::Figures> figures = bench::RunInterleaved({missing}, 2);
  // The verdict looks at the status before the console, so the complaint names status 1; the empty
  // quotes mean that nothing reached standard output.
  EXPECT_EQ(figures[0].wrong, "exit status 1, console \"\"");
}

}  // namespace
