#include "textio/short_decimals.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "textio/io_error.h"

namespace textio {
namespace {

// The word of eight bytes at `position`, its first byte lowest.
inline std::uint64_t WordAt(const std::uint8_t* position) {
  std::uint64_t word;
  std::memcpy(&word, position, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// `byte` in each of the bytes 1 to `digits` of a word: where a token after a space lies.
constexpr std::uint64_t InDigitBytes(std::uint8_t byte, int digits) {
  std::uint64_t word = 0;
  for (int i = 1; i <= digits; ++i) word |= std::uint64_t{byte} << (8 * i);
  return word;
}

// Whether `word`, read from a space, holds `Digits` decimal digits and then a space, and their
// value: the commonest tokens of a path through up to 1000 vertices, tested and converted a
// word at a time. Any other token, or other blanks, are left to ShortDecimalLength.
template <int Digits>
inline bool DigitsBetweenSpaces(std::uint64_t word, std::uint32_t& value) {
  static_assert(Digits >= 1 && Digits <= 3);
  constexpr std::uint64_t kSpaces = 0x20 | std::uint64_t{0x20} << (8 * (Digits + 1));
  constexpr std::uint64_t kSpaceBytes = 0xFF | std::uint64_t{0xFF} << (8 * (Digits + 1));
  constexpr std::uint64_t kHighNibbles = InDigitBytes(0xF0, Digits);
  // The two spaces, and bytes 0x30..0x3F between them; then each of those is below 0x3A. The
  // sum carries out of no byte.
  if ((word & (kSpaceBytes | kHighNibbles)) != (kSpaces | InDigitBytes(0x30, Digits))) {
    return false;
  }
  if (((word + InDigitBytes(0x06, Digits)) & kHighNibbles) != InDigitBytes(0x30, Digits)) {
    return false;
  }
  const auto digits = static_cast<std::uint32_t>(word >> 8) &
                      static_cast<std::uint32_t>(InDigitBytes(0x0F, Digits) >> 8);
  if constexpr (Digits == 1) {
    value = digits;
  } else {
    const std::uint32_t first_two = ((digits * (10 * 256 + 1)) >> 8) & 0xFF;
    value = Digits == 2 ? first_two : first_two * 10 + (digits >> 16);
  }
  return true;
}

// The same, stored in `out`, with `position` moved past the space and the digits.
template <int Digits>
inline bool TakeDigitsBetweenSpaces(std::uint64_t word, const std::uint8_t*& position,
                                    std::int32_t& out) {
  std::uint32_t value;
  if (!DigitsBetweenSpaces<Digits>(word, value)) return false;
  out = static_cast<std::int32_t>(value);
  position += 1 + Digits;
  return true;
}

/// A number read in a run: the blank before it, its digits and the byte after them.
constexpr std::ptrdiff_t kSpacedNumberBytes = 1 + kShortDecimalBytes;
/// What such a number consumes at most: the blank and the digits.
constexpr std::ptrdiff_t kSpacedNumberAdvance = 1 + kShortDecimalDigits;

}  // namespace

// The position is kept in a register, and reads of short decimals cannot fail, so one test of
// the pending code serves them all.
std::size_t ReadSpacedShortDecimals(TextFile& file, std::span<std::int32_t> values,
                                    std::size_t count) {
  if (IoErrorPending()) return count;
  const std::uint8_t* position = file.next();
  const std::uint8_t* const end = file.end();
  std::int32_t* out = values.data() + count;
  std::int32_t* const full = values.data() + values.size();
  for (bool more = true; more;) {
    // So many numbers fit in the bytes held however long each is: one bound then serves for
    // both the bytes and the room for values.
    const std::ptrdiff_t room = end - position - kSpacedNumberBytes;
    if (room < 0) break;
    std::int32_t* const stop = out + std::min(room / kSpacedNumberAdvance + 1, full - out);
    more = out < stop;
    for (; out < stop; ++out) {
      const std::uint64_t word = WordAt(position);
      // The longest first, as most vertices have three digits.
      if (TakeDigitsBetweenSpaces<3>(word, position, *out) ||
          TakeDigitsBetweenSpaces<2>(word, position, *out) ||
          TakeDigitsBetweenSpaces<1>(word, position, *out)) {
        continue;
      }
      std::uint32_t value;
      const std::ptrdiff_t length = *position == ' ' ? ShortDecimalLength(position + 1, value) : 0;
      if (length == 0) {
        more = false;
        break;
      }
      *out = static_cast<std::int32_t>(value);
      position += 1 + length;
    }
  }
  file.ConsumeTo(position);
  return static_cast<std::size_t>(out - values.data());
}

}  // namespace textio
