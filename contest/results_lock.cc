#include "contest/results_lock.h"

namespace contest {

namespace fs = std::filesystem;

std::string ResultsLock::FileName(const Shard& shard) {
  if (shard.count == 1) return ".lock";
  return ".lock-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count);
}

ResultsLock::ResultsLock(const Contest& contest, const Shard& shard) {
  std::error_code error;
  fs::create_directories(contest.results, error);
  if (error) {
    throw ContestError(
        contest.results.string() + ": cannot make the results folder: " + error.message(),
        exit_status::kCannotWrite);
  }
  const fs::path path = contest.results / FileName(shard);
  lock_ = process::TakeRunLock(path.string(), "contest_runner on " + process::ThisProcessAsHolder());
  if (lock_.taken == process::LockTaken::kBusy) {
    const std::string holder = lock_.text.empty() ? "another contest_runner" : lock_.text;
    throw ContestError(path.string() + ": the results are in use by " + holder +
                           "; this run stops so as not to mix with it (try again when it ends)",
                       exit_status::kBusy);
  }
  if (lock_.taken != process::LockTaken::kTaken) {
    throw ContestError(path.string() + ": cannot take the lock of the results: " + lock_.text,
                       exit_status::kCannotWrite);
  }
}

ResultsLock::~ResultsLock() { process::ReleaseRunLock(lock_); }

}  // namespace contest
