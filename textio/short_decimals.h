// The tuned fast paths of number reading: a short decimal converted in place, and the numbers of
// a line that stand one space apart read a run at a time, the commonest ones a word at a time.
// Each path takes only bytes whose reading it is sure of and yields exactly what the plain rule
// of number_token.cc yields for them; every other form is left to that rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "textio/number_token.h"
#include "textio/text_file.h"

namespace textio {

/// Most tokens of a path or a test input are decimals this short; they need no overflow test.
inline constexpr std::ptrdiff_t kShortDecimalDigits = 8;
/// What ShortDecimalLength may look at: the digits and the byte after them.
inline constexpr std::ptrdiff_t kShortDecimalBytes = kShortDecimalDigits + 1;

/// The length of a token of 1 to 8 decimal digits at `start` that a blank or the end mark ends,
/// or 0 for any other token; its value goes to `value`. The caller ensures that
/// kShortDecimalBytes bytes from `start` are held. One predictable branch per digit is cheaper
/// here than converting whole words, whose result the next token would wait for.
inline std::ptrdiff_t ShortDecimalLength(const std::uint8_t* start, std::uint32_t& value) {
  std::uint32_t number = start[0] - unsigned{'0'};
  if (number > 9) return 0;
  std::ptrdiff_t length = 1;
  for (; length < kShortDecimalDigits; ++length) {
    const std::uint32_t digit = start[length] - unsigned{'0'};
    if (digit > 9) break;
    number = number * 10 + digit;
  }
  if (IsTokenByte(start[length])) return 0;
  value = number;
  return length;
}

/// Stores, from values[count] on, the numbers that stand each after one space as short decimals
/// within the bytes held: what SeekLineEnd and ReadNumber would yield. Stops at any other blank
/// or token, which it leaves to the plain rule, and when `values` is full. Returns the new
/// count.
std::size_t ReadSpacedShortDecimals(TextFile& file, std::span<std::int32_t> values,
                                    std::size_t count);

}  // namespace textio
