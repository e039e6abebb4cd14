// Counts agree with their nouns: one alone is singular; none, many and negative counts plural.
#include "cli/counted.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(CountedTest, OneAloneIsSingular) {
  const struct {
    std::int64_t count;
    const char* noun;
    const char* text;
  } cases[] = {
      {1, "point", "1 point"},
      {0, "error", "0 errors"},
      {2, "warning", "2 warnings"},
      {11, "test", "11 tests"},
      {21, "point", "21 points"},
      {-1, "point", "-1 points"},
      {4294967297, "test", "4294967297 tests"},
  };
  for (const auto& c : cases) EXPECT_EQ(Counted(c.count, c.noun), c.text) << c.count;
}

}  // namespace
}  // namespace cli
