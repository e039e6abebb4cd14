// What one test's run came to, in the runner's words: the run record, from which come the
// stopwatch record's time and marker, the progress line's outcome and the run's details file.
#pragma once

#include <cstdint>
#include <string>

#include "run_record/run_record.h"

namespace runner {

using RunStatus = run_record::RunStatus;
using RunDetails = run_record::RunRecord;
using run_record::ElapsedTenths;
using run_record::kMicrosecondsPerTenth;
using run_record::OutcomeText;
using run_record::StopwatchMarker;

/// The details file TASKd.RUN.
inline std::string DetailsText(const RunDetails& details) {
  return run_record::RecordText(details);
}

}  // namespace runner
