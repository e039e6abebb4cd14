/*
 * Spells number tokens and walks a byte string by the token rules. ReadNumber skips blanks,
 * collects a token and has ReferenceSpell judge it; a token that spells nothing leaves a pending
 * code. Until TakeIoError clears that code, the reading methods leave the position where it is.
 */
#include "fuzz/support/reference_reader.h"

namespace fuzzing {
namespace {

constexpr std::uint8_t kEndMark = 0x1A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint16_t kInvalidNumber = 106;
constexpr std::size_t kMaxTokenBytes = 32;

bool IsBlank(std::uint8_t byte) { return byte <= 0x20 && byte != kEndMark; }

// 99 lies above both bases in use, so a byte that is neither digit nor letter gives -1, as does a
// letter too large for the base: 'g' is 16.
int DigitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The digits without their leading zeros, or nothing when a byte is no digit of the base.
std::optional<std::string_view> SignificantDigits(std::string_view digits, int base) {
  // Rejects a bare sign or "$". A token of zeros passes and comes back as an empty view, which
  // ValueOf turns into 0.
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (DigitValue(c, base) < 0) return std::nullopt;
  }
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// Callers limit the digits to 10 decimal or 8 hexadecimal, so the 64-bit value cannot overflow.
std::int64_t ValueOf(std::string_view digits, int base) {
  std::int64_t value = 0;
  for (const char c : digits) value = value * base + DigitValue(c, base);
  return value;
}

}  // namespace

std::optional<std::int32_t> ReferenceSpell(std::string_view bytes) {
  bool minus = false;
  if (bytes.starts_with('+') || bytes.starts_with('-')) {
    minus = bytes.starts_with('-');
    bytes.remove_prefix(1);
  }
  if (bytes.starts_with('$')) {
    const auto digits = SignificantDigits(bytes.substr(1), 16);
    // Eight hexadecimal digits are 32 bits.
    if (!digits || digits->size() > 8) return std::nullopt;
    std::uint32_t bits = static_cast<std::uint32_t>(ValueOf(*digits, 16));
    // Unsigned arithmetic makes the wrap well defined: "-$80000000" stays 0x80000000, which is
    // INT32_MIN.
    if (minus) bits = ~bits + 1U;
    return static_cast<std::int32_t>(bits);
  }
  const auto digits = SignificantDigits(bytes, 10);
  // 2147483648 has ten digits: anything longer cannot fit.
  if (!digits || digits->size() > 10) return std::nullopt;
  // The sign is applied before the range test, so 2147483648 fits only with a minus.
  const std::int64_t value = minus ? -ValueOf(*digits, 10) : ValueOf(*digits, 10);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t ReferenceParseNumber(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  return ReferenceSpell(text).value_or(0);
}

std::int32_t ReferenceReader::ReadNumber() {
  if (pending_ != 0) return 0;
  while (!AtEnd() && IsBlank(Peek())) ++position_;
  std::string token;
  // The end mark lies below 0x20, so it ends a token as a blank does. Bytes past the 32nd stay for
  // the next read.
  while (!AtEnd() && Peek() > 0x20 && token.size() < kMaxTokenBytes) {
    token += bytes_[position_];
    ++position_;
  }
  if (token.empty()) return 0;  // the end of the file or the end mark
  const auto value = ReferenceSpell(token);
  // The bad token has been consumed by now; reading resumes after it once the code is taken.
  if (!value) pending_ = kInvalidNumber;
  return value.value_or(0);
}

void ReferenceReader::SkipLine() {
  if (pending_ != 0) return;
  while (!AtEnd() && Peek() != kEndMark) {
    const std::uint8_t byte = Peek();
    ++position_;
    // A lone LF is passed over like any other byte.
    if (byte != kCarriageReturn) continue;
    if (!AtEnd() && Peek() == kLineFeed) ++position_;
    return;
  }
}

// Stops in front of the CR, which is left for SkipLine, but passes an LF as a blank.
bool ReferenceReader::SeekLineEnd() {
  if (pending_ != 0) return true;
  while (!AtEnd() && IsBlank(Peek()) && Peek() != kCarriageReturn) ++position_;
  return AtEnd() || Peek() == kCarriageReturn || Peek() == kEndMark;
}

std::uint16_t ReferenceReader::TakeIoError() {
  const std::uint16_t code = pending_;
  pending_ = 0;
  return code;
}

}  // namespace fuzzing
