// What a run of the contest does with each chosen pair: keep its result, run it, or grade it
// again from its kept runs. A result is kept only when both its fingerprints are those of the
// pair as it is now; a run whose fingerprint changed runs again, one whose grade fingerprint
// alone changed is graded again without running the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contest/fingerprint.h"
#include "contest/job_plan.h"
#include "contest/pair_result.h"
#include "contest/program_finder.h"

namespace contest {

enum class PairAction { kKeep, kRun, kRegrade };

struct PairPlan {
  const Pair* pair = nullptr;
  ProgramSearch program;
  /// For a source: its language, whose commands the run is made from beside the source's bytes.
  const Language* language = nullptr;
  Fingerprint run_from;
  Fingerprint grade_from;
  PairAction action = PairAction::kRun;
  std::string why;  // for the progress: "expected answers changed", "asked for"; empty: new
};

/// The programs of the run, whose bytes the fingerprints hold.
struct PlanTools {
  std::filesystem::path runner;
  std::vector<std::filesystem::path> graders;  // one per task
  /// Says why answers lost points; without it the reasons come from the runs alone. Its bytes
  /// make no result: a reason is an explanation, not a point.
  std::optional<std::filesystem::path> explainer;
};

/// What made, or would make, the pair's result as things are now. Each file is hashed once in
/// `digests`, however many pairs read it.
void TakeFingerprints(const Contest& contest, const PlanTools& tools, FileDigests& digests,
                      PairPlan& plan);

/// What to do with the pair, given its kept result and what was asked for on the command line.
void ChooseAction(const std::optional<PairResult>& kept, bool rerun_asked, bool regrade_asked,
                  PairPlan& plan);

}  // namespace contest
