// The kernel's line for one process: the fields after the command name, whatever that name
// holds (a program chooses its own, blanks and parentheses included), and lines that are cut
// short or malformed.
#include <gtest/gtest.h>

#include <string>

#include "process/process.h"

namespace process {
namespace {

// A line as /proc/<pid>/stat spells it, with parent 17, group 18, user and system time 11 and
// 12, the reaped children's 13 and 14, and 21 resident pages; `tail` after the resident pages.
std::string StatLine(const std::string& name, const std::string& tail = " 4096 7 8\n") {
  return "4321 (" + name + ") S 17 18 3 0 -1 4194304 100 0 0 0 11 12 13 14 20 0 1 0 147779 " +
         "3133440 21" + tail;
}

TEST(ParseProcessSample, ReadsTheFieldsAfterTheLastParenthesis) {
  const char* names[] = {
      "cat",        "my program", ") (",       "a) (b", ")",         "(",
      "x) R 9 9 9", "((()))",     "1 2 3 4 5", "",      "tab\there", "new\nline",
  };
  for (const char* name : names) {
    const std::optional<ProcessSample> sample = ParseProcessSample(4321, StatLine(name));
    ASSERT_TRUE(sample.has_value()) << "name \"" << name << "\"";
    EXPECT_EQ(sample->pid, 4321) << name;
    EXPECT_EQ(sample->parent, 17) << name;
    EXPECT_EQ(sample->group, 18) << name;
    EXPECT_EQ(sample->own_ticks, 11 + 12) << name;
    EXPECT_EQ(sample->children_ticks, 13 + 14) << name;
    EXPECT_EQ(sample->resident_pages, 21) << name;
    EXPECT_EQ(sample->threads, 1) << name;
    EXPECT_EQ(sample->memory_id, 4321) << name;
    EXPECT_FALSE(sample->ended_leader) << name;
  }
}

// A process whose main thread has ended is a zombie whose other threads live on.
TEST(ParseProcessSample, TellsAnEndedMainThread) {
  const std::string line =
      "4321 (zombie) Z 17 18 3 0 -1 4194304 100 0 0 0 11 12 13 14 20 0 3 0 147779 0 0 4096\n";
  const std::optional<ProcessSample> sample = ParseProcessSample(4321, line);
  ASSERT_TRUE(sample.has_value());
  EXPECT_TRUE(sample->ended_leader);
  EXPECT_EQ(sample->threads, 3);
  EXPECT_EQ(sample->resident_pages, 0);
}

TEST(ParseProcessSample, RefusesALineCutShortOrMalformed) {
  const std::string whole = StatLine("cat");
  const std::string cases[] = {
      "",
      "4321 cat S 17 18",                       // no parenthesis at all
      whole.substr(0, whole.find(" 21 4096")),  // ends before the resident pages
      "4321 (cat)",                             // nothing after the name
      "4321 (cat) S",                           // the state alone
      "4321 (cat) S 17 x 3",                    // a field that is no number
      "4321 (cat) S 17 18 3 0 -1 4194304 100 0 0 0 11 12 13 14 20 0 1 0 147779 3133440 ",
  };
  for (const std::string& line : cases) {
    EXPECT_FALSE(ParseProcessSample(4321, line).has_value()) << "\"" << line << "\"";
  }
}

// cgroup.procs ends each id with a line end, a task's children list with a blank.
TEST(ParseProcessIds, ReadsTheIdsOfBothOfTheKernelsLists) {
  EXPECT_EQ(ParseProcessIds("12\n345\n"), (std::vector<pid_t>{12, 345}));
  EXPECT_EQ(ParseProcessIds("7 8 "), (std::vector<pid_t>{7, 8}));
  EXPECT_EQ(ParseProcessIds(""), std::vector<pid_t>{});
}

}  // namespace
}  // namespace process
