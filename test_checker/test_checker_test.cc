// The real test_checker on small test sets in a scratch directory, as a jury meets it: each
// faulty set plants one fault and must give exactly its lines; a clean set gives the summary
// alone; answers it writes earn every point from the real graders.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

using Outcome = kit_testing::ConsoleRun;

// Runs the built test_checker on `count` tests in the relative folder "tests", so the test's
// scratch directory must be in place before the call. An empty `option` adds no argument at all:
// an empty string in argv would still reach the program as an argument of its own.
Outcome CheckTests(const std::string& task, int count, const std::string& option = "") {
  std::vector<std::string> argv{TEST_CHECKER_PATH};
  if (!option.empty()) argv.push_back(option);
  for (const std::string& argument : {task, std::string("tests"), std::to_string(count)}) {
    argv.push_back(argument);
  }
  return kit_testing::RunForConsole(argv);
}

const char* const kGraph = "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n";
// The one path from 1 to 5 runs through all five vertices and changes group once, at the edge 3-4,
// which gives the count 1.
const char* const kRoute = "1\r\n1 2 3 4 5\r\n";
const char* const kStick = "10\r\n3\r\n2 4 7\r\n";
// A cut costs the length of the piece it divides: the cut at 4 costs 10, at 2 it costs 4 (the
// piece 0..4) and at 7 it costs 6 (the piece 4..10), 20 in all. The order 7 4 2 costs 10 + 7 + 4 =
// 21, which the cases with a wrong cost build on. The blank after the last cut is as cut_solver
// writes it.
const char* const kCuts = "20\r\n4 2 7 \r\n";

// Test 1 of `task` with the given test input and answer; nullptr leaves a file out.
void PlantTest(const std::string& task, const char* input, const char* answer) {
  // A folder that already exists is no error to create_directory.
  std::filesystem::create_directory("tests");
  if (input != nullptr) kit_testing::WriteBytes("tests/" + task + "1.BE", input);
  if (answer != nullptr) kit_testing::WriteBytes("tests/" + task + "1.KI", answer);
}

// Spells the positions 1 to `count`, twenty to a line. The line end added last closes a
// part-filled line: 101 positions give five full lines and then "101 ". When `count` is a multiple
// of 20, it adds an empty line instead.
std::string Positions(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + (i % 20 == 0 ? "\r\n" : " ");
  return text + "\r\n";
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // The search goes on one byte after the last hit, so hits that overlap are counted too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The last line, for the finding lines before it.
// "1 test", "2 tests": the summary's nouns agree with their counts.
std::string Count(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Derives the expected summary from the expected findings, so a case gives its counts only through
// its lines. The colons and blanks around the searched word matter: without them the "error" in
// "run-time error 201" would be counted as a finding.
std::string Summary(int tests, const std::string& lines) {
  return Count(tests, "test") + " checked: " +
         Count(Occurrences(lines, ": error: "), "error") + ", " +
         Count(Occurrences(lines, ": warning: "), "warning") + "\n";
}

// A set of one test: the files to plant, the option to pass and all that must come back. As an
// empty text stands for a missing file, a case cannot plant a file of zero bytes.
struct Case {
  const char* what;
  const char* task;
  std::string input;   // the test input; empty: none
  std::string answer;  // the expected answer; empty: none
  std::string option;
  std::string lines;  // every line before the summary
  // 1 as soon as one of the lines is an error, 0 when there are only warnings or nothing. Under
  // --warnings-are-errors the same finding is printed as an error and gives 1.
  int status;
};

// The whole console text is compared, so a case fails on an extra or misplaced line as well as on
// a missing one. Some cases change the answer along with the input to keep the planted fault the
// only one: with vertex 5 in no group the path also changes group at 4-5, so the count must be 2.
// With vertex 3 in both groups the later one counts, the change only moves to 2-3, and the count
// stays 1.
TEST(TestCheckerTest, EachFaultGivesItsLines) {
  // A std::string, so that the cases can append to it with +; a char pointer and a literal cannot
  // be added.
  const std::string g = kGraph;
  const Case cases[] = {
      {"a clean KELPA test", "KELPA", g, kRoute, "", "", 0},
      {"a clean RUX test", "RUX", kStick, kCuts, "", "", 0},
      // Line ends and the end mark.
      {"an answer with LF line ends", "KELPA", g, "1\n1 2 3 4 5\n", "",
       "tests/KELPA1.KI:1:2: warning: lines end in LF alone, not CR LF: the graders read the "
       "whole file as one line; add the CRs (sed -i 's/$/\\r/' tests/KELPA1.KI) and check again\n"
       "tests/KELPA1.KI:2:1: warning: text after the expected count on its line is not read\n",
       0},
      {"a line ended by LF among CR LF", "KELPA", g, "1\r\n1 2 3 4 5\n", "",
       "tests/KELPA1.KI:2:10: warning: a line ends in LF alone among lines ended by CR LF: the "
       "readers end a line only at CR\n",
       0},
      {"an end mark before the end", "RUX", kStick, std::string(kCuts) + "\x1a\r\n", "",
       "tests/RUX1.KI:3:1: warning: an end mark (0x1A) before the end of the file: nothing after "
       "it is read\n",
       0},
      // Numbers that are not plain decimals.
      {"a + sign", "KELPA", g, "+1\r\n1 2 3 4 5\r\n", "",
       "tests/KELPA1.KI:1:1: warning: '+1' is not a plain decimal: it reads as 1\n", 0},
      {"hexadecimal", "RUX", "$A\r\n3\r\n2 4 7\r\n", kCuts, "",
       "tests/RUX1.BE:1:1: warning: '$A' is not a plain decimal: it reads as 10\n", 0},
      {"a leading zero", "RUX", kStick, "020\r\n4 2 7 \r\n", "",
       "tests/RUX1.KI:1:1: warning: '020' is not a plain decimal: it reads as 20\n", 0},
      // Text that is never read.
      {"text after T", "KELPA", g + "9\r\n", kRoute, "",
       "tests/KELPA1.BE:10:1: warning: text after T is not read\n", 0},
      {"text after the last cut", "RUX", kStick, "20\r\n4 2 7 9\r\n", "",
       "tests/RUX1.KI:2:7: warning: text after the last cut is not read\n", 0},
      {"text after L on its line", "RUX", "10 3\r\n3\r\n2 4 7\r\n", kCuts, "",
       "tests/RUX1.BE:1:4: warning: text after L on its line is not read\n", 0},
      {"text after the path's line", "KELPA", g, std::string(kRoute) + "1 2\r\n", "",
       "tests/KELPA1.KI:3:1: warning: text after the path's line is not read\n", 0},
      // What only a KELPA test can hold.
      {"a group member above N", "KELPA",
       "5 2\r\n1 2 3 6 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n", kRoute, "",
       "tests/KELPA1.BE:2:7: warning: vertex 6 is above N\n", 0},
      {"a vertex in two groups", "KELPA",
       "5 2\r\n1 2 3 0\r\n4 5 3 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n", kRoute, "",
       "tests/KELPA1.BE:3:5: warning: vertex 3 is in group 1 and in group 2: the later group "
       "counts\n",
       0},
      {"a vertex in no group", "KELPA",
       "5 2\r\n1 2 3 0\r\n4 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n", "2\r\n1 2 3 4 5\r\n",
       "", "tests/KELPA1.BE:1:1: warning: vertex 5 is in no group\n", 0},
      {"an edge listed twice", "KELPA",
       "5 2\r\n1 2 3 0\r\n4 5 0\r\n5\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n2 1\r\n1 5\r\n", kRoute, "",
       "tests/KELPA1.BE:9:1: warning: edge 2-1 is listed twice (first on line 5)\n", 0},
      {"an edge to a vertex above N", "KELPA",
       "5 2\r\n1 2 3 0\r\n4 5 0\r\n5\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n5 6\r\n1 5\r\n", kRoute, "",
       "tests/KELPA1.BE:9:1: warning: edge 5-6 has a vertex above N\n", 0},
      {"a start vertex outside 1..N", "KELPA",
       "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n6 5\r\n", kRoute, "",
       "tests/KELPA1.BE:9:1: warning: S 6 is outside 1..N\n"
       "tests/KELPA1.KI:1:1: error: no least count to check: route_solver stops with run-time "
       "error 201 on this test (S or T outside 1..N)\n"
       "tests/KELPA1.KI:2:1: error: route_grader gives the jury's answer, graded as a "
       "contestant's, 1 0 and not both points: the path starts at 1, not at S = 6\n",
       1},
      // What only a RUX test can hold.
      {"unsorted positions", "RUX", "10\r\n3\r\n4 2 7\r\n", kCuts, "",
       "tests/RUX1.BE:3:3: warning: the positions are not in increasing order\n", 0},
      {"a repeated position", "RUX", "10\r\n3\r\n2 2 7\r\n", kCuts, "",
       "tests/RUX1.BE:3:3: warning: position 2 is listed twice\n"
       "tests/RUX1.KI:1:1: error: no least cost to check: cut_solver stops with run-time error "
       "201 on this test (a position outside (0, L) or listed twice)\n"
       "tests/RUX1.KI:2:1: error: cut_grader gives the jury's answer, graded as a contestant's, "
       "1 0 and not both points: cut at 4 is not a position\n",
       1},
      {"a position outside the stick", "RUX", "10\r\n3\r\n2 4 10\r\n", "", "--write-answers",
       "tests/RUX1.BE:3:5: warning: position 10 is outside (0, L): no cut can make it\n"
       "tests/RUX1.KI:1:1: error: cut_solver finds no answer to the test input, so no expected "
       "answer was written: mend tests/RUX1.BE (its findings above) and check again\n"
       "no expected answer written\n",
       1},
      {"more positions than the solver takes", "RUX", "200\r\n101\r\n" + Positions(101), "",
       "--write-answers",
       "tests/RUX1.BE:2:1: warning: N 101 is more than the 100 positions cut_solver takes\n"
       "1 expected answer written: tests/RUX1.KI\n",
       0},
      {"a longer stick than the solver takes", "RUX", "20000\r\n3\r\n2 4 7\r\n", "",
       "--write-answers",
       "tests/RUX1.BE:1:1: warning: L 20000 is outside the 1..10000 that cut_solver takes\n"
       "1 expected answer written: tests/RUX1.KI\n",
       0},
      // The graders' fatal stops.
      {"a token that is no number", "KELPA", "5 2\r\n1 2 x 0\r\n", kRoute, "",
       "tests/KELPA1.BE:2:5: error: route_grader stops with run-time error 106: a member of "
       "group 1 is no number\n",
       1},
      {"N above 1000", "KELPA", "1001 0\r\n0\r\n1 1\r\n", "0\r\n", "",
       "tests/KELPA1.BE:1:1: error: route_grader stops with run-time error 201: N 1001 is above "
       "1000\n",
       1},
      {"a missing edge record", "KELPA", "5 2\r\n1 2 3 0\r\n4 5 0\r\n5\r\n1 2\r\n", kRoute, "",
       "tests/KELPA1.BE:6:1: error: route_grader stops with run-time error 201: the file ends "
       "before edge 2\n",
       1},
      {"more positions than the grader takes", "RUX", "10\r\n200\r\n", kCuts, "",
       "tests/RUX1.BE:2:1: error: cut_grader stops with run-time error 201: N 200 is outside "
       "0..199\n",
       1},
      {"an expected cost that is no number", "RUX", kStick, "twenty\r\n", "",
       "tests/RUX1.KI:1:1: error: cut_grader stops with run-time error 106: the expected cost is "
       "no number\n",
       1},
      {"a missing answer", "KELPA", g, "", "",
       "tests/KELPA1.KI:1:1: error: route_grader stops with run-time error 002: the file does not "
       "exist\n",
       1},
      // Values and witnesses.
      {"a wrong count", "KELPA", g, "2\r\n1 2 3 4 5\r\n", "",
       "tests/KELPA1.KI:1:1: error: the expected count is 2, but the least number of group "
       "changes from S to T is 1; if the test input is right, remove tests/KELPA1.KI and run "
       "test_checker --write-answers to write it anew\n"
       "tests/KELPA1.KI:1:1: error: route_grader gives the jury's answer, graded as a "
       "contestant's, 1 0 and not both points: 1 group change, the value says 2\n",
       1},
      {"no path where one exists", "KELPA", g, "-1\r\n", "",
       "tests/KELPA1.KI:1:1: error: the expected count is -1, but the least number of group "
       "changes from S to T is 1; if the test input is right, remove tests/KELPA1.KI and run "
       "test_checker --write-answers to write it anew\n",
       1},
      {"a wrong cost", "RUX", kStick, "21\r\n7 4 2 \r\n", "",
       "tests/RUX1.KI:1:1: error: the expected cost is 21, but the least cost is 20; if the test "
       "input is right, remove tests/RUX1.KI and run "
       "test_checker --write-answers to write it anew\n",
       1},
      {"a path over a missing edge", "KELPA", g, "1\r\n1 3 4 5\r\n", "",
       "tests/KELPA1.KI:2:3: error: route_grader gives the jury's answer, graded as a "
       "contestant's, 1 0 and not both points: no edge between 1 and 3\n",
       1},
      {"an order of cuts that costs more", "RUX", kStick, "20\r\n7 4 2 \r\n", "",
       "tests/RUX1.KI:1:1: error: cut_grader gives the jury's answer, graded as a contestant's, "
       "1 0 and not both points: the cuts cost 21, the value says 20\n",
       1},
      {"warnings as errors", "RUX", "10\r\n3\r\n4 2 7\r\n", kCuts, "--warnings-are-errors",
       "tests/RUX1.BE:3:3: error: the positions are not in increasing order\n", 1},
      // The cause of the other findings comes first, and the answer it kept from being written
      // is told as such.
      {"an input with LF line ends, its answer to be written", "KELPA",
       "5 2\n1 2 3 0\n4 5 0\n4\n1 2\n2 3\n3 4\n4 5\n1 5\n", "", "--write-answers",
       "tests/KELPA1.BE:1:4: warning: lines end in LF alone, not CR LF: the graders read the "
       "whole file as one line; add the CRs (sed -i 's/$/\\r/' tests/KELPA1.BE) and check again\n"
       "tests/KELPA1.BE:1:1: warning: vertex 1 is in no group (and 4 more)\n"
       "tests/KELPA1.BE:2:1: warning: text after G on its line is not read\n"
       "tests/KELPA1.BE:10:1: warning: S 0 is outside 1..N\n"
       "tests/KELPA1.BE:10:1: warning: T 0 is outside 1..N\n"
       "tests/KELPA1.KI:1:1: error: route_solver finds no answer to the test input, so no "
       "expected answer was written: mend tests/KELPA1.BE (its findings above) and check again\n"
       "no expected answer written\n",
       1},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, which would otherwise show only the two texts and not the entry
    // of the table they belong to.
    SCOPED_TRACE(c.what);
    // A new directory for every case: a file left by the case before, such as an answer this case
    // wants missing, would change the findings.
    const kit_testing::ScratchDirectory scratch;
    PlantTest(c.task, c.input.empty() ? nullptr : c.input.c_str(),
              c.answer.empty() ? nullptr : c.answer.c_str());
    const Outcome outcome = CheckTests(c.task, 1, c.option);
    // Lines such as "no expected answer written" are part of c.lines but hold neither marker, so
    // the summary does not count them.
    EXPECT_EQ(outcome.console, c.lines + Summary(1, c.lines));
    EXPECT_EQ(outcome.status, c.status);
  }
}

// Grades the jury's answers of tests 1..count as a contestant's answers with `grader`, each run
// within the time limit, and returns the score table.
std::string GradeJuryAnswers(const std::string& grader, const std::string& task, int count) {
  // Names each test by its number in digits, which fits tests 1 to 9 only: from test 10 on, the
  // kit's names carry a letter. It works on the "tests" folder of the current directory, so the
  // answers must have been written there first.
  for (int test = 1; test <= count; ++test) {
    const std::string name = task + std::to_string(test);
    // copy_file throws when the target exists, so one scratch directory allows one call per task.
    std::filesystem::copy_file("tests/" + name + ".KI", name + ".KI");
    // The length is passed because the text holds zero bytes: built from the literal alone, the
    // string would end after its first byte.
    kit_testing::WriteBytes(name + ".STP", std::string("\x01\0\0\0\0\0\0\0", 8));
  }
  // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(kit_testing::RunForConsole({grader, "tests", std::to_string(count), "10"}).status, 0);
  return kit_testing::ReadBytes(task + ".ERT");
}

// Takes the jury's answers away, has test_checker write them anew and lets the real graders score
// the result. The score table's first line holds the first point of each test, its second line the
// second point.
TEST(TestCheckerTest, WrittenAnswersEarnEveryPointFromTheGraders) {
  {
    // Each task has a block of its own, so this directory's lifetime ends before the other task's
    // begins and the two "tests" folders cannot mix.
    const kit_testing::ScratchDirectory scratch;
    std::filesystem::copy(EXAMPLES_DIR "/kelpa/tests", "tests");
    // An answer that is present is never overwritten, so these must go before the run has anything
    // to write.
    for (int test = 1; test <= 9; ++test) {
      std::filesystem::remove("tests/KELPA" + std::to_string(test) + ".KI");
    }
    const Outcome outcome = CheckTests("KELPA", 9, "--write-answers");
    EXPECT_EQ(outcome.console,
              "9 expected answers written: tests/KELPA1.KI tests/KELPA2.KI tests/KELPA3.KI "
              "tests/KELPA4.KI tests/KELPA5.KI tests/KELPA6.KI tests/KELPA7.KI tests/KELPA8.KI "
              "tests/KELPA9.KI\n9 tests checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(outcome.status, 0);
    // Test 2 has no path: -1 earns the first point, and no second point can be earned.
    EXPECT_EQ(GradeJuryAnswers(ROUTE_GRADER_PATH, "KELPA", 9),
              "  1  1  1  1  1  1  1  1  1\r\n  1  0  1  1  1  1  1  1  1\r\n");
  }
  {
    const kit_testing::ScratchDirectory scratch;
    std::filesystem::copy(EXAMPLES_DIR "/rux/tests", "tests");
    // 150 positions lie above the 100 that cut_solver takes but within the 199 that cut_grader
    // takes, so the test gets a warning and still an answer that can be graded. The length 500
    // keeps all of 1..150 inside the stick.
    kit_testing::WriteBytes("tests/RUX4.BE", "500\r\n150\r\n" + Positions(150));
    for (int test = 1; test <= 9; ++test) {
      std::filesystem::remove("tests/RUX" + std::to_string(test) + ".KI");
    }
    const Outcome outcome = CheckTests("RUX", 9, "--write-answers");
    // The warning leaves the number of written answers at nine and the status at 0.
    EXPECT_EQ(outcome.console,
              "tests/RUX4.BE:2:1: warning: N 150 is more than the 100 positions cut_solver "
              "takes\n9 expected answers written: tests/RUX1.KI tests/RUX2.KI tests/RUX3.KI "
              "tests/RUX4.KI tests/RUX5.KI tests/RUX6.KI tests/RUX7.KI tests/RUX8.KI "
              "tests/RUX9.KI\n9 tests checked: 0 errors, 1 warning\n");
    EXPECT_EQ(outcome.status, 0);
    // Fixes the exact bytes of a written answer: CR LF line ends, and a blank after each cut, the
    // last one included.
    EXPECT_EQ(kit_testing::ReadBytes("tests/RUX1.KI"), "20\r\n4 2 7 \r\n");
    // Test 4 earns both points too, although its input is larger than the solver's stated limit.
    EXPECT_EQ(GradeJuryAnswers(CUT_GRADER_PATH, "RUX", 9),
              "  1  1  1  1  1  1  1  1  1\r\n  1  1  1  1  1  1  1  1  1\r\n");
  }
}

// Test 1 is complete and clean, so both warnings come from the two misnamed files alone. They are
// reported although the run asks for one test only, and they leave the status at 0.
TEST(TestCheckerTest, AFileNamedByATestNumberAboveNineIsNamedForTheTestItMeant) {
  const kit_testing::ScratchDirectory scratch;
  PlantTest("KELPA", kGraph, kRoute);
  kit_testing::WriteBytes("tests/KELPA10.BE", kGraph);
  kit_testing::WriteBytes("tests/KELPA15.KI", kRoute);
  // With --write-answers and nothing to write, the run must say so rather than stay silent about
  // it.
  const Outcome outcome = CheckTests("KELPA", 1, "--write-answers");
  EXPECT_EQ(outcome.console,
            "tests/KELPA10.BE:1:1: warning: never read: test 10's file is KELPAa.BE (tests 10 to "
            "15 are named a to f)\n"
            "tests/KELPA15.KI:1:1: warning: never read: test 15's file is KELPAf.KI (tests 10 to "
            "15 are named a to f)\n"
            "no expected answer written: every test has one\n"
            "1 test checked: 0 errors, 2 warnings\n");
  EXPECT_EQ(outcome.status, 0);
}

// Three tests in three states: test 1 has a wrong answer, test 2 has none, test 3 has neither
// file. Only test 2 can get an answer, as test 1 keeps the one it has and test 3 has no input to
// solve. The findings come in the order of the tests, and the line about written answers follows
// them all.
TEST(TestCheckerTest, NeverOverwritesAnAnswerAndSpeaksOfTestsInOrder) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directory("tests");
  kit_testing::WriteBytes("tests/RUX1.BE", kStick);
  kit_testing::WriteBytes("tests/RUX1.KI", "21\r\n");
  // The positions of kStick in another order: this gives a warning, but the least cost is still 20
  // and the cuts written are still 4 2 7.
  kit_testing::WriteBytes("tests/RUX2.BE", "10\r\n3\r\n4 2 7\r\n");
  const Outcome outcome = CheckTests("RUX", 3, "--write-answers");
  EXPECT_EQ(outcome.console,
            "tests/RUX1.KI:1:1: error: the expected cost is 21, but the least cost is 20; if the "
            "test input is right, remove tests/RUX1.KI and run test_checker --write-answers to "
            "write it anew\n"
            "tests/RUX2.BE:3:3: warning: the positions are not in increasing order\n"
            "tests/RUX3.BE:1:1: error: cut_grader stops with run-time error 002: the file does "
            "not exist\n"
            "tests/RUX3.KI:1:1: error: cut_grader stops with run-time error 002: the file does "
            "not exist\n"
            "1 expected answer written: tests/RUX2.KI\n"
            "3 tests checked: 3 errors, 1 warning\n");
  EXPECT_EQ(outcome.status, 1);
  // The wrong value is still there byte for byte; removing the file, as the finding advises, is
  // left to the jury.
  EXPECT_EQ(kit_testing::ReadBytes("tests/RUX1.KI"), "21\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("tests/RUX2.KI"), "20\r\n4 2 7 \r\n");
}

TEST(TestCheckerTest, TheExampleTestsAreClean) {
  // One directory serves both tasks, as the tests are read from the examples folder and no answers
  // are asked to be written.
  const kit_testing::ScratchDirectory scratch;
  // The word serves both as the folder's name and as the task argument, so the runs also show that
  // a task is accepted in lower case.
  for (const char* task : {"kelpa", "rux"}) {
    SCOPED_TRACE(task);
    const Outcome outcome = kit_testing::RunForConsole(
        {TEST_CHECKER_PATH, task, std::string(EXAMPLES_DIR "/") + task + "/tests", "10"});
    // Ten tests take in the first one whose files are named by a letter, test 10 with its "a".
    EXPECT_EQ(outcome.console, "10 tests checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST(TestCheckerTest, FollowsTheCommandLineConventions) {
  const kit_testing::ScratchDirectory scratch;
  const Outcome version = kit_testing::RunForConsole({TEST_CHECKER_PATH, "--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with the start 0 can match only at the very beginning, so this tests for a prefix and
  // leaves the version itself open.
  EXPECT_EQ(version.console.rfind("test_checker ", 0), 0U);
  EXPECT_EQ(kit_testing::RunForConsole({TEST_CHECKER_PATH, "--help"}).status, 0);
  // In turn: no arguments, no count, an unknown task, a count above 15 (the last test with a
  // letter, f), a count that is no number, one argument too many and an unknown option.
  const std::vector<std::vector<std::string>> usage_errors{{},
                                                           {"KELPA", "tests"},
                                                           {"CUT", "tests", "1"},
                                                           {"RUX", "tests", "16"},
                                                           {"RUX", "tests", "x"},
                                                           {"RUX", "tests", "1", "2"},
                                                           {"--strict", "RUX", "tests", "1"}};
  for (const std::vector<std::string>& arguments : usage_errors) {
    std::vector<std::string> argv{TEST_CHECKER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const Outcome outcome = kit_testing::RunForConsole(argv);
    // 64 is the customary exit status for wrong usage, and it keeps such a call apart from a run
    // that found errors, which ends with 1.
    EXPECT_EQ(outcome.status, 64);
    EXPECT_EQ(outcome.console, "");
  }
}

}  // namespace

// Runs --explain on recorded answers and compares the reasons as one text. The folder is read
// before and after the run, to show that explaining leaves the answers as they were.
TEST(TestCheckerTest, ExplainsTheRecordedAnswersTestByTestAndChangesNoFile) {
  // The example's recorded runs: every outcome of a test, each with its reason.
  struct Set {
    const char* task;
    const char* folder;
    // Tests with nothing to explain have no line: for KELPA, tests 1, 2, 7, 9 and 10 must print
    // nothing.
    const char* reasons;
  };
  const Set sets[] = {
      {"KELPA", EXAMPLES_DIR "/kelpa",
       "3: no edge between 5 and 7 (line 2, column 7)\n"
       "4: the path ends at 2, not at T = 6\n"
       "5: value 3, expected 1 (line 1, column 1)\n"
       "6: no answer file\n"
       "8: 2 group changes, the value says 1\n"},
      {"RUX", EXAMPLES_DIR "/rux",
       "2: the cuts cost 225, the value says 200\n"
       "4: cut 3 at 2 cuts a position already cut (line 2, column 5)\n"
       "5: the answer ends before cut 3 of 3 (line 3, column 1)\n"
       "6: value 6, expected 5 (line 1, column 1)\n"
       "8: no answer file\n"
       "9: no answer file\n"},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.task);
    const kit_testing::ScratchDirectory scratch;
    const std::filesystem::path folder = set.folder;
    // The recorded answers go into the current directory, while the tests stay in the example's
    // folder, which is passed as an argument.
    std::filesystem::copy(folder / "run", ".");
    std::map<std::string, std::string> files;
    // Taken after the copy and before the run. The key is the file name because directory
    // iteration has no fixed order; comparing the two maps then shows a changed, an added and a
    // removed file alike.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      files[entry.path().filename().string()] = kit_testing::ReadBytes(entry.path());
    }
    const Outcome outcome = kit_testing::RunForConsole(
        {TEST_CHECKER_PATH, "--explain", set.task, (folder / "tests").string(), "10"});
    EXPECT_EQ(outcome.console, set.reasons);
    // Lost points are what the run is asked to tell, not errors of its own, so the status stays 0.
    EXPECT_EQ(outcome.status, 0);
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      after[entry.path().filename().string()] = kit_testing::ReadBytes(entry.path());
    }
    // console.out is not one of the recorded files, so left in `after` it would make the maps
    // differ.
    after.erase("console.out");
    EXPECT_EQ(after, files) << "the answers' folder changed";
  }
}
