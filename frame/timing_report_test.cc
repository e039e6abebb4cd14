// Which outcome a stopwatch record gives, and the exact line each outcome writes.
#include "frame/timing_report.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"

namespace frame {
namespace {

TEST(JudgeRun, MarkerFirstThenTheLimitInclusive) {
  struct Row {
    StopwatchRecord record;
    std::int32_t limit;
    RunOutcome outcome;
  };
  const Row rows[] = {
      {{50, 0}, 50, RunOutcome::kWithinLimit},
      {{51, 0}, 50, RunOutcome::kOverTime},
      {{0, -1}, 50, RunOutcome::kAborted},
      {{999, -1}, 50, RunOutcome::kAborted},
      {{10, 0x0000FFFF}, 50, RunOutcome::kWithinLimit},  // bytes FF FF 00 00: not -1
      {{-5, 0}, 0, RunOutcome::kWithinLimit},
      {{1, 0}, 0, RunOutcome::kOverTime},
      {{INT32_MIN, 7}, INT32_MIN, RunOutcome::kWithinLimit},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(JudgeRun(row.record, row.limit), row.outcome)
        << row.record.time_tenths << " " << row.record.marker << " " << row.limit;
  }
}

TEST(WriteTimingReport, WritesOneLineOfItsForm) {
  struct Row {
    RunOutcome outcome;
    std::int32_t time;
    std::string line;
  };
  const Row rows[] = {
      {RunOutcome::kWithinLimit, 123, "Futasi ido:  12.30 mp\r\n"},
      {RunOutcome::kWithinLimit, 7, "Futasi ido:   0.70 mp\r\n"},
      {RunOutcome::kWithinLimit, 0, "Futasi ido:   0.00 mp\r\n"},
      {RunOutcome::kWithinLimit, 10000, "Futasi ido: 1000.00 mp\r\n"},
      {RunOutcome::kOverTime, 51, "Futasi ido:   5.10 mp Idolimit tullepes! \r\n"},
      {RunOutcome::kAborted, 51, " Megszakitva, Idolimit tullepes miatt! \r\n"},
  };
  for (const Row& row : rows) {
    kit_testing::ScratchDirectory scratch;
    textio::TextFile report;
    textio::OpenForWriting(report, "R.IDO");
    WriteTimingReport(report, row.outcome, row.time);
    textio::CloseFile(report);
    ASSERT_EQ(textio::TakeIoError(), 0);
    EXPECT_EQ(kit_testing::ReadBytes("R.IDO"), row.line);
  }
}

}  // namespace
}  // namespace frame
