/*
 * Judges a stopwatch record against the limit, then words the verdict as one line of the report.
 * GradeTest takes the two steps in that order and grades the answer only when the verdict is
 * kWithinLimit.
 */
#include "frame/timing_report.h"

#include "textio/io_error.h"
#include "textio/text_writer.h"

namespace frame {
namespace {

// A record's time is in tenths of a second; the report shows seconds, "  1.20", with two
// decimals of which the second is always 0.
constexpr double kTenthsPerSecond = 10.0;
// A least width, not a limit: 10000 tenths take seven characters, 1000.00.
constexpr int kSecondsWidth = 6;
constexpr int kSecondsDecimals = 2;

void WriteTime(textio::TextFile& report, std::int32_t time_tenths) {
  textio::WriteText(report, "Futasi ido: ", 0);
  // Dividing by a double keeps the tenth: 123 becomes 12.3, written " 12.30".
  textio::WriteFixed(report, time_tenths / kTenthsPerSecond, kSecondsWidth, kSecondsDecimals);
  textio::WriteText(report, " mp", 0);
}

}  // namespace

TimingVerdict JudgeRun(const stopwatch::StopwatchRecord& record, std::int32_t time_limit_tenths) {
  // Tested before the time, so a stopped run with 999 against a limit of 50 is kAborted, not
  // kOverTime.
  if (record.marker == stopwatch::kStoppedAtLimit) return TimingVerdict::kAborted;
  if (record.time_tenths > time_limit_tenths) return TimingVerdict::kOverTime;
  return TimingVerdict::kWithinLimit;
}

void WriteTimingReport(textio::TextFile& report, TimingVerdict verdict, std::int32_t time_tenths) {
  switch (verdict) {
    case TimingVerdict::kAborted:
      textio::WriteText(report, " Megszakitva, Idolimit tullepes miatt! ", 0);
      break;
    case TimingVerdict::kOverTime:
      WriteTime(report, time_tenths);
      textio::WriteText(report, " Idolimit tullepes! ", 0);
      break;
    case TimingVerdict::kWithinLimit:
      WriteTime(report, time_tenths);
      break;
  }
  textio::WriteLineEnd(report);
  textio::CheckIo();
}

}  // namespace frame
