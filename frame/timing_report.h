// The timing report of one test: one line, ended by CR LF, that says whether the contestant's
// run was aborted, over the time limit, or within it, with the time in seconds.
#pragma once

#include <cstdint>

#include "stopwatch/stopwatch_record.h"
#include "textio/text_file.h"

namespace frame {

/// What the timing report says of a run: its stopwatch record judged against the time limit.
enum class TimingVerdict { kAborted, kOverTime, kWithinLimit };

/// A marker of -1 is an aborted run whatever its time; a time equal to the limit is within it.
TimingVerdict JudgeRun(const stopwatch::StopwatchRecord& record, std::int32_t time_limit_tenths);

/// Writes the report's line in checked mode.
void WriteTimingReport(textio::TextFile& report, TimingVerdict verdict, std::int32_t time_tenths);

}  // namespace frame
