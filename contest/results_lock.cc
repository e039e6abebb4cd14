#include "contest/results_lock.h"

#include <string>

#include "textio/host.h"

namespace contest {

namespace fs = std::filesystem;

std::string ResultsLock::FileName(const Shard& shard) {
  if (shard.count == 1) return ".lock";
  return ".lock-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count);
}

void MakeResultsFolder(const Contest& contest) {
  const textio::IoCode code = textio::CurrentHost().MakeDirectory(contest.results.string());
  const textio::HostFailure failure = textio::TakeHostFailure();
  if (code == textio::kNoError) return;
  const std::string why = failure.reason.empty() ? "run-time error " + std::to_string(code)
                                                 : std::string(failure.reason);
  throw ContestError(contest.results.string() + ": cannot make the results folder: " + why,
                     exit_status::kCannotWrite);
}

ResultsLock::ResultsLock(const Contest& contest, const Shard& shard) {
  MakeResultsFolder(contest);
  const fs::path path = contest.results / FileName(shard);
  lock_ =
      process::TakeRunLock(path.string(), "contest_runner on " + process::ThisProcessAsHolder());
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
