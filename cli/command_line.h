// The command line of the kit's own programs (timing_runner, route_solver, test_checker,
// contest_runner), parsed with CLI11 the same way in each: --help and --version print to
// standard output and end with exit status 0; a mistake is one line on standard error,
// "PROGRAM: what is wrong (see PROGRAM --help)", and exit status 64.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

namespace cli {

inline constexpr int kUsageError = exit_status::kUsage;

/// An App for `program` with --help and --version.
void SetUpApp(CLI::App& app, std::string_view program);

/// Options end at the first word that is none: that word and every one after it are passed as
/// they are (App::remaining()), even those that look like options, so that a program's own
/// arguments reach it untouched.
void PassRestAsIs(CLI::App& app);

enum class Parsed { kRun, kShown, kMistaken };

/// Parses `words`, the arguments after the program's name. kShown: --help or --version was
/// asked for, and `text` holds what to print on standard output; kMistaken: `text` holds the
/// mistake, one line.
Parsed ParseWords(CLI::App& app, const std::vector<std::string>& words, std::string& text);

/// "unknown option --memroy: did you mean --memory?": an option word (with or without "=VALUE")
/// that `app` lacks, with the option of `app` it most likely meant, when one is near enough.
std::string UnknownOptionText(const CLI::App& app, std::string_view word);

/// Tells a mistake in the command line found by the program itself, in the same one line as
/// the parser's own; returns kUsageError.
int TellMistake(std::string_view program, std::string_view mistake);

/// Parses the arguments. Returns the exit status when the program is to end at once (after
/// --help, --version or a mistake, told with the App's name), nothing when it is to run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace cli
