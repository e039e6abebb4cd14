// Why a test's run cost points, in plain words with the limit it passed ("time limit: 1.02 s of
// 1.00 s", "signal 11 (Segmentation fault)"), and the one reason a test's row gives when both
// the run and the answer tell one.
#pragma once

#include <optional>
#include <string>

#include "contest/contest_file.h"
#include "run_record/run_record.h"

namespace contest {

/// The run's reason; empty for a run that ended well.
std::string RunReason(const run_record::RunRecord& record, const TaskSpec& task);

/// The reason of a test's row. A run stopped at a limit is graded as no answer, so its reason is
/// the whole story; a run that ended otherwise is followed by what the check says of its answer.
/// `answer_reason` is the check's reason (nothing when the check found no fault).
std::string TestReason(const run_record::RunRecord& record, const TaskSpec& task, bool answered,
                       const std::optional<std::string>& answer_reason);

}  // namespace contest
