// Number tokens and line ends. Blanks are 0x00..0x20 except the end mark 0x1A; a token is a run
// of 1 to 32 bytes above 0x20; a line ends only at CR, and an LF right after it belongs to that
// line end. The end mark is never passed. While an I/O error is pending, every read yields 0 (or
// true) and consumes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "textio/text_file.h"

namespace textio {

/// Longest token: a longer run of token bytes is read as several tokens.
inline constexpr std::size_t kMaxTokenBytes = 32;
inline constexpr std::uint8_t kEndMark = 0x1A;

/// Whether a byte belongs to a token: every byte above 0x20 does.
inline constexpr bool IsTokenByte(std::uint8_t byte) { return byte > 0x20; }

/// The next number token's value. 0 without error at the end of the file or in front of the end
/// mark; 0 with code 106 for a token that spells no number (the token stays consumed).
std::int32_t ReadNumber(TextFile& file);

/// Consumes up to and including the next CR, and an LF right after it; stops in front of the end
/// mark or at the end of the file.
void SkipLine(TextFile& file);

/// Consumes blanks other than CR, then tells whether the line ends here: true in front of CR,
/// in front of the end mark and at the end of the file; false in front of a token byte.
bool SeekLineEnd(TextFile& file);

/// How a run of ReadLineNumbers ended.
struct LineNumbers {
  std::size_t count = 0;    // numbers stored
  bool line_ended = false;  // SeekLineEnd held: the line ends here, or a code is pending
};

/// Reads the numbers that follow on the current line exactly as repeated SeekLineEnd and
/// ReadNumber would, one pair per number, and stores them in turn. Stops when SeekLineEnd holds
/// (line_ended; a code pending then came from seeking), when `values` is full, or after a
/// ReadNumber that left a code pending (the token stays consumed; it is not stored). A long line
/// of numbers is read in place, with no call per number.
LineNumbers ReadLineNumbers(TextFile& file, std::span<std::int32_t> values);

}  // namespace textio
