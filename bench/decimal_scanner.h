// The baseline that the kit's reading is measured against: it converts every run of decimal
// digits to an integer and does nothing else (no token rules, no checks), block by block, with
// a token allowed to run over the end of a block into the next.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

class DecimalScanner {
 public:
  /// Converts the digits of one block; a token cut by the block's end goes on in the next.
  void Scan(const std::uint8_t* bytes, std::size_t count);
  /// Ends the input: a token that ran up to the end counts too.
  void Finish();

  std::uint64_t tokens() const { return tokens_; }
  /// The sum of all values, so that no conversion can be left out by the optimiser.
  std::uint64_t sum() const { return sum_; }

 private:
  std::uint64_t value_ = 0;
  bool in_token_ = false;
  std::uint64_t tokens_ = 0;
  std::uint64_t sum_ = 0;
};

}  // namespace bench
