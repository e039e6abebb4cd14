// Code page 437, the console's code page: the kit's console texts hold its bytes (á is 0xA0,
// ó is 0xA2), while a terminal today reads UTF-8. Only what goes to a terminal is converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace textio {

/// The longest UTF-8 form of a code page 437 byte.
inline constexpr std::size_t kMaxUtf8Bytes = 3;

/// Writes `bytes` in UTF-8 to `into`, which holds kMaxUtf8Bytes for each byte, and returns the
/// length written. Bytes below 0x80 are ASCII and stay as they are, control bytes included.
std::size_t CodePage437ToUtf8(std::span<const std::uint8_t> bytes, char* into);

}  // namespace textio
