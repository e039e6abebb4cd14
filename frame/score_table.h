// The score table: two points per test 1..15, the first for the right value and the second for a
// witness that attains it. Every point starts at 0; only a task checker changes one, and only to 1.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "test_files/test_files.h"

namespace frame {

struct TestPoints {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};

class ScoreTable {
 public:
  void AwardFirstPoint(std::uint8_t test) { At(test).first = 1; }
  void AwardSecondPoint(std::uint8_t test) { At(test).second = 1; }
  TestPoints PointsOf(std::uint8_t test) const { return points_.at(test - 1U); }

 private:
  TestPoints& At(std::uint8_t test) { return points_.at(test - 1U); }

  std::array<TestPoints, test_files::kMaxTests> points_{};
};

/// Writes the score table file in checked mode: line 1 the first points, line 2 the second
/// points of tests 1..test_count, each in a field of 3, each line ended by CR LF.
void WriteScoreTable(const ScoreTable& table, int test_count, std::string_view file_name);

}  // namespace frame
