#include "solver/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "testing/stop_capture.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"

namespace solver {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Operands {
  std::int32_t a;
  std::int32_t b;
};

TEST(CheckedArithmeticTest, ResultsThatFitAreExact) {
  EXPECT_EQ(CheckedAdd(2, 3), 5);
  EXPECT_EQ(CheckedAdd(kMax - 1, 1), kMax);
  EXPECT_EQ(CheckedAdd(kMin, kMax), -1);
  EXPECT_EQ(CheckedAdd(kMin + 1, -1), kMin);
  EXPECT_EQ(CheckedSubtract(2, 3), -1);
  EXPECT_EQ(CheckedSubtract(kMin + 1, 1), kMin);
  EXPECT_EQ(CheckedSubtract(-1, kMin), kMax);
  EXPECT_EQ(CheckedSubtract(kMax, kMax), 0);
}

// Each row leaves the 32-bit range by exactly one step, in either direction.
TEST(CheckedArithmeticTest, SumsOutsideTheRangeStopWith215) {
  const Operands rows[] = {{kMax, 1}, {1, kMax}, {kMin, -1}, {kMax, kMax}, {kMin, kMin}};
  for (const Operands& row : rows) {
    EXPECT_EQ(kit_testing::StopCode([&] { CheckedAdd(row.a, row.b); }), textio::kArithmeticOverflow)
        << row.a << " + " << row.b;
  }
}

TEST(CheckedArithmeticTest, DifferencesOutsideTheRangeStopWith215) {
  const Operands rows[] = {{kMin, 1}, {kMax, -1}, {0, kMin}, {kMin, kMax}, {kMax, kMin}};
  for (const Operands& row : rows) {
    EXPECT_EQ(kit_testing::StopCode([&] { CheckedSubtract(row.a, row.b); }),
              textio::kArithmeticOverflow)
        << row.a << " - " << row.b;
  }
}

// The report names the place of the calculation, not of the helper.
TEST(CheckedArithmeticTest, StopIsReportedAtTheCallersPlace) {
  const int line = __LINE__ + 1;
  const auto stopped = kit_testing::StopOf([] { CheckedAdd(kMax, 1); });
  ASSERT_TRUE(stopped) << "did not stop";
  EXPECT_EQ(stopped->report,
            textio::RunTimeErrorReport(textio::kArithmeticOverflow, __FILE__, line));
}

}  // namespace
}  // namespace solver
