// The program's command line. Argument n is the host's own n-th argument, taken as it is; a
// missing one is the empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textio {

/// Keeps the arguments that main received, for ArgumentText. Argument 0's last part names the
/// program in reasons and warnings unless the program has named itself.
void SetArguments(int argc, const char* const* argv);

/// How many arguments follow the program's name.
int ArgumentCount();

/// Argument n, counted from 1; empty when there are fewer than n.
std::string ArgumentText(int n);

/// The number the text spells after leading spaces (0x20 only), or 0 when it spells none.
/// Touches no pending error.
std::int32_t ParseNumber(std::string_view text);

/// The same number, or nothing when the text spells none: for a warning that a person's
/// argument was taken as 0.
std::optional<std::int32_t> SpelledNumber(std::string_view text);

}  // namespace textio
