// The one help text of the kit's own programs: the usage line first, one line of what the
// program does, its arguments (and the files it reads and writes by fixed names), its options
// with their defaults in words, one example, the exit statuses and where the manual page is. The
// options and the positional arguments are taken from the parser itself, so that the help names
// exactly what the program takes.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cli {

struct HelpText {
  std::string usage;    // after "Usage: ": the program's name, then its synopsis
  std::string summary;  // one line: what the program does
  /// Arguments that the parser does not know as positionals (a runner's TASK ... PROGRAM), each
  /// a name and what it means; the parser's own positionals come first.
  std::vector<std::pair<std::string, std::string>> arguments = {};
  /// The files the program reads and writes by fixed names, each a name and what it is.
  std::vector<std::pair<std::string, std::string>> files = {};
  std::string example;  // one command line, or a few lines that belong together
  /// Each a status ("64", or "2, 3, ..." for the run-time error codes) and what it means.
  std::vector<std::pair<std::string, std::string>> exit_statuses;
  std::string manual_page;  // the page's name: "timing_runner"
};

/// The text of `help` for the parser `app`, ended by a line end. Each option shows its name,
/// its value's placeholder (the type name up to any ':'), and its description, which says its
/// default in words; --help and --version close the list. Lines are wrapped at 79 columns.
std::string RenderHelp(const CLI::App& app, const HelpText& help);

/// Makes `app` print RenderHelp(app, help) for --help.
void UseHelpText(CLI::App& app, HelpText help);

}  // namespace cli
