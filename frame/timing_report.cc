#include "frame/timing_report.h"

#include "textio/io_error.h"
#include "textio/text_writer.h"

namespace frame {
namespace {

constexpr int kSecondsWidth = 6;
constexpr int kSecondsDecimals = 2;

void WriteTime(textio::TextFile& report, std::int32_t time_tenths) {
  textio::WriteText(report, "Futasi ido: ", 0);
  textio::WriteFixed(report, time_tenths / 10.0, kSecondsWidth, kSecondsDecimals);
  textio::WriteText(report, " mp", 0);
}

}  // namespace

RunOutcome JudgeRun(const StopwatchRecord& record, std::int32_t time_limit_tenths) {
  if (record.marker == kStoppedAtLimit) return RunOutcome::kAborted;
  if (record.time_tenths > time_limit_tenths) return RunOutcome::kOverTime;
  return RunOutcome::kWithinLimit;
}

void WriteTimingReport(textio::TextFile& report, RunOutcome outcome, std::int32_t time_tenths) {
  switch (outcome) {
    case RunOutcome::kAborted:
      textio::WriteText(report, " Megszakitva, Idolimit tullepes miatt! ", 0);
      break;
    case RunOutcome::kOverTime:
      WriteTime(report, time_tenths);
      textio::WriteText(report, " Idolimit tullepes! ", 0);
      break;
    case RunOutcome::kWithinLimit:
      WriteTime(report, time_tenths);
      break;
  }
  textio::WriteLineEnd(report);
  textio::CheckIo();
}

}  // namespace frame
