#include "testing/own_box.h"

#include <gtest/gtest.h>

#include <set>

namespace kit_testing {
namespace {

// Numbers far from every box a test names, so that no test process running beside holds them.
constexpr int kFirst = 5000;
constexpr int kCount = 3;

TEST(OwnNumberIn, NumbersHeldAtOnceAreNeverShared) {
  std::set<int> numbers;
  for (int holder = 0; holder < kCount; ++holder) {
    const int number = OwnNumberIn(kFirst, kCount);
    EXPECT_GE(number, kFirst);
    EXPECT_LT(number, kFirst + kCount);
    numbers.insert(number);
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kCount));
}

}  // namespace
}  // namespace kit_testing
