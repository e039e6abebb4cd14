// The runner's command line: options before TASK, the kit's number rules for COUNT and LIMIT,
// and every mistake told in one line.
#include "runner/runner_options.h"

#include "runner/compile_options.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

// Hands the words straight to the reader in the same order; the tests then judge the status it
// returns, the fields it filled in and the text.
CommandLine Read(const std::vector<std::string>& words, RunnerOptions& options, std::string& text) {
  return ReadCommandLine(words, options, text);
}

TEST(RunnerOptions, OptionsComeBeforeTheTaskAndTheProgramsArgumentsPassAsTheyAre) {
  RunnerOptions options;
  std::string text;
  // One line mixes both spellings of an option's value, joined by = (--memory=128) and as the next
  // word (--output 8). An ASSERT, since the fields checked below mean nothing unless the line was
  // accepted.
  ASSERT_EQ(Read({"--memory=128", "--output", "8", "--processes=4", "--wall=70", "--box=7", "KELPA",
                  "tests", "$A", "-0", "./sol", "--memory=1", ""},
                 options, text),
            CommandLine::kRun)
      << text;
  EXPECT_EQ(options.memory_mib, 128);
  EXPECT_EQ(options.output_mib, 8);
  EXPECT_EQ(options.processes, 4);
  // Comparing an optional with a plain number also checks that it is set: an empty wall_tenths
  // would not equal 70.
  EXPECT_EQ(options.wall_tenths, 70);
  EXPECT_EQ(options.box, 7);
  // A second, untouched set of options, so that the box 7 read above cannot pass for a default.
  RunnerOptions defaults;
  ASSERT_EQ(Read({"KELPA", "t", "1", "1", "p"}, defaults, text), CommandLine::kRun);
  EXPECT_EQ(defaults.box, std::nullopt) << "the run takes a free box itself";
  EXPECT_FALSE(options.unconfined);
  EXPECT_EQ(options.task, "KELPA");
  EXPECT_EQ(options.test_directory, "tests");
  EXPECT_EQ(options.test_count, 10) << "the kit's hexadecimal";
  // LIMIT was given as -0: a word after TASK that starts with a dash can still be a number, here
  // zero.
  EXPECT_EQ(options.limit_tenths, 0);
  // The --memory=1 after ./sol stays in the command and leaves memory_mib at 128. The empty last
  // argument is kept as well, though an empty PROGRAM is a mistake.
  EXPECT_EQ(options.command, (std::vector<std::string>{"./sol", "--memory=1", ""}));
}

TEST(RunnerOptions, ARangeOfTestsIsFirstToLastOrOneTest) {
  // COUNT is $A, which is 10, in each case, so 1-$A ends exactly on the last test allowed and
  // shows that the bounds follow the same number rules as COUNT. A single number sets both ends: 3
  // gives first 3 and last 3.
  const struct {
    const char* range;
    std::int32_t first;
    std::int32_t last;
  } cases[] = {{"--tests=2-4", 2, 4}, {"--tests=3", 3, 3}, {"--tests=1-$A", 1, 10}};
  for (const auto& c : cases) {
    RunnerOptions options;
    std::string text;
    ASSERT_EQ(Read({c.range, "KELPA", "t", "$A", "1", "p"}, options, text), CommandLine::kRun)
        << text;
    EXPECT_EQ(options.first_test, c.first) << c.range;
    EXPECT_EQ(options.last_test, c.last) << c.range;
  }
  RunnerOptions all;
  std::string text;
  ASSERT_EQ(Read({"KELPA", "t", "4", "1", "p"}, all, text), CommandLine::kRun);
  EXPECT_EQ(all.first_test, 1);
  // The reader leaves last_test empty instead of filling in 4, so whoever uses the range must put
  // COUNT in its place.
  EXPECT_EQ(all.last_test, std::nullopt) << "every test up to COUNT";
}

TEST(RunnerOptions, DefaultsAndOutOfRangeCountsAreTheRunsBusiness) {
  RunnerOptions options;
  std::string text;
  // 70000 and -5 are well-formed numbers, so the reader accepts them and stores them unchanged.
  // Text that is no number, such as 1.5 or ten, is refused by the reader itself.
  ASSERT_EQ(Read({"--unconfined", "RUX", "t", "70000", "-5", "prog"}, options, text),
            CommandLine::kRun);
  EXPECT_EQ(options.memory_mib, 256);
  EXPECT_EQ(options.output_mib, 64);
  EXPECT_EQ(options.processes, 1) << "a program runs alone unless allowed more";
  // Tests that no value is present, not that the value is zero.
  EXPECT_FALSE(options.wall_tenths);
  EXPECT_TRUE(options.unconfined);
  EXPECT_EQ(options.test_count, 70000) << "201 comes later, from the run";
  EXPECT_EQ(options.limit_tenths, -5);
}

TEST(RunnerOptions, MistakesAreToldInOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* names;  // what the line must name
  };
  // Each row holds one mistake, with the rest of the line usable, so the message can only be about
  // that one. Unlike COUNT and LIMIT, the values of options are held to their range here:
  // --memory=0 and --box=1000 are refused. The row --tests=4-6 is a proper range in itself and
  // fails only against COUNT 5, so that check needs COUNT to have been read.
  const Case cases[] = {
      {{"--bogus", "KELPA", "t", "1", "10", "p"}, "--bogus"},
      {{"--memroy=64", "KELPA", "t", "1", "10", "p"},
       "unknown option --memroy: did you mean --memory?"},
      {{"--memory=abc", "KELPA", "t", "1", "10", "p"}, "memory"},
      {{"--box=1000", "KELPA", "t", "1", "10", "p"}, "box"},
      {{"--memory=0", "KELPA", "t", "1", "10", "p"}, "memory"},
      {{"KELPA", "t", "1", "1.5", "p"},
       "LIMIT '1.5' is not a whole number of tenths of a second: 15 for 1.5 s"},
      {{"KELPA", "t", "1", "ten", "p"}, "LIMIT 'ten' is not a whole number of tenths of a second"},
      {{"KELPA", "t", "three", "10", "p"}, "COUNT 'three'"},
      {{"KELPA", "t", "1", "10"}, "missing PROGRAM"},
      {{}, "missing TASK"},
      {{"KELPA", "t", "1", "10", ""}, "PROGRAM"},
      // One of the runner's own options after TASK is named as such, with where it goes.
      {{"KELPA", "t", "6", "--memory=64", "./p"},
       "the option --memory=64 stands where LIMIT belongs: the runner's options go before TASK"},
      {{"KELPA", "--unconfined", "6", "10", "./p"}, "the option --unconfined stands where TESTDIR"},
      {{"KELPA", "t", "--box", "3", "10", "./p"}, "the option --box stands where COUNT"},
      {{"KELPA", "t", "6", "10", "--wall=5", "./p"}, "the option --wall=5 stands where PROGRAM"},
      // A range of tests lies within 1..COUNT, its first test before its last.
      {{"--tests=3-2", "KELPA", "t", "5", "10", "p"}, "--tests=3-2 is no range"},
      {{"--tests=0-2", "KELPA", "t", "5", "10", "p"}, "--tests=0-2 is no range"},
      {{"--tests=2-", "KELPA", "t", "5", "10", "p"}, "--tests=2- is no range"},
      {{"--tests=4-6", "KELPA", "t", "5", "10", "p"}, "--tests=4-6 goes past COUNT (5)"},
  };
  for (const Case& c : cases) {
    RunnerOptions options;
    std::string text;
    EXPECT_EQ(Read(c.words, options, text), CommandLine::kMistaken) << c.names;
    // Only a part of the message has to match, so a row may give the whole sentence or just the
    // word that must appear.
    EXPECT_NE(text.find(c.names), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

TEST(RunnerOptions, TheRunnersOwnOptionsAfterProgramAreWarnedOfAndPassed) {
  struct Case {
    std::vector<std::string> arguments;  // after PROGRAM
    std::vector<std::string> warned;     // the arguments warned of, in order
  };
  // A word is matched by its whole option name, with or without a value: --memory=64 is warned of,
  // --memoryless is not. In --box 3 only --box gets a warning, as the 3 is a word of its own.
  const Case cases[] = {
      {{"--memory=64"}, {"--memory=64"}},
      {{"--unconfined", "x", "--box", "3"}, {"--unconfined", "--box"}},
      {{"--help", "--version"}, {"--help", "--version"}},
      // The program's own options, and words that only begin like the runner's, pass quietly.
      {{"--memoryless", "-m", "--verbose", "memory=64", "--", "-"}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // A complete line up to PROGRAM; the case's arguments follow it, so command[0] is ./p and the
    // arguments start at index 1.
    std::vector<std::string> words = {"KELPA", "t", "1", "10", "./p"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    RunnerOptions options;
    std::string text;
    // Even --help and --version must give kRun here: after PROGRAM they no longer ask the runner
    // for anything.
    ASSERT_EQ(Read(words, options, text), CommandLine::kRun) << text;
    EXPECT_EQ(std::vector<std::string>(options.command.begin() + 1, options.command.end()),
              c.arguments);
    const std::vector<std::string> warnings = MisplacedOptionWarnings(options);
    // The sizes must agree before the loop, which uses one index for both lists and would
    // otherwise read past the end of c.warned.
    ASSERT_EQ(warnings.size(), c.warned.size()) << words.back();
    for (std::size_t w = 0; w < warnings.size(); ++w) {
      EXPECT_EQ(warnings[w], c.warned[w] +
                                 " after PROGRAM goes to the program as its argument: the "
                                 "runner's options go before TASK");
    }
  }
}

TEST(RunnerOptions, HelpAndVersionAreShown) {
  RunnerOptions options;
  std::string text;
  // Neither --help nor --version needs TASK or the words after it, whose absence is otherwise a
  // mistake.
  EXPECT_EQ(Read({"--help"}, options, text), CommandLine::kShown);
  for (const char* option : {"--memory", "--output", "--processes", "--wall", "--box",
                             "--unconfined", "--version", "TASK TESTDIR COUNT LIMIT PROGRAM"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Read({"--version"}, options, text), CommandLine::kShown);
  // Searching backwards from position 0 can match only at the very start, so the text has to begin
  // with the runner's name and a space; the version after it is left open.
  EXPECT_EQ(text.rfind("timing_runner ", 0), 0u) << text;
}

// The compile mode tells a mistake in one line as the run mode does, a mistyped option with the
// one most likely meant.
TEST(CompileOptions, MistakesAreToldInOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* told;
  };
  // The words run SOURCE, PROGRAM, COMMAND, so a.c and a alone lack the command, and a.c given
  // twice would make the source and the program one file.
  const Case cases[] = {
      {{"--memry=64", "a.c", "a", "gcc"}, "unknown option --memry: did you mean --memory?"},
      {{"a.c", "a"}, "missing COMMAND"},
      {{"a.c", "a.c", "gcc"}, "SOURCE and PROGRAM need names of their own"},
      {{"--bind=lib", "a.c", "a", "gcc"}, "--bind 'lib' is not an absolute path"},
  };
  for (const Case& c : cases) {
    CompileOptions options;
    std::string text;
    EXPECT_EQ(ReadCompileLine(c.words, options, text), CommandLine::kMistaken) << c.told;
    // The whole text is compared, unlike the run mode's search for a part, so an added line break
    // would fail here without a check of its own.
    EXPECT_EQ(text, c.told);
  }
}

}  // namespace
}  // namespace runner
