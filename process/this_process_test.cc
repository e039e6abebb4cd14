// The questions this process answers of itself: what it may run and write, its cores, its
// environment, and which program a name leads to.
#include "process/this_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

TEST(ThisProcess, AnswersWhatItMayDo) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("plain", "");
  // Covers a file that may run, one that exists without execute permission, and one that is
  // absent.
  EXPECT_TRUE(MayExecute("/bin/sh"));
  EXPECT_FALSE(MayExecute("plain"));
  EXPECT_FALSE(MayExecute("missing"));
  EXPECT_TRUE(MayWrite("plain"));
  EXPECT_FALSE(MayWrite("missing"));
  EXPECT_GE(UsableCores(), 1);
  ASSERT_EQ(::setenv("KIT_THIS_PROCESS_TEST", "", 1), 0);
  // An optional without a value compares unequal to any string, so this check and the one after
  // unsetenv tell a variable set to nothing from one that is not set.
  EXPECT_EQ(EnvironmentValue("KIT_THIS_PROCESS_TEST"), "") << "set, though empty";
  ASSERT_EQ(::unsetenv("KIT_THIS_PROCESS_TEST"), 0);
  EXPECT_EQ(EnvironmentValue("KIT_THIS_PROCESS_TEST"), std::nullopt);
}

// One file of each kind, and the reason each cannot run, or none.
TEST(ThisProcess, TellsWhyAFileCannotRunAndFindsAProgramInTheSearchPath) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directories("first/folder");
  std::filesystem::create_directories("second");
  kit_testing::WriteBytes("first/plain", "");
  kit_testing::WriteBytes("second/plain", "");
  kit_testing::WriteBytes("second/tool", "");
  kit_testing::WriteBytes("script.py", "");
  // Only the second of the two files named plain becomes executable, so the search below has to
  // pass over first/plain and go on.
  ASSERT_EQ(::chmod("second/plain", 0755), 0);
  ASSERT_EQ(::chmod("second/tool", 0700), 0);
  // The target is relative to the folder holding the link, so it leads to second/tool, whose kind
  // and mode decide the answer.
  std::filesystem::create_symlink("second/tool", "link");
  struct Row {
    const char* path;
    const char* problem;
  };
  const Row rows[] = {
      {"second/tool", ""},
      {"link", ""},
      {"script.py", ""},  // runs with python3
      {"first/plain", "it is not executable (chmod +x)"},
      {"first/folder", "it is a directory"},
      {"/dev/null", "it is not a regular file"},
      {"missing", "No such file or directory"},
  };
  for (const Row& row : rows) EXPECT_EQ(RunProblem(row.path), row.problem) << row.path;

  EXPECT_EQ(FindInSearchPath("plain", "first::second"), "second/plain")
      << "past one that cannot run and an empty entry";
  EXPECT_EQ(FindInSearchPath("tool", "second:first"), "second/tool");
  // A directory normally carries execute bits too, meaning it may be entered, so a test of
  // permission alone would take first/folder for a program.
  EXPECT_EQ(FindInSearchPath("folder", "first"), std::nullopt);
  EXPECT_EQ(FindInSearchPath("tool", ""), std::nullopt);

  EXPECT_EQ(ProgramProblem("tool", "first:second"), "");
  // A name with a slash is a path and is not searched for: second/plain could run, yet the answer
  // is about first/plain.
  EXPECT_EQ(ProgramProblem("./first/plain", "second"), "it is not executable (chmod +x)");
  // The tool exists only in second, so searching first fails, and the message quotes the search
  // path it was given.
  EXPECT_EQ(ProgramProblem("tool", "first"),
            "not found in first (a program in the current directory is ./tool)");
  EXPECT_EQ(ProgramProblem("", "first"), "the program's name is empty");
}

}  // namespace
}  // namespace process
