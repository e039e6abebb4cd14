// Counts in the kit's own messages, with the noun agreeing: "1 point", "2 points", "0 errors".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

/// `count` and the noun: `singular` for exactly 1, else `singular` + "s".
std::string Counted(std::int64_t count, std::string_view singular);

}  // namespace cli
