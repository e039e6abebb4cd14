/*
 * Makes the results folder and takes the shard's lock file inside it. The constructor makes the
 * folder first, since the lock file has to be created there, and then tries the lock without a
 * second attempt. A lock that was won moves into the object; the other outcomes leave as a
 * ContestError whose exit status tells a folder or lock that cannot be made from one that is in
 * use.
 */
#include "contest/results_lock.h"

#include <cstring>
#include <string>

#include "textio/host.h"

namespace contest {

namespace fs = std::filesystem;

std::string ResultsLock::FileName(const Shard& shard) {
  if (shard.count == 1) return ".lock";
  return ".lock-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count);
}

std::string MakeFolder(const fs::path& folder) {
  const textio::IoCode code = textio::CurrentHost().MakeDirectory(folder.string());
  // Taken before the code is looked at, so the host's note is collected after a success as well as
  // after a failure.
  const textio::HostFailure failure = textio::TakeHostFailure();
  if (code == textio::kNoError) return "";
  return failure.reason.empty() ? "run-time error " + std::to_string(code)
                                : std::string(failure.reason);
}

void MakeResultsFolder(const Contest& contest) {
  const std::string why = MakeFolder(contest.results);
  if (why.empty()) return;
  throw ContestError(contest.results.string() + ": cannot make the results folder: " + why,
                     exit_status::kCannotWrite);
}

ResultsLock::ResultsLock(const Contest& contest, const Shard& shard) {
  MakeResultsFolder(contest);
  const fs::path path = contest.results / FileName(shard);
  // The shards of one contest may run on several machines that share the folder: the holder is
  // named by its host as well as its pid.
  process::LockAttempt attempt =
      process::TryMachineLock(path.string(), "contest_runner on " + process::ThisHost());
  if (attempt.lock) {
    lock_ = std::move(attempt.lock);
    return;
  }
  if (attempt.error != 0) {
    throw ContestError(
        path.string() + ": cannot take the lock of the results: " + std::strerror(attempt.error),
        exit_status::kCannotWrite);
  }
  // A holder of 0 leaves no process to name. Otherwise a note "contest_runner on alpha" with
  // holder 4711 reads "contest_runner on alpha, process 4711".
  const std::string holder = attempt.holder == 0
                                 ? "another contest_runner"
                                 : (attempt.note.empty() ? "a process" : attempt.note) +
                                       ", process " + std::to_string(attempt.holder);
  throw ContestError(path.string() + ": the results are in use by " + holder +
                         "; this run stops so as not to mix with it (try again when it ends)",
                     exit_status::kBusy);
}

}  // namespace contest
