// The word meant by a slip: near enough to be one, and no guess where none is.
#include "cli/nearest_word.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(NearestWord, FindsTheWordASlipMeantAndNoneForAnotherWord) {
  const std::vector<std::string> keys{"name", "grader", "tests", "count", "limit", "memory",
                                      "processes", "program"};
  const struct {
    const char* word;
    std::optional<std::string> meant;
  } cases[] = {
      {"limt", "limit"},        // a letter left out
      {"limits", "limit"},      // one added
      {"memroy", "memory"},     // two swapped
      {"Count", "count"},       // letter case aside
      {"proces", std::nullopt},  // too far: three letters short
      {"graders", "grader"},
      {"time", std::nullopt},   // another word altogether
      {"nam", "name"},
      {"x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestWord(c.word, keys), c.meant) << c.word;
  EXPECT_EQ(NearestWord("--job", {"--jobs", "--only"}), "--jobs");
}

}  // namespace
}  // namespace cli
