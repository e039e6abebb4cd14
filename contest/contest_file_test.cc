// The contest file: what a good one gives, and that every fault names the line and the key.
#include "contest/contest_file.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// Writes small TOML files into a scratch directory and compares either the Contest that
// ReadContestFile returns or the text and status of the ContestError it throws. Two tests take
// good files and look at paths, defaults and the language list; the other two take bad input and
// pin the wording of the fault. The texts share this task, which is valid on its own and exactly
// six lines long. The expected line numbers are counted from that length, so a line added here
// shifts them.
constexpr const char* kTask =
    "[[task]]\n"
    "name = \"KELPA\"\n"
    "grader = \"route_grader\"\n"
    "tests = \"tests/kelpa\"\n"
    "count = 10\n"
    "limit = 10\n";

TEST(ContestFileTest, ReadsAContestWithPathsRelativeToTheFile) {
  kit_testing::ScratchDirectory scratch;
  // The file lies one folder below the working directory, so that a path wrongly resolved against
  // the working directory would lack "jury" and fail the comparisons.
  fs::create_directory("jury");
  // In TOML a key belongs to the last table header above it. The contest's own keys therefore come
  // before the first [[task]], and the memory and processes written after kTask belong to KELPA,
  // not to the contest.
  kit_testing::WriteBytes(
      "jury/contest.toml",
      std::string("name = \"Spring round, day 1\"\njobs = 8\nresults = \"out\"\n") + kTask +
          "memory = 64\nprocesses = 4\n"
          "[[task]]\nname = \"RUX\"\n"
          "grader = \"cut_grader\"\ntests = \"/t/rux\"\n"
          "count = 3\nlimit = 5\nprogram = \"cuts\"\n");
  const Contest contest = ReadContestFile("jury/contest.toml");
  const fs::path jury = fs::path(scratch.path()) / "jury";
  EXPECT_EQ(contest.name, "Spring round, day 1");
  // The file has no contestants key: the default is a folder of that name beside the contest file.
  EXPECT_EQ(contest.contestants, jury / "contestants");
  EXPECT_EQ(contest.results, jury / "out");
  EXPECT_EQ(contest.jobs, 8);
  // An ASSERT, since the lines below index both tasks and must not run on a shorter list.
  ASSERT_EQ(contest.tasks.size(), 2u);
  EXPECT_EQ(contest.tasks[0].tests, jury / "tests/kelpa");
  EXPECT_EQ(contest.tasks[0].memory_mib, 64);
  EXPECT_EQ(contest.tasks[0].processes, 4);
  EXPECT_EQ(contest.tasks[0].program, "kelpa");  // the task's name in lower case by default
  // An absolute path is taken as it stands, without the contest file's folder in front.
  EXPECT_EQ(contest.tasks[1].tests, fs::path("/t/rux"));
  // RUX sets neither memory nor processes, so these two values are the defaults.
  EXPECT_EQ(contest.tasks[1].memory_mib, 256);
  EXPECT_EQ(contest.tasks[1].processes, 1);
  EXPECT_EQ(contest.tasks[1].program, "cuts");
}

TEST(ContestFileTest, LanguagesAreTheDefaultsAsTheFileChangesThemAndThoseItAdds) {
  kit_testing::ScratchDirectory scratch;
  // cpp is a default language that the file changes in part, pypy one that it adds and so must
  // give extensions, compile and run. The two compile keys cover both forms of a command: an array
  // of arguments and a single text.
  kit_testing::WriteBytes(
      "contest.toml", std::string(kTask) +
                          "[language.cpp]\n"
                          "compile = [\"clang++\", \"-O2\", \"-o\", \"{program}\", \"{source}\"]\n"
                          "memory = 2048\n"
                          "[language.pypy]\n"
                          "extensions = [\".py\"]\n"
                          "compile = \"pypy3  -m py_compile {source}\"\n"
                          "run = \"pypy3 {program}\"\n"
                          "binds = [\"/etc/pypy3\"]\n");
  const Contest contest = ReadContestFile("contest.toml");
  std::vector<std::string> names;
  for (const Language& language : contest.languages) names.push_back(language.name);
  // The defaults keep their order and an added language goes to the end; the indexes 1, 3 and 4
  // below rest on this.
  EXPECT_EQ(names, (std::vector<std::string>{"c", "cpp", "pascal", "python", "pypy"}));
  const Language& cpp = contest.languages[1];
  EXPECT_EQ(cpp.compile,
            (std::vector<std::string>{"clang++", "-O2", "-o", "{program}", "{source}"}));
  EXPECT_EQ(cpp.extensions, (std::vector<std::string>{".cpp", ".cc", ".cxx"})) << "kept";
  EXPECT_EQ(cpp.run, (std::vector<std::string>{"{program}"})) << "kept";
  EXPECT_EQ(cpp.limits.memory_mib, 2048);
  EXPECT_FALSE(cpp.limits.cpu_tenths) << "the runner's own default";
  const Language& pypy = contest.languages[4];
  // The text form is split at blanks, and the two blanks after pypy3 in the file make no empty
  // argument.
  EXPECT_EQ(pypy.compile, (std::vector<std::string>{"pypy3", "-m", "py_compile", "{source}"}));
  EXPECT_EQ(pypy.binds, (std::vector<std::string>{"/etc/pypy3"}));
  EXPECT_TRUE(contest.languages[3].extensions.empty()) << "python gave .py up to pypy";
  // Compares addresses: LanguageOfFile points into the list it is given, so the result is good
  // only as long as that list is.
  EXPECT_EQ(LanguageOfFile(contest.languages, "kelpa.py"), &pypy);
  EXPECT_EQ(LanguageOfFile(contest.languages, "kelpa.cxx"), &cpp);
  EXPECT_EQ(LanguageOfFile(contest.languages, ".cc"), nullptr) << "an extension alone is no source";
  EXPECT_EQ(LanguageOfFile(contest.languages, "kelpa.f90"), nullptr);
}

TEST(ContestFileTest, AFolderForTheFileIsToldWhichFileToName) {
  kit_testing::ScratchDirectory scratch;
  try {
    ReadContestFile(".");
    ADD_FAILURE() << "a folder read as a contest file";
  } catch (const ContestError& error) {
    // Searched for rather than compared whole, because the folder's path stands before this part
    // of the message.
    EXPECT_NE(std::string(error.what())
                  .find(": a folder, not a contest file: name the contest file in it "
                        "(contest_runner contest.toml)"),
              std::string::npos)
        << error.what();
    EXPECT_EQ(error.status(), exit_status::kNoInput);
  }
}

TEST(ContestFileTest, EveryFaultNamesTheLineAndTheKey) {
  const struct {
    std::string text;
    std::string error;  // after "contest.toml:"
  } cases[] = {
      {std::string(kTask) + "count = 11\n", "7: Error while parsing key-value pair"},
      {std::string(kTask) + "limt = 10\n",
       "7: task.limt: not a key of a contest file: did you mean limit?"},
      {std::string(kTask) + "colour = 1\n",
       "7: task.colour: not a key of a contest file: the keys here are name, grader, tests, count, "
       "limit, memory, processes, program"},
      {std::string("jobs = 0\n") + kTask, "1: jobs: must be a whole number from 1 to 1000"},
      {std::string("jobs = \"8\"\n") + kTask, "1: jobs: must be a whole number from 1 to 1000"},
      {"results = \"\"\n" + std::string(kTask), "1: results: must be a text that is not empty"},
      {"name = 3\n" + std::string(kTask), "1: name: must be a text that is not empty"},
      {"contestants = \"c\"\n", "1: task: a contest needs at least one [[task]]"},
      {"task = 3\n", "1: task: must be tables written as [[task]]"},
      {"[[task]]\nname = \"KEL PA\"\n", "2: task.name: must be letters and digits only"},
      {"[[task]]\nname = \"KELPA\"\n", "1: task.grader: missing"},
      {std::string(kTask) + "program = \"../x\"\n",
       "7: task.program: must be a file name without '/'"},
      {std::string(kTask) + "memory = -1\n",
       "7: task.memory: must be a whole number of MiB from 1 to 1048576"},
      {std::string(kTask) + "processes = 0\n",
       "7: task.processes: must be a whole number from 1 to 65536"},
      {"[[task]]\nname = \"K\"\ngrader = \"g\"\ntests = \"t\"\ncount = 16\n",
       "5: task.count: must be a whole number from 0 to 15"},
      {"[[task]]\nname = \"K\"\ngrader = \"g\"\ntests = \"t\"\ncount = 1\nlimit = 1.5\n",
       "6: task.limit: must be a whole number of tenths of a second from 0 to 1000000: limit = 15 "
       "for 1.5 s"},
      {std::string(kTask) + kTask, "8: task.name: the task KELPA is named twice"},
      {std::string(kTask) + "[[task]]\nname = \"kelpa\"\ngrader = \"g\"\ntests = \"t\"\ncount = 1\n"
                            "limit = 1\n",
       "8: task.name: the task kelpa is the task KELPA again: names that differ in letter case "
       "only are one task"},
      {std::string(kTask) + "[language.go]\nextensions = [\".go\"]\nrun = \"{program}\"\n",
       "7: language.go: a new language needs extensions, compile and run"},
      {std::string(kTask) + "[language.c]\nextensions = [\"c\"]\n",
       "8: language.c.extensions: 'c' is not an extension such as \".cpp\""},
      {std::string(kTask) + "[language.c]\ncompile = \"  \"\n",
       "8: language.c.compile: must be a command: a text, or an array of texts"},
      {std::string(kTask) + "[language.c]\ncompile = [\"gcc\", 3]\n",
       "8: language.c.compile: must be texts"},
      {std::string(kTask) + "[language.c]\nbinds = [\"etc/x\"]\n",
       "8: language.c.binds: 'etc/x' is not an absolute path"},
      {std::string(kTask) + "[language.c]\ncpu = 0\n",
       "8: language.c.cpu: must be a whole number of tenths of a second from 1 to 100000"},
      {std::string(kTask) + "[language.c]\noptimize = true\n",
       "8: language.c.optimize: not a key of a contest file: the keys here are extensions, "
       "compile, run, binds, version, cpu, wall, memory, output, processes"},
      {std::string(kTask) + "[language.a]\nextensions = [\".x\"]\ncompile = \"a\"\nrun = \"a\"\n"
                            "[language.b]\nextensions = [\".x\"]\ncompile = \"b\"\nrun = \"b\"\n",
       "11: language.b.extensions: another language of the file has .x too"},
      {"language = 3\n" + std::string(kTask), "1: language: must be [language.NAME] tables"},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so that no case reads the file of the one before.
    kit_testing::ScratchDirectory scratch;
    kit_testing::WriteBytes("contest.toml", c.text);
    try {
      ReadContestFile("contest.toml");
      // Reached only when nothing was thrown; a non-fatal failure, so the remaining cases still
      // run.
      ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const ContestError& error) {
      // The call passes a bare file name, yet the message is expected to begin with the file's
      // whole path.
      const std::string prefix = (fs::path(scratch.path()) / "contest.toml").string() + ":";
      // Only the start of the message is compared, which leaves the TOML parser free to add its
      // own details after "Error while parsing key-value pair". A message shorter than expected is
      // not cut and simply compares unequal.
      EXPECT_EQ(std::string(error.what()).substr(0, prefix.size() + c.error.size()),
                prefix + c.error)
          << c.text;
    }
  }
}

}  // namespace
}  // namespace contest
