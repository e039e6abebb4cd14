#include "textio/number_token.h"

#include <string_view>

#include "textio/io_error.h"
#include "textio/number_syntax.h"

namespace textio {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

// 0x1A lies below 0x20 but is no blank: it ends the text.
inline bool IsBlank(std::uint8_t byte) { return byte <= 0x20 && byte != kEndMark; }
inline bool IsTokenByte(std::uint8_t byte) { return byte > 0x20; }

// Consumes blanks. True with next() at a token byte or the end mark; false at the end of the
// file or after a failed read.
bool SkipBlanks(TextFile& file) {
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    while (position < end && IsBlank(*position)) ++position;
    file.ConsumeTo(position);
    if (position < end) return true;
    if (!file.Refill()) return false;
  }
}

std::int32_t TokenValue(const std::uint8_t* bytes, std::size_t count) {
  // Most tokens are short plain decimals: convert those without the general syntax.
  constexpr std::size_t kSafeDigits = 9;  // 999999999 fits in 32 bits
  if (count <= kSafeDigits) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < count && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
      value = value * 10 + (bytes[i] - '0');
    if (i == count) return value;
  }
  const auto spelled = SpellNumber({reinterpret_cast<const char*>(bytes), count});
  if (!spelled) {
    SetIoError(kInvalidNumber);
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
  return TokenValue(token, count);
}

}  // namespace

std::int32_t ReadNumber(TextFile& file) {
  if (IoErrorPending()) return 0;
  if (!SkipBlanks(file)) return 0;
  const std::uint8_t* const start = file.next();
  if (*start == kEndMark) return 0;
  // The token and the byte that ends it are both held: scan in place.
  if (static_cast<std::size_t>(file.end() - start) > kMaxTokenBytes) {
    const std::uint8_t* const limit = start + kMaxTokenBytes;
    const std::uint8_t* position = start;
    while (position < limit && IsTokenByte(*position)) ++position;
    file.ConsumeTo(position);
    return TokenValue(start, static_cast<std::size_t>(position - start));
  }
  return ReadTokenAcrossBlocks(file);
}

void SkipLine(TextFile& file) {
  if (IoErrorPending()) return;
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    while (position < end && *position != kCarriageReturn && *position != kEndMark) ++position;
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
  for (;;) {
    const std::uint8_t* position = file.next();
    const std::uint8_t* const end = file.end();
    // An LF alone ends no line: answers written with other line ends must not pass as one line.
    while (position < end && IsBlank(*position) && *position != kCarriageReturn) ++position;
    file.ConsumeTo(position);
    if (position < end) return *position == kCarriageReturn || *position == kEndMark;
    if (!file.Refill()) return true;
  }
}

}  // namespace textio
