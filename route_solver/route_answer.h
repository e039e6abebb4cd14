// The reference solution's answer file in the KELPA answer layout: the least number of group
// changes and CR LF, then the path's vertices separated by one space and CR LF; "-1" and CR LF
// alone when the goal cannot be reached. Every step is checked, so a file that cannot be
// written is a fatal stop with its code.
#pragma once

#include <string_view>

#include "route_solver/route_search.h"

namespace route_solver {

inline constexpr std::string_view kInputName = "kelpa.be";
inline constexpr std::string_view kAnswerName = "kelpa.ki";

/// Creates (or empties) `file_name` and writes `answer` to it.
void WriteRouteAnswer(std::string_view file_name, const RouteAnswer& answer);

}  // namespace route_solver
