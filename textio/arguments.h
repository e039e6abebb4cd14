// The program's command line. Argument n is the host's own n-th argument, taken as it is; a
// missing one is the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

/// Keeps the arguments that main received, for ArgumentText.
void SetArguments(int argc, const char* const* argv);

/// Argument n, counted from 1; empty when there are fewer than n.
std::string ArgumentText(int n);

/// The number the text spells after leading spaces (0x20 only), or 0 when it spells none.
/// Touches no pending error.
std::int32_t ParseNumber(std::string_view text);

}  // namespace textio
