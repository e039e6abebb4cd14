/*
 * Adds each number to the sum only when a non-digit follows it, or in Finish when the input ends
 * first.
 */
#include "bench/decimal_scanner.h"

namespace bench {

void DecimalScanner::Scan(const std::uint8_t* bytes, std::size_t count) {
  // Locals, so that the loop keeps its state in registers.
  std::uint64_t value = value_;
  bool in_token = in_token_;
  std::uint64_t tokens = tokens_;
  std::uint64_t sum = sum_;
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned wrap-around lets one comparison test both bounds: '/' is 47, and 47 - 48 becomes a
    // huge number above 9.
    const unsigned digit = bytes[i] - unsigned{'0'};
    if (digit <= 9) {
      value = value * 10 + digit;
      in_token = true;
    } else if (in_token) {
      sum += value;
      ++tokens;
      value = 0;
      in_token = false;
    }
  }
  value_ = value;
  in_token_ = in_token;
  tokens_ = tokens;
  sum_ = sum;
}

void DecimalScanner::Finish() {
  if (!in_token_) return;
  sum_ += value_;
  ++tokens_;
  value_ = 0;
  in_token_ = false;
}

}  // namespace bench
