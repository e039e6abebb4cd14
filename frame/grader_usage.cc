/*
 * Builds the graders' help text and warns about arguments that would make a run grade nothing or
 * count wrongly. WarnAboutArguments is the entry for the warnings: it checks the directory first,
 * then the count, the limit and any extra arguments. The checks only send messages through
 * textio::Warn; they neither change a value nor stop the run.
 */
#include "frame/grader_usage.h"

#include <algorithm>

#include "test_files/test_files.h"
#include "textio/arguments.h"
#include "textio/host.h"
#include "textio/stop_reason.h"

namespace frame {
namespace {

// An argument as the warning quotes it: control bytes shown as \xNN.
std::string Quoted(std::string_view argument) {
  constexpr std::size_t kShown = 64;
  // A control byte shown as \xNN takes four characters, so 64 bytes can need 256, and one more is
  // reserved.
  char printable[kShown * 4 + 1];
  std::string quoted = "'";
  quoted += textio::Printable(argument, printable, kShown);
  // The dots stand before the closing quote only when bytes were left out; an argument of exactly
  // 64 bytes is shown whole.
  quoted += argument.size() > kShown ? "...'" : "'";
  return quoted;
}

void WarnAboutCount() {
  if (textio::ArgumentCount() < kTestCountArgument) {
    textio::Warn("COUNT is missing: grading 0 tests");
    return;
  }
  const std::string count = textio::ArgumentText(kTestCountArgument);
  // Only the spelling is checked here, so a number outside 0 to 15 gets no message from this
  // function.
  if (!textio::SpelledNumber(count)) {
    textio::Warn("COUNT " + Quoted(count) + " is not a number: grading 0 tests");
  }
}

void WarnAboutLimit() {
  constexpr std::string_view kZeroLimit = ": the time limit is 0, so only runs of 0.0 s count";
  if (textio::ArgumentCount() < kTimeLimitArgument) {
    textio::Warn(std::string("LIMIT is missing") + std::string(kZeroLimit));
    return;
  }
  const std::string limit = textio::ArgumentText(kTimeLimitArgument);
  const auto tenths = textio::SpelledNumber(limit);
  // Text that is no number and a negative number have different effects, so each has its own
  // message. A limit spelled as 0 passes silently, since it may be meant.
  if (!tenths) {
    textio::Warn("LIMIT " + Quoted(limit) + " is not a whole number of tenths of a second" +
                 std::string(kZeroLimit));
  } else if (*tenths < 0) {
    textio::Warn("LIMIT " + Quoted(limit) + " is negative: every run is over it");
  }
}

}  // namespace

std::string GraderUsage(std::string_view program, std::string_view task, std::string_view witness) {
  const std::string name(program);
  const std::string t(task);
  // The longest name is TESTDIR/ plus the task, the test digit and a three-letter extension with
  // its dot, four characters after the task. Adding 6 leaves two spaces before the text: for a
  // five-letter task the width is 19 and the longest name 17.
  const std::size_t width = std::string_view("TESTDIR/").size() + t.size() + 6;
  const auto row = [width](const std::string& file, std::string_view text) {
    std::string line = "  " + file;
    // Resizing pads the name with spaces up to the text column. Taking the larger size keeps a
    // name wider than the column from being cut.
    line.resize(2 + std::max(width, file.size()), ' ');
    line += text;
    line += '\n';
    return line;
  };
  // The text below spells out 15 and a..f by hand, so changing either constant stops the build
  // until the text is changed too.
  static_assert(test_files::kMaxTests == 15 && test_files::kTestDigits.back() == 'f',
                "the usage names the most tests and the last test digit");
  return "Usage: " + name + " TESTDIR COUNT LIMIT\n" +  //
         "Grades the contestants' answers of task " + t + " (the value and " +
         std::string(witness) +
         ")\nin the current directory, where the timing runner left them.\n" +
         "\n"
         "  TESTDIR  the test directory with the jury's files\n"
         "  COUNT    the number of tests, 0 to 15\n"
         "  LIMIT    the time limit in tenths of a second\n"
         "\n"
         "Files of test d (1..9, then a..f for tests 10..15), read unless marked:\n" +
         row("TESTDIR/" + t + "d.BE", "the test input") +
         row("TESTDIR/" + t + "d.KI", "the jury's expected answer") +
         row(t + "d.STP", "the stopwatch record of the contestant's run") +
         row(t + "d.KI", "the contestant's answer") +
         row(t + "d.IDO", "written: the timing report") +
         row(t + ".ERT", "written after the last test: the score table") +
         "\n"
         "A fault in the jury's files stops the run with \"Runtime error NNN\" on standard\n"
         "output and its reason on standard error; the exit status is the code.\n"
         "\n"
         "Example: " +
         name +
         " ../tests 10 50   (10 tests, 5.0 seconds each)\n"
         "\n"
         "  --help     show this text\n"
         "  --version  show the version\n";
}

namespace {

// The grader reads the contestant's answers from its working directory: when the jury's files
// are there too, a runner has written each answer over the expected one, and every answer
// passes. The output stays as it is; the person is told.
void WarnAboutWorkingDirectory(int test_count, const std::string& directory) {
  textio::Host& host = textio::CurrentHost();
  // Compares the directories that were looked up rather than their names, and only when there are
  // tests to grade.
  if (test_count > 0 && host.LookUpDirectory(test_files::TestDirectoryPrefix(directory))
                            .SameAs(host.LookUpDirectory("."))) {
    textio::Warn("TESTDIR " + Quoted(directory) +
                 " is the working directory: the expected answers are the contestant's files");
  }
}

}  // namespace

void WarnAboutArguments(int test_count) {
  const int given = textio::ArgumentCount();
  // A run with no arguments at all gets no warnings, not even for the missing COUNT and LIMIT.
  if (given == 0) return;
  const std::string directory = textio::ArgumentText(kTestDirectoryArgument);
  // Said before the first test, so that it comes before the stop at the first jury's file.
  if (test_count > 0 && !textio::CurrentHost().IsDirectory(directory.empty() ? "\\" : directory)) {
    textio::Warn("TESTDIR " + Quoted(directory) + " is not a directory: the jury's files are " +
                 "not there");
  }
  WarnAboutWorkingDirectory(test_count, directory);
  WarnAboutCount();
  WarnAboutLimit();
  // The extra arguments are gathered into one warning, each quoted on its own, so an argument
  // containing spaces can still be told from two.
  if (given > kTimeLimitArgument) {
    std::string extra;
    for (int n = kTimeLimitArgument + 1; n <= given; ++n) {
      extra += ' ';
      extra += Quoted(textio::ArgumentText(n));
    }
    textio::Warn("extra arguments ignored:" + extra);
  }
}

}  // namespace frame
