#include "textio/number_token.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "textio/io_error.h"
#include "textio/number_syntax.h"
#include "textio/stop_reason.h"

namespace textio {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

// Byte classes, so that every scan costs one table load per byte rather than a chain of
// comparisons. 0x1A lies below 0x20 but is no blank: it ends the text.
enum ByteClass : std::uint8_t {
  kBlank = 1,          // 0x00..0x20 but the end mark
  kBlankInLine = 2,    // a blank other than CR: SeekLineEnd passes it
  kLineEndOrMark = 4,  // CR or the end mark: SkipLine stops in front of it
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned byte = 0; byte <= 0x20; ++byte) {
    if (byte == kEndMark) continue;
    classes[byte] = kBlank;
    if (byte != kCarriageReturn) classes[byte] |= kBlankInLine;
  }
  classes[kCarriageReturn] |= kLineEndOrMark;
  classes[kEndMark] |= kLineEndOrMark;
  return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

inline bool HasClass(std::uint8_t byte, ByteClass byte_class) {
  return (kByteClasses[byte] & byte_class) != 0;
}
inline bool IsTokenByte(std::uint8_t byte) { return byte > 0x20; }

// Consumes blanks. True with next() at a token byte or the end mark; false at the end of the
// file or after a failed read.
bool SkipBlanks(TextFile& file) {
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    while (position < end && HasClass(*position, kBlank)) ++position;
    file.ConsumeTo(position);
    if (position < end) return true;
    if (!file.Refill()) return false;
  }
}

/// Most tokens of a path or a test input are decimals this short; they need no overflow test.
constexpr std::ptrdiff_t kShortDecimalDigits = 8;
/// What ShortDecimalLength may look at: the digits and the byte after them.
constexpr std::ptrdiff_t kShortDecimalBytes = kShortDecimalDigits + 1;

// The length of a token of 1 to 8 decimal digits at `start` that a blank or the end mark ends,
// or 0 for any other token; its value goes to `value`. The caller ensures that
// kShortDecimalBytes bytes from `start` are held. One predictable branch per digit is cheaper
// here than converting whole words, whose result the next token would wait for.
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

// Out of line: a token that spells no number is rare, and its note is no part of the fast path.
[[gnu::noinline]] void SetInvalidNumber(const TextFile& file, std::string_view token) {
  char printable[kMaxTokenBytes * 4 + 1];
  char reason[sizeof printable + 32];
  std::snprintf(reason, sizeof reason, "'%s' is not a number",
                Printable(token, printable, kMaxTokenBytes).data());
  SetFileError(kInvalidNumber, "read", file.role(), file.name(), reason);
}

std::int32_t TokenValue(const TextFile& file, const std::uint8_t* bytes, std::size_t count) {
  const std::string_view token(reinterpret_cast<const char*>(bytes), count);
  const auto spelled = SpellNumber(token);
  if (!spelled) {
    SetInvalidNumber(file, token);
    return 0;
  }
  return *spelled;
}

// A token that may run past the bytes held: gathered byte by byte across refills.
std::int32_t ReadTokenAcrossBlocks(TextFile& file) {
  std::uint8_t token[kMaxTokenBytes];
  std::size_t count = 0;
  while (count < kMaxTokenBytes) {
    if (file.next() == file.end() && !file.Refill()) break;
    const std::uint8_t byte = *file.next();
    if (!IsTokenByte(byte)) break;
    token[count++] = byte;
    file.ConsumeTo(file.next() + 1);
  }
  if (IoErrorPending()) return 0;  // the read failed inside the token
  return TokenValue(file, token, count);
}

/// A number read in a run: the blank before it, its digits and the byte after them.
constexpr std::ptrdiff_t kSpacedNumberBytes = 1 + kShortDecimalBytes;
/// What such a number consumes at most: the blank and the digits.
constexpr std::ptrdiff_t kSpacedNumberAdvance = 1 + kShortDecimalDigits;

// Stores, from values[count] on, the numbers that stand each after one space as short decimals
// within the bytes held: what SeekLineEnd and ReadNumber would yield, with the position kept in
// a register. Such reads cannot fail, so one test of the pending code serves them all. Any
// other blank, or any other token, is left to the general step. Returns the new count.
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
      std::uint32_t value;
      const std::uint64_t word = WordAt(position);
      // The longest first, as most vertices have three digits; each consumes a space and its
      // digits.
      if (DigitsBetweenSpaces<3>(word, value)) {
        *out = static_cast<std::int32_t>(value);
        position += 4;
        continue;
      }
      if (DigitsBetweenSpaces<2>(word, value)) {
        *out = static_cast<std::int32_t>(value);
        position += 3;
        continue;
      }
      if (DigitsBetweenSpaces<1>(word, value)) {
        *out = static_cast<std::int32_t>(value);
        position += 2;
        continue;
      }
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

// The whole rule: blanks across blocks, tokens of every form, the end of the file. Kept out of
// line so that the common case below pays for none of it.
[[gnu::noinline]] std::int32_t ReadAnyNumber(TextFile& file) {
  if (!SkipBlanks(file)) return 0;
  const std::uint8_t* const start = file.next();
  if (*start == kEndMark) return 0;
  // The token and the byte that ends it are both held: scan in place.
  if (static_cast<std::size_t>(file.end() - start) > kMaxTokenBytes) {
    const std::uint8_t* const limit = start + kMaxTokenBytes;
    const std::uint8_t* position = start;
    while (position < limit && IsTokenByte(*position)) ++position;
    file.ConsumeTo(position);
    return TokenValue(file, start, static_cast<std::size_t>(position - start));
  }
  return ReadTokenAcrossBlocks(file);
}

[[gnu::noinline]] bool SeekAnyLineEnd(TextFile& file) {
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    // An LF alone ends no line: answers written with other line ends must not pass as one line.
    while (position < end && HasClass(*position, kBlankInLine)) ++position;
    file.ConsumeTo(position);
    if (position < end) return HasClass(*position, kLineEndOrMark);
    if (!file.Refill()) return true;
  }
}

}  // namespace

std::int32_t ReadNumber(TextFile& file) {
  if (IoErrorPending()) return 0;
  // Most reads meet a short decimal after a few blanks, well inside the bytes held. The blanks
  // are consumed in every case, so the general read may go on from there.
  const std::uint8_t* start = file.next();
  const std::uint8_t* const end = file.end();
  while (start < end && HasClass(*start, kBlank)) ++start;
  if (end - start >= kShortDecimalBytes) {
    std::uint32_t value;
    if (const std::ptrdiff_t length = ShortDecimalLength(start, value)) {
      file.ConsumeTo(start + length);
      return static_cast<std::int32_t>(value);
    }
  }
  file.ConsumeTo(start);
  return ReadAnyNumber(file);
}

void SkipLine(TextFile& file) {
  if (IoErrorPending()) return;
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    while (position < end && !HasClass(*position, kLineEndOrMark)) ++position;
    file.ConsumeTo(position);
    if (position < end) {
      if (*position == kEndMark) return;
      file.ConsumeTo(position + 1);
      if (file.next() == file.end() && !file.Refill()) return;
      if (*file.next() == kLineFeed) file.ConsumeTo(file.next() + 1);
      return;
    }
    if (!file.Refill()) return;
  }
}

bool SeekLineEnd(TextFile& file) {
  if (IoErrorPending()) return true;
  // Most often one blank stands between two numbers of a line.
  const std::uint8_t* const position = file.next();
  if (file.end() - position >= 2 && HasClass(position[0], kBlankInLine) &&
      IsTokenByte(position[1])) {
    file.ConsumeTo(position + 1);
    return false;
  }
  return SeekAnyLineEnd(file);
}

LineNumbers ReadLineNumbers(TextFile& file, std::span<std::int32_t> values) {
  LineNumbers got;
  while (got.count < values.size()) {
    got.count = ReadSpacedShortDecimals(file, values, got.count);
    if (got.count == values.size()) break;
    // Anything else takes the general step, exactly as a caller would make it.
    if (SeekLineEnd(file)) {
      got.line_ended = true;
      break;
    }
    const std::int32_t value = ReadNumber(file);
    if (IoErrorPending()) break;
    values[got.count++] = value;
  }
  return got;
}

}  // namespace textio
