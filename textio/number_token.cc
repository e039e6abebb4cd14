#include "textio/number_token.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "textio/io_error.h"
#include "textio/number_syntax.h"
#include "textio/short_decimals.h"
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
