// The help text's one layout, byte for byte: usage first, then what the program does, the
// parser's positionals and the extra arguments, the options as --name=VALUE (or --name VALUE...
// for several values, --name [VALUE...] when they may be left out) with the
// validator's words left out, long texts wrapped, --help and --version last, one example, the
// files, the exit statuses and the manual page; and --help through CLI11 prints the same.
#include "cli/help_text.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

struct Parsed {
  std::string file;
  int count = 0;
  bool quiet = false;
  std::vector<std::string> names;
  std::vector<std::string> again;
};

void Describe(CLI::App& app, Parsed& parsed) {
  app.add_option("FILE", parsed.file, "the file to read")->required();
  app.add_option("--count", parsed.count, "how many; 3 unless given")
      ->type_name("N")
      ->check(CLI::Range(1, 9));
  app.add_option("--only", parsed.names, "these names")->type_name("NAME");
  app.add_option("--again", parsed.again, "these, or alone every one")
      ->type_name("NAME")
      ->expected(0, -1);
  app.add_flag("--quiet", parsed.quiet,
               "print nothing on standard output, not even the summary line that is printed "
               "at the end of every run when the option is not given");
  app.set_version_flag("--version", "tool 1.0", "the parser's own version flag, in other words");
}

HelpText Help() {
  return {.usage = "tool [OPTION...] FILE [MORE]",
          .summary = "Reads FILE and says what it finds.",
          .arguments = {{"MORE", "an argument the program takes itself"}},
          .files = {{"tool.log", "written in the current directory"}},
          .example = "tool --count=2 data.txt\ntool data.txt more",
          .exit_statuses = {{"0", "done"}, {"2, 3, ...", "the run-time error of a file"}},
          .manual_page = "tool"};
}

constexpr const char* kExpected =
    "Usage: tool [OPTION...] FILE [MORE]\n"
    "Reads FILE and says what it finds.\n"
    "\n"
    "Arguments:\n"
    "  FILE                the file to read\n"
    "  MORE                an argument the program takes itself\n"
    "\n"
    "Files:\n"
    "  tool.log            written in the current directory\n"
    "\n"
    "Options:\n"
    "  --count=N           how many; 3 unless given\n"
    "  --only NAME...      these names\n"
    "  --again [NAME...]   these, or alone every one\n"
    "  --quiet             print nothing on standard output, not even the summary\n"
    "                      line that is printed at the end of every run when the\n"
    "                      option is not given\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Example:\n"
    "  tool --count=2 data.txt\n"
    "  tool data.txt more\n"
    "\n"
    "Exit status:\n"
    "  0                   done\n"
    "  2, 3, ...           the run-time error of a file\n"
    "\n"
    "The manual page: man tool\n";

TEST(HelpTextTest, RendersTheOneLayout) {
  CLI::App app;
  Parsed parsed;
  Describe(app, parsed);
  EXPECT_EQ(RenderHelp(app, Help()), kExpected);
}

TEST(HelpTextTest, HelpThroughTheParserPrintsTheSameText) {
  CLI::App app;
  Parsed parsed;
  Describe(app, parsed);
  UseHelpText(app, Help());
  EXPECT_EQ(app.help(), kExpected);
  const char* argv[] = {"tool", "--help"};
  try {
    app.parse(2, argv);
    ADD_FAILURE() << "--help did not end the parse";
  } catch (const CLI::CallForHelp&) {
  }
}

TEST(HelpTextTest, ANameTooLongForItsColumnPutsTheTextOnTheNextLine) {
  CLI::App app;
  std::string value;
  app.add_option("--a-very-long-option-name", value, "its text")->type_name("VALUE");
  const std::string text = RenderHelp(app, Help());
  EXPECT_NE(text.find("  --a-very-long-option-name=VALUE\n                      its text\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace cli
