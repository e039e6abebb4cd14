// How a test's files are named: the jury's behind the prefix, the digits of tests 1..15, and the
// contestant's stem.
#include "test_files/test_files.h"

#include <gtest/gtest.h>

namespace test_files {
namespace {

TEST(TestFileName, JoinsThePrefixTheTaskTheDigitAndTheExtension) {
  EXPECT_EQ(TestFileName("tests\\", "RUX", 12, ".BE"), "tests\\RUXc.BE");
  EXPECT_EQ(TestFileName("", "KELPA", 1, ".KI"), "KELPA1.KI");
  EXPECT_EQ(TestFileName("", "KELPA", 9, ".RUN"), "KELPA9.RUN");
  EXPECT_EQ(TestFileName("", "KELPA", 15, ".STP"), "KELPAf.STP");
}

TEST(ContestantStem, IsTheTaskInLowerCase) {
  EXPECT_EQ(ContestantStem("KELPA"), "kelpa");
  EXPECT_EQ(ContestantStem("RUX"), "rux");
  EXPECT_EQ(ContestantStem("Task_2b"), "task_2b");
  EXPECT_EQ(ContestantStem(""), "");
}

}  // namespace
}  // namespace test_files
