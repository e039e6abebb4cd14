// Finding a contestant's program: the program or its .py script, and for every folder that
// holds none that can run, the reason a jury can act on.
#include "contest/program_finder.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// Sets read, write and execute for the owner. FindProgram only looks at the file and never runs
// it, so the content does not matter.
void Executable(const fs::path& file) {
  kit_testing::WriteBytes(file, "#!/bin/sh\n");
  fs::permissions(file, fs::perms::owner_all);
}

TEST(FindProgram, FindsTheProgramOrTellsWhyThereIsNone) {
  // A case expects either a file or a reason, and the other one empty.
  struct Case {
    const char* what;
    std::function<void()> plant;  // in the contestant's folder, the current directory
    const char* program;          // the file found, or empty
    const char* why_none;
  };
  const Case cases[] = {
      {"an executable program", [] { Executable("kelpa"); }, "kelpa", ""},
      {"a script needs no exec bit", [] { kit_testing::WriteBytes("kelpa.py", ""); }, "kelpa.py",
       ""},
      {"the program before the script",
       [] {
         Executable("kelpa");
         kit_testing::WriteBytes("kelpa.py", "");
       },
       "kelpa", ""},
      {"a program without the exec bit", [] { kit_testing::WriteBytes("kelpa", ""); }, "",
       "kelpa is not executable (chmod +x)"},
      {"a source alone", [] { kit_testing::WriteBytes("kelpa.cc", ""); }, "",
       "no file named kelpa or kelpa.py"},
      {"nothing at all", [] {}, "", "no file named kelpa or kelpa.py"},
      {"a link inside the folder",
       [] {
         // The link's target is relative to the folder that holds the link, so it leads to a file
         // beside it.
         Executable("solution");
         fs::create_symlink("solution", "kelpa");
       },
       "kelpa", ""},
      {"a link to another contestant's program",
       [] {
         // The target exists and may be executed, so the refusal can only come from where it lies.
         Executable("../other/kelpa");
         fs::create_symlink("../other/kelpa", "kelpa");
       },
       "", "kelpa is a link leading outside the contestant's own folder"},
      {"a dangling link", [] { fs::create_symlink("gone", "kelpa"); }, "",
       "kelpa is a link leading outside the contestant's own folder"},
      {"a folder of the program's name", [] { fs::create_directory("kelpa"); }, "",
       "kelpa is not a file"},
  };
  for (const Case& c : cases) {
    // Each case gets new folders, so that a file planted by one cannot be found by the next.
    const kit_testing::ScratchDirectory scratch;
    Contest contest;
    contest.contestants = fs::path(scratch.path()) / "contestants";
    fs::create_directories(contest.contestants / "anna");
    // The neighbour's folder must exist before plant runs, since one case writes a program into
    // it.
    fs::create_directories(contest.contestants / "other");
    TaskSpec task;
    task.name = "KELPA";
    task.program = "kelpa";
    // Must come before plant, whose relative names would otherwise land outside anna's folder.
    fs::current_path(contest.contestants / "anna");
    c.plant();
    const ProgramSearch found = FindProgram(contest, "anna", task);
    if (*c.program == '\0') {
      EXPECT_EQ(found.program, std::nullopt) << c.what;
    } else {
      // For a link the expected path is the link's own name, kelpa, and not the solution it leads
      // to.
      EXPECT_EQ(found.program, contest.contestants / "anna" / c.program) << c.what;
    }
    // Checked for found programs as well: their reason must be empty.
    EXPECT_EQ(found.why_none, c.why_none) << c.what;
  }
}

}  // namespace
}  // namespace contest
