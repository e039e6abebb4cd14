// The baseline's conversion: every run of digits is one token, wherever the blocks are cut.
#include "bench/decimal_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Scanned {
  std::uint64_t tokens;
  std::uint64_t sum;
};

// `cut` must not exceed the text's size, because the second length is an unsigned subtraction. At
// 0 or at the full size one of the two blocks is empty.
Scanned ScanInBlocks(const std::string& text, std::size_t cut) {
  bench::DecimalScanner scanner;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  scanner.Scan(bytes, cut);
  scanner.Scan(bytes + cut, text.size() - cut);
  scanner.Finish();
  return {scanner.tokens(), scanner.sum()};
}

// With "12 345\r\n6" cut at 1, the 1 must be carried over to make 12, and the closing 6 is counted
// only by Finish: 12 + 345 + 6 = 363.
TEST(DecimalScanner, CountsEveryRunOfDigitsWhereverTheBlockEnds) {
  const struct {
    std::string text;
    std::uint64_t tokens;
    std::uint64_t sum;
  } cases[] = {
      {"", 0, 0},
      {"   \r\n", 0, 0},
      {"7", 1, 7},
      {"12 345\r\n6", 3, 363},
      {"  007\t\t10  ", 2, 17},
      {"-5 $1F 1e3", 4, 5 + 1 + 1 + 3},  // signs, "$" and letters only separate digits
  };
  for (const auto& row : cases) {
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      const Scanned scanned = ScanInBlocks(row.text, cut);
      EXPECT_EQ(scanned.tokens, row.tokens) << '"' << row.text << "\" cut at " << cut;
      EXPECT_EQ(scanned.sum, row.sum) << '"' << row.text << "\" cut at " << cut;
    }
  }
}

}  // namespace
