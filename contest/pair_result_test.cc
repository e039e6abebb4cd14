// What the driver reads from a pair's folder, and its result file: whole, or not a result.
#include "contest/pair_result.h"

#include <gtest/gtest.h>

#include "contest/run_reason.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// Builds a stopwatch record by hand: eight bytes, first the CPU time in tenths of a second, then
// the marker that tells how the run ended, each a 32-bit number with its lowest byte first
// whatever the machine's own order.
std::string Record(std::int32_t tenths, std::int32_t marker) {
  std::string bytes;
  for (std::int32_t value : {tenths, marker}) {
    for (int b = 0; b < 4; ++b) {
      // The cast to unsigned comes before the shift, so a negative marker keeps its bit pattern:
      // -1 becomes four bytes FF, and 139 becomes 8B 00 00 00.
      bytes += static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * b)) & 0xFF);
    }
  }
  return bytes;
}

// The expected texts below rest on these numbers: a limit of 10 tenths is the "1.00 s" of the time
// reasons, and 64 is the "64 MiB" of the memory reason. Changing either one breaks those strings.
TaskSpec Task(int count) {
  TaskSpec task;
  task.name = "RUX";
  task.count = count;
  task.limit = 10;
  task.memory_mib = 64;
  return task;
}

TEST(PairResultTest, ReadsPointsFromTheScoreTableAndRunsFromTheRecordsOrReports) {
  kit_testing::ScratchDirectory scratch;
  // The table is read by column: the first line holds the value points, the second the witness
  // points. Test 4 takes the fourth number of each line, 1 and 0.
  kit_testing::WriteBytes("RUX.ERT", "  1  0  0  1  0  0\r\n  1  0  0  0  0  0\r\n");
  // Three tenths come back as 300 ms, and marker 0 as "ok".
  kit_testing::WriteBytes("RUX1.STP", Record(3, 0));
  kit_testing::WriteBytes("RUX1.KI", "20\r\n4 2 7 \r\n");
  // Marker -1 stands for a run stopped at the time limit; its 10 tenths become 1000 ms.
  kit_testing::WriteBytes("RUX2.STP", Record(10, -1));
  // A marker above 128 is a signal, as in a shell's exit status: 139 - 128 = 11. A small one, such
  // as the 3 of test 4, is the program's own exit status.
  kit_testing::WriteBytes("RUX3.STP", Record(0, 139));
  kit_testing::WriteBytes("RUX4.STP", Record(0, 3));
  // An answer file that ends early still counts as an answer left: test 4 is expected with
  // `answered` true, while tests 2, 3, 5 and 6, with no such file, have it false.
  kit_testing::WriteBytes("RUX4.KI", "20\r\n");
  // A runner's own report wins over its record.
  kit_testing::WriteBytes("RUX5.STP", Record(9, -1));
  // The report says 912 ms where the record's 9 tenths would give 900, so the expected value shows
  // which of the two was used. Its 70 KiB is far below one MiB, yet the reason shows 1 MiB, not 0.
  kit_testing::WriteBytes("RUX5.RUN",
                          "status: memory-limit\ncpu-ms: 912\nwall-ms: 950\nmemory-kib: 70\n");
  // A program that could not start, told by its marker alone.
  kit_testing::WriteBytes("RUX6.STP", Record(0, 127));
  // What the check says of the answers; a line of another kind is passed over.
  kit_testing::WriteBytes("reasons.txt",
                          "4: the answer ends before cut 1 of 3 (line 2, column 1)\nnoise\n");
  std::string failure;
  const std::optional<PairResult> result = CollectPairFiles(".", Task(6), failure);
  ASSERT_TRUE(result) << failure;
  // Each row follows the field order of TestResult, so a field added in the middle shifts them
  // all. Test 4 shows both sources of a reason, the run's own first, then the check's, joined by
  // "; ".
  const std::vector<TestResult> expected{
      {1, 1, "ok", 300, true, 0, ""},
      {0, 0, "time-limit", 1000, false, 0, "time limit: 1.00 s of 1.00 s"},
      {0, 0, "signal-11", 0, false, 0, "signal 11 (Segmentation fault)"},
      {1, 0, "exit-3", 0, true, 0,
       "exit status 3; the answer ends before cut 1 of 3 (line 2, column 1)"},
      {0, 0, "memory-limit", 912, false, 70, "memory limit: 1 MiB of 64 MiB"},
      {0, 0, "cannot-start", 0, false, 0, "cannot start"}};
  EXPECT_EQ(result->tests, expected);
  // Test 1 gives 1 + 1 and test 4 gives 1 + 0; the others give nothing.
  EXPECT_EQ(result->Total(), 3);
  EXPECT_EQ(RunSummary(*result),
            "6 tests: 1 ok, 1 time limit, 1 signal 11, 1 exit 3, 1 memory limit, 1 cannot start");
}

// A run past its limit never reads as the limit itself: as many decimals as that takes, cut down.
TEST(RunReasonTest, ATimePastTheLimitShowsTheDigitsThatMakeItMore) {
  // Two decimals are the least shown. 1'009'999 microseconds cut to two would read 1.00, the limit
  // itself, so a third digit is added: 1.009, cut and not rounded up to 1.010. 1'000'001 needs all
  // six, while a time of exactly the limit keeps two.
  const struct {
    run_record::RunStatus status;
    std::int64_t cpu_microseconds;
    std::int64_t wall_milliseconds;
    std::string reason;
  } cases[] = {
      {run_record::RunStatus::kTimeLimit, 1'020'000, 0, "time limit: 1.02 s of 1.00 s"},
      {run_record::RunStatus::kTimeLimit, 1'005'000, 0, "time limit: 1.005 s of 1.00 s"},
      {run_record::RunStatus::kTimeLimit, 1'009'999, 0, "time limit: 1.009 s of 1.00 s"},
      {run_record::RunStatus::kTimeLimit, 1'000'001, 0, "time limit: 1.000001 s of 1.00 s"},
      {run_record::RunStatus::kTimeLimit, 1'000'000, 0, "time limit: 1.00 s of 1.00 s"},
      {run_record::RunStatus::kWallLimit, 0, 4'001, "wall-clock limit: 4.001 s of 4.00 s"},
  };
  TaskSpec task = Task(1);
  for (const auto& c : cases) {
    run_record::RunRecord record;
    record.status = c.status;
    record.cpu_microseconds = c.cpu_microseconds;
    record.wall_milliseconds = c.wall_milliseconds;
    EXPECT_EQ(RunReason(record, task), c.reason) << c.cpu_microseconds;
  }
}

TEST(PairResultTest, AMissingOrMalformedFileIsAFaultOfThePair) {
  // An empty `table` means that no score table is written at all. The third case differs from a
  // good table only in its line ends, and the fourth only in a point of 2, yet both get the same
  // message as a missing line.
  const struct {
    std::string table;
    bool record;
    std::string failure;
    std::string details = "";  // RUX1.RUN, when not empty
  } cases[] = {
      {"", true, "the grader left no score table RUX.ERT"},
      {"  1\r\n", true, "the score table RUX.ERT is not two lines of 1 point"},
      {"  1\n  1\n", true, "the score table RUX.ERT is not two lines of 1 point"},
      {"  2\r\n  1\r\n", true, "the score table RUX.ERT is not two lines of 1 point"},
      {"  1\r\n  1\r\n", false, "the runner left no stopwatch record RUX1.STP"},
      // A details file is read whole or the pair fails: its record is not guessed at.
      {"  1\r\n  1\r\n", true, "the runner's report RUX1.RUN has an unknown key colour",
       "status: ok\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\ncolour: red\n"},
      {"  1\r\n  1\r\n", true, "the runner's report RUX1.RUN has no key cpu-ms",
       "status: ok\nwall-ms: 2\nmemory-kib: 3\n"},
  };
  for (const auto& c : cases) {
    // Each case needs a folder of its own: the fifth would otherwise find the record that the
    // fourth wrote and not fail.
    kit_testing::ScratchDirectory scratch;
    if (!c.table.empty()) kit_testing::WriteBytes("RUX.ERT", c.table);
    if (c.record) kit_testing::WriteBytes("RUX1.STP", Record(1, 0));
    if (!c.details.empty()) kit_testing::WriteBytes("RUX1.RUN", c.details);
    std::string failure;
    EXPECT_FALSE(CollectPairFiles(".", Task(1), failure));
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(PairResultTest, TheResultFileReadsBackAsWrittenAndHalfAFileIsNone) {
  kit_testing::ScratchDirectory scratch;
  EXPECT_FALSE(ReadResultFile("."));
  PairResult graded;
  // The second reason holds a semicolon, a comma and spaces, so it reads back equal only if the
  // reader takes the rest of the line as the reason.
  graded.tests = {{1, 1, "ok", 10, true, 2048, ""},
                  {0, 0, "signal-6", 0, false, 0, "signal 6 (Aborted); a reason, too"}};
  graded.run_from = {{"tests", Sha256("a")}, {"program", Sha256("b")}};
  graded.grade_from = {{"answers", Sha256("c")}};
  ASSERT_TRUE(WriteResultFile(".", graded));
  EXPECT_EQ(ReadResultFile("."), graded);
  for (const auto& [name, bytes] : kit_testing::FolderBytes(".")) {
    EXPECT_FALSE(name.starts_with("result.new")) << "a new file was left beside it: " << name;
  }
  PairResult none;
  none.kind = PairKind::kNoProgram;
  none.why_no_program = "kelpa is not executable (chmod +x)";
  none.run_from = {{"program", Sha256("none")}};
  ASSERT_TRUE(WriteResultFile(".", none));
  EXPECT_EQ(ReadResultFile("."), none);
  PairResult compile_error;
  compile_error.kind = PairKind::kCompileError;
  compile_error.run_from = {{"program", Sha256("kelpa.c")}};
  PairResult two;
  two.kind = PairKind::kTwoCandidates;
  two.candidates = {"kelpa.c", "kelpa.cpp"};
  for (const PairResult& kind : {compile_error, two}) {
    ASSERT_TRUE(WriteResultFile(".", kind));
    EXPECT_EQ(ReadResultFile("."), kind) << RunSummary(kind);
  }
  PairResult failed = graded;
  failed.tests.clear();
  // The line break must not reach the file, where it would start a line of its own; it comes back
  // as a space. That is why this pair is compared field by field and not as a whole.
  failed.failure = "route_grader stopped with exit status 2: no\nanswer";
  ASSERT_TRUE(WriteResultFile(".", failed));
  const std::optional<PairResult> read = ReadResultFile(".");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Failed());
  EXPECT_EQ(read->failure, "route_grader stopped with exit status 2: no answer") << "one line";
  EXPECT_EQ(read->Total(), 0);
  // A pair stopped on request reads back as stopped, not failed, with why.
  PairResult stopped = failed;
  stopped.failure.clear();
  stopped.stopped = "cut_grader was stopped by signal 2";
  ASSERT_TRUE(WriteResultFile(".", stopped));
  EXPECT_EQ(ReadResultFile("."), stopped);
  EXPECT_EQ(RunSummary(stopped), "stopped: cut_grader was stopped by signal 2");

  // Puts a finished pair back in place of the stopped one, so that the broken files below start
  // from a good one. `header` is its first line with the line break.
  ASSERT_TRUE(WriteResultFile(".", graded));
  const std::string whole = kit_testing::ReadBytes("result");
  const std::string header = whole.substr(0, whole.find('\n') + 1);
  // One bad line voids the whole file, even after good ones; it is not skipped. The first case is
  // cut inside the header; the last three pair a good header with a kind that lacks its names, has
  // a word too many or is unknown.
  for (const std::string& broken :
       {whole.substr(0, 10), whole + "1 1 ok\n", whole + "2 0 ok 0 none\n",
        whole + "1 1 nap 0 none\n", whole + "reason a graded pair has none\n",
        whole + "run tests\n", whole + "grade grader abc def\n", header + "two-candidates\n",
        header + "compile-error kelpa.c\n", header + "compiled\n"}) {
    kit_testing::WriteBytes("result", broken);
    EXPECT_FALSE(ReadResultFile(".")) << broken;
  }
}

// The pair takes the weaker accounting of its tests, for the CPU time and for the memory: one
// test counted without a group, or whose memory the runner estimated, is enough for the
// standings to say so; a runner that records none leaves the pair without one.
TEST(PairResultTest, ThePairIsCountedAsItsLeastCountedTest) {
  using run_record::Accounting;
  using run_record::MemoryAccounting;
  const std::string head = "status: ok\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n";
  const std::string group = head + "accounting: control-group\n";
  const std::string processes = head + "accounting: processes\n";
  const std::string kernel = group + "memory-accounting: memory-controller\n";
  const std::string estimate = group + "memory-accounting: estimate\n";
  // Both orders of a mixed pair are listed, so that neither the first nor the last test can decide
  // alone. A test that says nothing leaves the other's word standing: `head` with `processes`
  // gives processes.
  const struct {
    std::string first, second;  // RUX1.RUN and RUX2.RUN
    std::optional<Accounting> accounting;
    std::optional<MemoryAccounting> memory;
    bool marked;
  } cases[] = {
      {head, head, std::nullopt, std::nullopt, false},
      {group, group, Accounting::kControlGroup, std::nullopt, false},
      {group, processes, Accounting::kProcesses, std::nullopt, true},
      {processes, group, Accounting::kProcesses, std::nullopt, true},
      {head, processes, Accounting::kProcesses, std::nullopt, true},
      {kernel, kernel, Accounting::kControlGroup, MemoryAccounting::kMemoryController, false},
      {kernel, estimate, Accounting::kControlGroup, MemoryAccounting::kEstimate, true},
      {estimate, kernel, Accounting::kControlGroup, MemoryAccounting::kEstimate, true},
      {head, estimate, Accounting::kControlGroup, MemoryAccounting::kEstimate, true},
  };
  for (const auto& c : cases) {
    kit_testing::ScratchDirectory scratch;
    kit_testing::WriteBytes("RUX.ERT", "  1  1\r\n  1  1\r\n");
    // No stopwatch records are written here: a runner's report is enough by itself.
    kit_testing::WriteBytes("RUX1.RUN", c.first);
    kit_testing::WriteBytes("RUX2.RUN", c.second);
    std::string failure;
    const std::optional<PairResult> result = CollectPairFiles(".", Task(2), failure);
    ASSERT_TRUE(result) << failure;
    EXPECT_EQ(result->accounting, c.accounting) << c.first << c.second;
    EXPECT_EQ(result->memory_accounting, c.memory) << c.first << c.second;
    EXPECT_EQ(result->CountedOutsideTheKernel(), c.marked) << c.first << c.second;
    ASSERT_TRUE(WriteResultFile(".", *result));
    EXPECT_EQ(ReadResultFile("."), result) << "the accounting survives the result file";
  }
  const kit_testing::ScratchDirectory scratch;
  for (const char* line : {"accounting guessed\n", "memory-accounting guessed\n"}) {
    kit_testing::WriteBytes("result", std::string("contest_runner result 5\ngraded\n") + line);
    EXPECT_FALSE(ReadResultFile(".")) << "an unknown accounting is no result: " << line;
  }
}

TEST(PairResultTest, AResultOfTheFourthVersionReadsWithoutMemoryAccounting) {
  kit_testing::ScratchDirectory scratch;
  // A test's line holds the two points, the run word, CPU ms, memory in KiB, whether there is an
  // answer, and the reason. Here the reason is empty, so the line ends in a space.
  kit_testing::WriteBytes("result",
                          "contest_runner result 4\ngraded\naccounting processes\n"
                          "1 1 ok 10 64 answer \n");
  PairResult expected;
  expected.tests = {{1, 1, "ok", 10, true, 64, ""}};
  expected.accounting = run_record::Accounting::kProcesses;
  EXPECT_EQ(ReadResultFile("."), expected);
}

// Without an accounting line the field stays empty, which is not the same as control-group: the
// pair says nothing about how it was counted.
TEST(PairResultTest, AResultOfTheThirdVersionReadsWithoutAccounting) {
  kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("result", "contest_runner result 3\ngraded\n1 1 ok 10 64 answer \n");
  PairResult expected;
  expected.tests = {{1, 1, "ok", 10, true, 64, ""}};
  EXPECT_EQ(ReadResultFile("."), expected);
}

// Lines of this version go from the CPU time straight to the answer word. Memory then reads as 0
// and the reason as empty, even for the run that ended with exit-2: none is made up from its run
// word.
TEST(PairResultTest, AResultOfTheFirstVersionReadsWithoutMemoryOrReasons) {
  kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("result",
                          "contest_runner result 1\ngraded\n1 1 ok 10 answer\n0 0 exit-2 5 none\n");
  PairResult expected;
  expected.tests = {{1, 1, "ok", 10, true}, {0, 0, "exit-2", 5, false}};
  EXPECT_EQ(ReadResultFile("."), expected);
}

}  // namespace
}  // namespace contest
