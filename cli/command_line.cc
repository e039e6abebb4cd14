/*
 * Turns the end of a CLI11 parse into a result, a text and an exit status. ParseCommandLine hands
 * the arguments to ParseWords, which catches CLI11's exceptions and prints nothing itself; the
 * text then goes to standard output for help or version, or through TellMistake to standard error.
 * The App's name must be set before that, as SetUpApp does, because mistakes are told under it.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/nearest_word.h"
#include "version/kit_version.h"

namespace cli {
namespace {

std::vector<std::string> LongOptions(const CLI::App& app) {
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 keeps long names without their dashes, so they are put back to match words as typed; a
    // purely positional argument has none and adds nothing.
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
  }
  return known;
}

// An option word that the program does not know, told with the option it most likely meant, in
// place of CLI11's list of the words it did not expect ("2 --job").
std::optional<std::string> UnknownOption(const CLI::App& app,
                                         const std::vector<std::string>& words) {
  const std::vector<std::string> known = LongOptions(app);
  for (const std::string& word : words) {
    if (word == "--") break;
    if (!word.starts_with("--") || word.size() < 3) continue;
    const std::string name = word.substr(0, word.find('='));
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return UnknownOptionText(app, word);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string UnknownOptionText(const CLI::App& app, std::string_view word) {
  // A value left on would count as edits: "--memroy" is one edit from "--memory", but
  // "--memroy=100" is five.
  const std::string name(word.substr(0, word.find('=')));
  const std::optional<std::string> meant = NearestWord(name, LongOptions(app));
  return "unknown option " + name + (meant ? ": did you mean " + *meant + "?" : "");
}

void SetUpApp(CLI::App& app, std::string_view program) {
  app.name(std::string(program));
  app.set_version_flag("--version", version::VersionLine(program));
}

void PassRestAsIs(CLI::App& app) { app.prefix_command(); }

Parsed ParseWords(CLI::App& app, const std::vector<std::string>& words, std::string& text) {
  // CLI11 takes the words last first.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  // The handlers go from special to general: the help, version and extras exceptions all derive
  // from ParseError, whose handler would take them for plain mistakes if it came first.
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
  } catch (const CLI::ExtrasError& error) {
    // CLI11's own words remain when no long option is unknown, as for a stray argument.
    text = UnknownOption(app, words).value_or(error.what());
    std::replace(text.begin(), text.end(), '\n', ' ');
    return Parsed::kMistaken;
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
  // A string_view need not end in a null, so its length goes with it.
  std::fprintf(stderr, "%.*s: %s (see %.*s --help)\n", static_cast<int>(program.size()),
               program.data(), line.c_str(), static_cast<int>(program.size()), program.data());
  return kUsageError;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  std::string text;
  // Skips argv[0], so argc must be at least 1.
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
