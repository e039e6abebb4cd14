// The RUX test input: the stick length L on the first line, the position count N on the next,
// then N cut positions grouped over lines in any way. These are the jury's files, so every step
// is checked: a file that cannot be read, a token that is no number or a count outside
// 0..MaxPositions - 1 is a fatal stop with its code, never a cost to the contestant.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cut {

/// The task's name: the first part of every file name of its tests and answers.
inline constexpr std::string_view kTaskName = "RUX";

/// Room in the position table. N cuts leave N + 1 pieces and the piece table has the same room,
/// so a test holds at most MaxPositions - 1 positions.
inline constexpr int MaxPositions = 200;
inline constexpr int MaxPositionCount = MaxPositions - 1;

/// One RUX test. Entry i of the test's positions (1..N) is Positions[i - 1]; entries above N are
/// left as they were.
struct StickTest {
  std::int32_t StickLength = 0;
  std::int32_t PositionCount = 0;
  std::array<std::int32_t, MaxPositions> Positions{};
};

/// Reads test `test` (1..15) from test_prefix + "RUX" + test digit + ".BE" into `stick`. Text
/// after L and after N on their lines is skipped; nothing after the N-th position is read.
void ReadStickTest(std::string_view test_prefix, std::uint8_t test, StickTest& stick);

}  // namespace cut
