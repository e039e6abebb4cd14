// Runs side by side on one results folder never touch each other's pairs: a run claims the pairs
// it plans (after --shard and --only) from before its checks to its end, and a run that plans a
// pair another live run has claimed stops before it touches anything, naming the holder. Runs
// whose pairs do not meet (the shards of one split, disjoint --only lists) go on side by side.
//
// A claim is the file results/.lock-HOST-PID, locked (flock) by its run for as long as it lives
// and stating what it covers; the kernel lets the lock go when the run ends however it ends, so
// a claim left by a killed run is stale and removed by the next run. A run looks at the others'
// claims and writes its own while it holds results/.lock, briefly: two runs starting at once
// see each other. The results folder is made here, once, for the claim and the standings alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/job_plan.h"
#include "process/machine_lock.h"

namespace contest {

/// Makes `folder` (the results folder or one in it) and every missing folder above it, through
/// the host: empty text, or why it cannot be made.
std::string MakeFolder(const std::filesystem::path& folder);

/// Makes the results folder, with every missing folder above it; throws ContestError with
/// exit_status::kCannotWrite when it cannot be made.
void MakeResultsFolder(const Contest& contest);

/// A pair as a claim names it: the contestant's name, its bytes '%', CR and LF and every other
/// control byte written as %XX so that any name keeps to one line, then "/" and the task.
std::string ClaimedPair(const Contest& contest, const Pair& pair);

/// What a claim states: the holder's line, what it covers for a person ("shard 1/2"), and one
/// line "pair NAME" for each pair.
std::string ClaimText(const std::string& holder, const std::string& covers,
                      const std::vector<std::string>& pairs);

/// The pairs that a claim's text names.
std::vector<std::string> PairsOfClaim(const std::string& text);

class ResultsLock {
 public:
  /// Makes the results folder when missing and claims `pairs` for this run, `covers` saying
  /// what they are ("shard 0/2", "--only anna"); throws ContestError with exit_status::kBusy
  /// when a live run has claimed one of them, exit_status::kCannotWrite when no claim can be made.
  ResultsLock(const Contest& contest, const std::vector<const Pair*>& pairs,
              const std::string& covers);
  /// Removes the claim, then lets its lock go.
  ~ResultsLock();
  ResultsLock(const ResultsLock&) = delete;
  ResultsLock& operator=(const ResultsLock&) = delete;

  /// The file held while a run looks at the claims: ".lock".
  static constexpr const char* kAdmissionFile = ".lock";
  /// The start of every claim's name: ".lock-HOST-PID".
  static constexpr const char* kClaimPrefix = ".lock-";

 private:
  std::optional<process::MachineLock> claim_;
};

}  // namespace contest
