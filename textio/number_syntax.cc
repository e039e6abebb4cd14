/*
 * Turns the bytes of one token into a 32-bit value. SpellNumber strips a single sign, then a
 * leading $ sends the rest to the hexadecimal routine and anything else to the decimal one. Both
 * reject an empty rest, a foreign byte or a value out of range, so a lone sign spells nothing.
 */
#include "textio/number_syntax.h"

namespace textio {
namespace {

constexpr std::uint64_t kLargestMagnitude = 2147483648ULL;  // of -2147483648
constexpr std::uint64_t kLargestHex = 0xFFFFFFFFULL;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::int32_t> SpellHexadecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checking after each digit keeps the 64-bit value from overflowing, however many digits
    // follow; leading zeros cost nothing.
    if (value > kLargestHex) return std::nullopt;
  }
  // The 32 bits are a two's-complement value; "-" negates it with wrap-around ("-$1" is -1).
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0U - bits;
  return static_cast<std::int32_t>(bits);
}

std::optional<std::int32_t> SpellDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > kLargestMagnitude) return std::nullopt;
  }
  // The loop lets 2147483648 through for the sake of -2147483648; without the minus it is one
  // above the largest int32.
  if (!negative && magnitude == kLargestMagnitude) return std::nullopt;
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> SpellNumber(std::string_view bytes) {
  bool negative = false;
  if (!bytes.empty() && (bytes.front() == '+' || bytes.front() == '-')) {
    negative = bytes.front() == '-';
    bytes.remove_prefix(1);
  }
  if (!bytes.empty() && bytes.front() == '$') return SpellHexadecimal(bytes.substr(1), negative);
  return SpellDecimal(bytes, negative);
}

}  // namespace textio
