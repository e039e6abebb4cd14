// Every program of the kit's own prints one help layout for --help: the usage line first, one
// line of what it does, then Arguments, Files, Options, Example and Exit status in that order
// (those it has), every option given as --name or --name=VALUE, no line past 79 columns, and
// last where its manual page is. Nothing goes to standard error and no file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sections in the order the layout has them; each line names the first it is missing from.
const std::vector<std::string> kSections = {
    "Arguments:", "Files:", "Options:", "Example:", "Exit status:"};

void CheckLayout(const std::string& program, const std::string& help) {
  ASSERT_FALSE(help.empty()) << program;
  EXPECT_EQ(help.back(), '\n') << program;
  const std::vector<std::string> lines = Lines(help);
  ASSERT_GE(lines.size(), 4u) << help;
  EXPECT_TRUE(lines[0] == "Usage: " + program || lines[0].starts_with("Usage: " + program + " "))
      << lines[0];
  EXPECT_FALSE(lines[1].empty() || lines[1][0] == ' ') << "what it does, in one line: " << help;
  EXPECT_TRUE(lines[2].empty()) << "one line of what it does: " << help;
  EXPECT_EQ(lines.back(), "The manual page: man " + program);

  std::size_t next_section = 0;
  std::string section;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u) << program << ": " << line;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
      if (line != kSections[s]) continue;
      EXPECT_GE(s, next_section) << program << ": " << line << " out of order";
      next_section = s + 1;
      section = line;
    }
    if (section == "Options:" && line.starts_with("  ") && line[2] != ' ') {
      EXPECT_TRUE(line.starts_with("  --")) << program << ": " << line;
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_EQ(name.find(':'), std::string::npos) << "a validator's words: " << line;
    }
  }
  for (const char* required :
       {"Options:", "Example:", "Exit status:", "  --help ", "  --version "}) {
    EXPECT_NE(help.find(required), std::string::npos) << program << " lacks " << required;
  }
}

TEST(HelpStyleTest, EveryProgramOfTheKitsOwnPrintsTheOneLayout) {
  for (const char* program : {"timing_runner", "route_solver", "test_checker", "contest_runner"}) {
    kit_testing::ScratchDirectory scratch;
    std::filesystem::create_directory("work");
    const kit_testing::ChildRun run = kit_testing::RunChild(
        {std::string(KIT_BIN_DIR) + "/" + program, "--help"}, "work", "help.out", {}, "help.err");
    EXPECT_TRUE(run.exited && run.status == 0) << program;
    EXPECT_EQ(kit_testing::ReadBytes("help.err"), "") << program;
    CheckLayout(program, kit_testing::ReadBytes("help.out"));
    EXPECT_TRUE(std::filesystem::is_empty("work")) << program << " --help touched a file";
  }
}

}  // namespace
