#include "solver/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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
    textio::FatalStopObserver observer;
    try {
      CheckedAdd(row.a, row.b);
      ADD_FAILURE() << row.a << " + " << row.b << " did not stop";
    } catch (const textio::FatalStopped& stop) {
      EXPECT_EQ(stop.code, textio::kArithmeticOverflow) << row.a << " + " << row.b;
    }
  }
}

TEST(CheckedArithmeticTest, DifferencesOutsideTheRangeStopWith215) {
  const Operands rows[] = {{kMin, 1}, {kMax, -1}, {0, kMin}, {kMin, kMax}, {kMax, kMin}};
  for (const Operands& row : rows) {
    textio::FatalStopObserver observer;
    try {
      CheckedSubtract(row.a, row.b);
      ADD_FAILURE() << row.a << " - " << row.b << " did not stop";
    } catch (const textio::FatalStopped& stop) {
      EXPECT_EQ(stop.code, textio::kArithmeticOverflow) << row.a << " - " << row.b;
    }
  }
}

// The report names the place of the calculation, not of the helper.
TEST(CheckedArithmeticTest, StopIsReportedAtTheCallersPlace) {
  textio::FatalStopObserver observer;
  const int line = __LINE__ + 2;
  try {
    CheckedAdd(kMax, 1);
    ADD_FAILURE() << "did not stop";
  } catch (const textio::FatalStopped& stop) {
    EXPECT_EQ(stop.report, textio::RunTimeErrorReport(textio::kArithmeticOverflow, __FILE__, line));
  }
}

}  // namespace
}  // namespace solver
