// What a token spells. A number is an optional "+" or "-", then decimal digits or "$" and
// hexadecimal digits, and nothing else. Decimal values must fit 32-bit signed; hexadecimal ones
// must fit 32 bits, are taken as two's complement and negated with wrap-around after "-".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace textio {

/// The number that exactly these bytes spell, or nothing.
std::optional<std::int32_t> SpellNumber(std::string_view bytes);

}  // namespace textio
