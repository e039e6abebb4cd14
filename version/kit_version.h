// The kit's version, one for every program: the project's version from the build, and the git
// commit when the build was made from a checkout.
#pragma once

#include <string>
#include <string_view>

namespace version {

/// "0.9.0", as the build set it.
std::string_view KitVersion();

/// The short commit of the checkout the build was made from, or empty text outside a checkout.
std::string_view KitCommit();

/// The line `--version` prints: "route_grader 0.9.0" or "route_grader 0.9.0 (commit 1a2b3c4)".
std::string VersionLine(std::string_view program);

}  // namespace version
