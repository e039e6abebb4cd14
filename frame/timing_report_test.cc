// Which verdict a stopwatch record gives, and the exact line each verdict writes.
#include "frame/timing_report.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"

namespace frame {
namespace {

// Times of 50 and 51 against a limit of 50 fix the boundary. The marker -1 comes with a time on
// either side of the limit, and judging the time first would fail the row with 999.
TEST(JudgeRun, MarkerFirstThenTheLimitInclusive) {
  struct Row {
    stopwatch::StopwatchRecord record;
    std::int32_t limit;
    TimingVerdict verdict;
  };
  const Row rows[] = {
      {{50, 0}, 50, TimingVerdict::kWithinLimit},
      {{51, 0}, 50, TimingVerdict::kOverTime},
      {{0, -1}, 50, TimingVerdict::kAborted},
      {{999, -1}, 50, TimingVerdict::kAborted},
      {{10, 0x0000FFFF}, 50, TimingVerdict::kWithinLimit},  // bytes FF FF 00 00: not -1
      {{-5, 0}, 0, TimingVerdict::kWithinLimit},
      {{1, 0}, 0, TimingVerdict::kOverTime},
      {{INT32_MIN, 7}, INT32_MIN, TimingVerdict::kWithinLimit},
  };
  for (const Row& row : rows) {
    // Names the failing row by its time, marker and limit; the rows after it still run.
    EXPECT_EQ(JudgeRun(row.record, row.limit), row.verdict)
        << row.record.time_tenths << " " << row.record.marker << " " << row.limit;
  }
}

// Compares whole files byte for byte, so the blanks, the padding and the CR LF count too. The
// aborted row passes a time of 51 that its line must not show.
TEST(WriteTimingReport, WritesOneLineOfItsForm) {
  struct Row {
    TimingVerdict verdict;
    std::int32_t time;
    std::string line;
  };
  const Row rows[] = {
      {TimingVerdict::kWithinLimit, 123, "Futasi ido:  12.30 mp\r\n"},
      {TimingVerdict::kWithinLimit, 7, "Futasi ido:   0.70 mp\r\n"},
      {TimingVerdict::kWithinLimit, 0, "Futasi ido:   0.00 mp\r\n"},
      {TimingVerdict::kWithinLimit, 10000, "Futasi ido: 1000.00 mp\r\n"},
      {TimingVerdict::kOverTime, 51, "Futasi ido:   5.10 mp Idolimit tullepes! \r\n"},
      {TimingVerdict::kAborted, 51, " Megszakitva, Idolimit tullepes miatt! \r\n"},
  };
  for (const Row& row : rows) {
    // Declared before the report, so in each round it is destroyed after it.
    kit_testing::ScratchDirectory scratch;
    textio::TextFile report;
    textio::OpenForWriting(report, "R.IDO");
    WriteTimingReport(report, row.verdict, row.time);
    textio::CloseFile(report);
    // An error left by any step ends the whole test here, before bytes of a failed write are
    // compared.
    ASSERT_EQ(textio::TakeIoError(), 0);
    EXPECT_EQ(kit_testing::ReadBytes("R.IDO"), row.line);
  }
}

}  // namespace
}  // namespace frame
