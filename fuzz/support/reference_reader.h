// A second reading of number tokens, written to be obviously right rather than fast: one byte at
// a time over bytes held in memory. Fuzz targets run it beside the kit's reader and stop at the
// first disagreement. Same rules: blanks 0x00..0x20 but the end mark 0x1A, tokens of 1..32 bytes
// above 0x20, a line ends only at CR (an LF right after it is taken along), the end mark is never
// passed, and while a code is pending every read yields 0 (or true) and consumes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzing {

/// The value that exactly these bytes spell: optional sign, then decimal digits that fit 32-bit
/// signed, or "$" and hexadecimal digits that fit 32 bits (two's complement, negated with
/// wrap-around after "-"). Nothing when they spell no number.
std::optional<std::int32_t> ReferenceSpell(std::string_view bytes);

/// The command-line conversion: spaces (0x20 only) skipped, then the rest spelled whole; 0 when
/// it spells no number.
std::int32_t ReferenceParseNumber(std::string_view text);

class ReferenceReader {
 public:
  explicit ReferenceReader(std::string bytes) : bytes_(std::move(bytes)) {}

  std::int32_t ReadNumber();
  void SkipLine();
  bool SeekLineEnd();
  std::uint16_t TakeIoError();

  std::uint16_t pending() const { return pending_; }
  std::size_t position() const { return position_; }
  /// The bytes not consumed yet.
  std::string_view Rest() const { return std::string_view(bytes_).substr(position_); }

 private:
  bool AtEnd() const { return position_ >= bytes_.size(); }
  std::uint8_t Peek() const { return static_cast<std::uint8_t>(bytes_[position_]); }

  std::string bytes_;
  std::size_t position_ = 0;
  std::uint16_t pending_ = 0;
};

}  // namespace fuzzing
