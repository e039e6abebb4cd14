// The command line of the kit's tools, parsed with CLI11 the same way in each: --help and
// --version print to standard output and end with exit status 0; a usage error is one line on
// standard error and exit status 64.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string_view>

namespace cli {

inline constexpr int kUsageError = 64;

/// An App for `program` with --help and --version.
void SetUpApp(CLI::App& app, std::string_view program);

/// Parses the arguments. Returns the exit status when the program is to end at once (after
/// --help, --version or a usage error), nothing when it is to run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace cli
