// The solver's 32-bit sums and differences: exact while they fit, a fatal stop with 215 reported
// at the caller's place as soon as they leave the range.
#include "solver/checked_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "testing/stop_capture.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"

namespace solver {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Each row that stops leaves the 32-bit range by exactly one step, in either direction.
TEST(CheckedArithmeticTest, ResultsThatFitAreExactAndOthersStopWith215) {
  struct Row {
    char operation;  // '+' or '-'
    std::int32_t a;
    std::int32_t b;
    std::optional<std::int32_t> result;  // nothing: the calculation stops with 215
  };
  const Row rows[] = {
      {'+', 2, 3, 5},        {'+', kMax - 1, 1, kMax},
      {'+', kMin, kMax, -1}, {'+', kMin + 1, -1, kMin},
      {'-', 2, 3, -1},       {'-', kMin + 1, 1, kMin},
      {'-', -1, kMin, kMax}, {'-', kMax, kMax, 0},
      {'+', kMax, 1, {}},    {'+', 1, kMax, {}},
      {'+', kMin, -1, {}},   {'+', kMax, kMax, {}},
      {'+', kMin, kMin, {}}, {'-', kMin, 1, {}},
      {'-', kMax, -1, {}},   {'-', 0, kMin, {}},
      {'-', kMin, kMax, {}}, {'-', kMax, kMin, {}},
  };
  for (const Row& row : rows) {
    std::int32_t result = 0;
    const textio::IoCode code = kit_testing::StopCode([&] {
      result = row.operation == '+' ? CheckedAdd(row.a, row.b) : CheckedSubtract(row.a, row.b);
    });
    if (row.result) {
      EXPECT_EQ(code, textio::kNoError) << row.a << ' ' << row.operation << ' ' << row.b;
      EXPECT_EQ(result, *row.result) << row.a << ' ' << row.operation << ' ' << row.b;
    } else {
      EXPECT_EQ(code, textio::kArithmeticOverflow) << row.a << ' ' << row.operation << ' ' << row.b;
    }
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
