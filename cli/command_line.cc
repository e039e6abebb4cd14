/*
 * Runs CLI11 and turns whatever it throws into a text and an outcome, then into a stream and an
 * exit status. ParseWords prints nothing itself; ParseCommandLine sends its text to standard
 * output or through TellMistake. The App must have its name and options before either parses.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "version/kit_version.h"

namespace cli {

void SetUpApp(CLI::App& app, std::string_view program) {
  app.name(std::string(program));
  app.set_version_flag("--version", version::VersionLine(program));
}

void PassRestAsIs(CLI::App& app) { app.prefix_command(); }

Parsed ParseWords(CLI::App& app, const std::vector<std::string>& words, std::string& text) {
  // CLI11 takes the words last first.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  // The three requests are ParseErrors too, so their handlers must stand before the general one,
  // or --help would be told as a mistake.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    text = app.help();
    return Parsed::kShown;
  } catch (const CLI::CallForAllHelp&) {
    text = app.help("", CLI::AppFormatMode::All);
    return Parsed::kShown;
  } catch (const CLI::CallForVersion& version) {
    text = std::string(version.what()) + "\n";
    return Parsed::kShown;
  } catch (const CLI::ParseError& error) {
    text = error.what();
    // One line: some of CLI11's reports span several.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return Parsed::kMistaken;
  }
  return Parsed::kRun;
}

int TellMistake(std::string_view program, std::string_view mistake) {
  std::string line(mistake);
  std::replace(line.begin(), line.end(), '\n', ' ');
  // A string_view need not end in a zero byte, so its length goes along with its data.
  std::fprintf(stderr, "%.*s: %s (see %.*s --help)\n", static_cast<int>(program.size()),
               program.data(), line.c_str(), static_cast<int>(program.size()), program.data());
  return kUsageError;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  std::string text;
  // The program's own name is skipped, so argc must be at least 1.
  switch (ParseWords(app, std::vector<std::string>(argv + 1, argv + argc), text)) {
    case Parsed::kShown:
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
      return exit_status::kDone;
    case Parsed::kMistaken:
      return TellMistake(app.get_name(), text);
    case Parsed::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace cli
