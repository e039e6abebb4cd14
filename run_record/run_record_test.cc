// The run record: how a run's end becomes the stopwatch marker, the words and the details file,
// and how the driver reads each back.
#include "run_record/run_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace run_record {
namespace {

RunRecord Exited(int code) { return {RunStatus::kExit, 0, 0, 0, code, {}, "", {}}; }
RunRecord Signalled(RunStatus status, int signal) { return {status, 0, 0, 0, {}, signal, "", {}}; }
RunRecord Limited(RunStatus status) { return {status, 0, 0, 0, {}, {}, "", {}}; }

// One table for both directions: the marker the runner writes for a run, and the word the driver
// reads back from that marker when the runner left no details file.
TEST(RunRecord, MarkerIsWrittenAndReadBackByOneRule) {
  struct Case {
    RunRecord record;
    std::int32_t marker;
    const char* outcome;
    const char* read_back;  // RunWord of the record the marker alone gives
  };
  const Case cases[] = {
      {{RunStatus::kOk, 0, 0, 0, 0, {}, "", {}}, 0, "ok", "ok"},
      {Exited(3), 3, "exit 3", "exit-3"},
      {Exited(255), 255, "exit 255", "exit-255"},
      // A program that exits with 127 or 139 by itself looks like a failed start or a signal
      // to a reader of the marker alone: the details file tells them apart.
      {Exited(127), 127, "exit 127", "cannot-start"},
      {Exited(139), 139, "exit 139", "signal-11"},
      {Signalled(RunStatus::kSignal, 11), 139, "signal 11", "signal-11"},
      {Signalled(RunStatus::kSignal, 9), 137, "signal 9", "signal-9"},
      {Signalled(RunStatus::kSignal, 64), 192, "signal 64", "signal-64"},
      {Limited(RunStatus::kTimeLimit), -1, "time limit", "time-limit"},
      {Limited(RunStatus::kWallLimit), -1, "wall limit", "time-limit"},
      // The runner killed it; the record tells so, and the grader only sees a failed run.
      {Signalled(RunStatus::kMemoryLimit, 9), 137, "memory limit", "signal-9"},
      {Signalled(RunStatus::kOutputLimit, 25), 153, "output limit", "signal-25"},
      {Limited(RunStatus::kCannotStart), 127, "cannot start", "cannot-start"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StopwatchMarker(c.record), c.marker) << c.outcome;
    EXPECT_EQ(OutcomeText(c.record), c.outcome);
    EXPECT_EQ(RunWord(RecordOfStopwatch({0, c.marker})), c.read_back) << c.outcome;
    EXPECT_EQ(OutcomeTextOfWord(RunWord(c.record)), c.outcome);
  }
}

TEST(RunRecord, MarkerAloneGivesTheTimeInTenths) {
  const RunRecord record = RecordOfStopwatch({25, 0});
  EXPECT_EQ(record.cpu_microseconds, 2'500'000);
  EXPECT_EQ(ElapsedTenths(record), 25);
}

TEST(RunRecord, TimeIsCutDownToWholeTenths) {
  struct Case {
    std::int64_t microseconds;
    std::int32_t tenths;
  };
  const Case cases[] = {
      {0, 0},
      {99'999, 0},
      {100'000, 1},
      {2'999'999, 29},
      {-5, 0},
      {std::int64_t{std::numeric_limits<std::int32_t>::max()} * 100'000 + 100'000,
       std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedTenths({RunStatus::kOk, c.microseconds, 0, 0, 0, {}, "", {}}), c.tenths)
        << c.microseconds;
  }
}

TEST(RunRecord, TheDetailsFileHasItsKeysInOrder) {
  const RunRecord signalled{RunStatus::kSignal,    1'234'567, 2'000, 512, {}, 11,
                            "Segmentation\nfault", {}};
  EXPECT_EQ(RecordText(signalled),
            "status: signal\ncpu-ms: 1234\nwall-ms: 2000\nmemory-kib: 512\nsignal: 11\n"
            "message: Segmentation fault\n");
  const RunRecord exited{RunStatus::kOk, 0, 3, 100, 0, {}, "", {}};
  EXPECT_EQ(RecordText(exited),
            "status: ok\ncpu-ms: 0\nwall-ms: 3\nmemory-kib: 100\nexit-code: 0\n");
  RunRecord grouped{RunStatus::kExit, 0, 3, 100, 2, {}, "", Accounting::kControlGroup};
  grouped.memory_accounting = MemoryAccounting::kEstimate;
  EXPECT_EQ(RecordText(grouped),
            "status: exit\ncpu-ms: 0\nwall-ms: 3\nmemory-kib: 100\n"
            "accounting: control-group\nmemory-accounting: estimate\nexit-code: 2\n");
}

// Every status the runner writes reads back as it was written, its word and its numbers.
TEST(RunRecord, EveryStatusReadsBackAsWritten) {
  for (const RunStatus status : kEveryStatus) {
    RunRecord record{status, 7'000, 12, 300, {}, {}, "a message", Accounting::kProcesses};
    record.memory_accounting = MemoryAccounting::kMemoryController;
    if (status == RunStatus::kExit || status == RunStatus::kOk) record.exit_code = 4;
    if (status == RunStatus::kSignal || status == RunStatus::kMemoryLimit) record.signal = 9;
    std::string failure;
    const std::optional<RunRecord> read = ParseRecord(RecordText(record), failure);
    ASSERT_TRUE(read) << StatusWord(status) << ": " << failure;
    EXPECT_EQ(*read, record) << StatusWord(status);
    EXPECT_EQ(StatusOfWord(StatusWord(status)), status);
    EXPECT_TRUE(IsRunWord(RunWord(record))) << RunWord(record);
  }
}

TEST(RunRecord, AFaultyDetailsFileIsRefusedWithItsReason) {
  const std::string whole = "status: ok\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n";
  struct Case {
    std::string text;
    const char* failure;
  };
  const Case cases[] = {
      {"cpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n", "no key status"},
      {"status: ok\ncpu-ms: 1\nmemory-kib: 3\n", "no key wall-ms"},
      {"status: ok\ncpu-ms: 1\nwall-ms: 2\n", "no key memory-kib"},
      {whole + "colour: red\n", "an unknown key colour"},
      {whole + "signal: 1\nsignal: 2\n", "the key signal twice"},
      {whole + "no colon here\n", "a line that is no \"key: value\""},
      {"status: finished\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n", "an unknown status finished"},
      {"status: ok\ncpu-ms: one\nwall-ms: 2\nmemory-kib: 3\n", "the key cpu-ms without a number"},
      {whole + "exit-code: 99999999999\n", "the key exit-code without a number"},
      {"status: exit\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n", "no key exit-code"},
      {"status: signal\ncpu-ms: 1\nwall-ms: 2\nmemory-kib: 3\n", "no key signal"},
      {whole + "accounting: guessed\n", "an unknown accounting guessed"},
      {whole + "memory-accounting: guessed\n", "an unknown memory-accounting guessed"},
      {"", "no key status"},
  };
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_FALSE(ParseRecord(c.text, failure)) << c.text;
    EXPECT_EQ(failure, c.failure) << c.text;
  }
  std::string failure;
  EXPECT_TRUE(ParseRecord(whole, failure)) << failure;
}

TEST(RunRecord, RunWordsOfTheDriver) {
  struct Case {
    const char* word;
    bool known;
  };
  const Case cases[] = {
      {"ok", true},           {"time-limit", true},
      {"wall-limit", true},   {"memory-limit", true},
      {"output-limit", true}, {"cannot-start", true},
      {"exit-3", true},       {"signal-11", true},
      {"exit", false},        {"signal", false},
      {"exit-", false},       {"exit-x", false},
      {"finished", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRunWord(c.word), c.known) << c.word;
}

}  // namespace
}  // namespace run_record
