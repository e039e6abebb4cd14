/*
 * Builds the help text section by section in a fixed order, from the options registered in the
 * CLI11 App and the strings of a HelpText. Each row of a list goes through Entry to Wrapped, which
 * sets the two columns and breaks long texts. UseHelpText installs the same rendering as the App's
 * formatter, so app.help() and RenderHelp agree.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <sstream>

namespace cli {
namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kNameColumn = 2;
constexpr std::size_t kTextColumn = 22;  // the names' column, then room for --memory=MIB

// `text` wrapped at kWidth, its first line after `lead` (padded to `column` when shorter) and
// the others indented to `column`.
std::string Wrapped(const std::string& lead, const std::string& text, std::size_t column) {
  std::string out = lead;
  std::size_t length = lead.size();
  // A lead of 20 characters still fits before column 22; one of 21 gets a line of its own. This
  // also keeps the unsigned column - length below from wrapping round.
  if (length + 2 > column) {  // at least two blanks between a name and its text
    out += "\n";
    length = 0;
  }
  std::istringstream words(text);
  bool first_on_line = true;
  for (std::string word; words >> word;) {
    // The 1 is the blank before the word. The first word of a line is not checked, so an overlong
    // word is set whole rather than split.
    if (!first_on_line && length + 1 + word.size() > kWidth) {
      out += "\n";
      length = 0;
      first_on_line = true;
    }
    if (first_on_line) {
      out.append(column - length, ' ');
      length = column;
    } else {
      out += ' ';
      ++length;
    }
    out += word;
    length += word.size();
    first_on_line = false;
  }
  return out + "\n";
}

std::string Entry(const std::string& name, const std::string& text) {
  return Wrapped(std::string(kNameColumn, ' ') + name, text, kTextColumn);
}

bool IsHelpOrVersion(const CLI::Option* option) {
  // CLI11 gives the long name first, so its usual -h,--help answers as "--help"; "-h" matches only
  // an option without a long name.
  const std::string name = option->get_name();
  return name == "--help" || name == "--version" || name == "-h";
}

// "--memory=MIB" for an option with one value, "--only NAME..." for one with several,
// "--regrade [NAME...]" for one whose values may be left out, "--unconfined" for a flag.
std::string OptionName(const CLI::Option* option) {
  const std::string name = option->get_name();
  // Must come before the test of the minimum, which is 0 for a flag too.
  if (option->get_expected_max() == 0) return name;  // a flag
  const std::string type_name = option->get_type_name();
  // CLI11 appends a validator's words after a colon; without one, find gives npos and the whole
  // name stays.
  const std::string type = type_name.substr(0, type_name.find(':'));
  const bool several = option->get_expected_max() != 1;
  if (option->get_expected_min() == 0) return name + " [" + type + (several ? "...]" : "]");
  return several ? name + " " + type + "..." : name + "=" + type;
}

std::string ArgumentsSection(const CLI::App& app, const HelpText& help) {
  std::string out;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) out += Entry(option->get_name(true), option->get_description());
  }
  for (const auto& [name, text] : help.arguments) out += Entry(name, text);
  return out.empty() ? out : "\nArguments:\n" + out;
}

std::string FilesSection(const HelpText& help) {
  std::string out;
  for (const auto& [name, text] : help.files) out += Entry(name, text);
  return out.empty() ? out : "\nFiles:\n" + out;
}

std::string OptionsSection(const CLI::App& app) {
  std::string out = "\nOptions:\n";
  for (const CLI::Option* option : app.get_options()) {
    // Both are left out here and added last in fixed words, whatever description the App gave
    // them.
    if (option->get_positional() || IsHelpOrVersion(option)) continue;
    out += Entry(OptionName(option), option->get_description());
  }
  out += Entry("--help", "show this text and exit");
  out += Entry("--version", "show the version and exit");
  return out;
}

std::string ExitSection(const HelpText& help) {
  std::string out = "\nExit status:\n";
  for (const auto& [status, meaning] : help.exit_statuses) {
    out += Entry(status, meaning);
  }
  return out;
}

class HelpFormatter : public CLI::FormatterBase {
 public:
  explicit HelpFormatter(HelpText help) : help_(std::move(help)) {}
  // The mode is ignored, so a request for all help gets this same text.
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    return RenderHelp(*app, help_);
  }

 private:
  HelpText help_;
};

}  // namespace

std::string RenderHelp(const CLI::App& app, const HelpText& help) {
  std::string out = "Usage: " + help.usage + "\n" + help.summary + "\n";
  out += ArgumentsSection(app, help);
  out += FilesSection(help);
  out += OptionsSection(app);
  out += "\nExample:\n";
  std::istringstream lines(help.example);
  for (std::string line; std::getline(lines, line);) out += "  " + line + "\n";
  out += ExitSection(help);
  out += "\nThe manual page: man " + help.manual_page + "\n";
  return out;
}

void UseHelpText(CLI::App& app, HelpText help) {
  app.formatter(std::make_shared<HelpFormatter>(std::move(help)));
}

}  // namespace cli
