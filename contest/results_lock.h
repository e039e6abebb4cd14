// One run at a time per results folder and shard: the run holds results/.lock (or, for shard K
// of N, results/.lock-K-of-N, since the shards of one contest share the folder) from before its
// checks to its end. A second run of the same shard stops at once, naming the holder. The
// results folder is made here, once, for the lock and for the standings alike.
#pragma once

#include <filesystem>
#include <optional>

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

class ResultsLock {
 public:
  /// Makes the results folder when missing and takes the shard's lock; throws ContestError,
  /// with exit_status::kBusy when another run holds it.
  ResultsLock(const Contest& contest, const Shard& shard);

  /// ".lock", ".lock-1-of-3".
  static std::string FileName(const Shard& shard);

 private:
  std::optional<process::MachineLock> lock_;
};

}  // namespace contest
