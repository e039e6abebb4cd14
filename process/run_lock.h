// A lock that one run of a program holds for as long as it lives, on a small file that names
// its holder. The lock is the kernel's (flock), so a run that dies, however it dies, releases
// it; the file stays behind, and what it says counts only while someone holds it.
#pragma once

#include <string>

namespace process {

enum class LockTaken { kTaken, kBusy, kFailed };

struct RunLock {
  LockTaken taken = LockTaken::kFailed;
  int handle = -1;  // held open while the lock is: closing it releases the lock
  /// kBusy: what the holder wrote in the file (empty when it has not written it yet);
  /// kFailed: why the file could not be opened or locked.
  std::string text;
};

/// Takes the lock on `path` (the file made when missing) without waiting, and writes `holder`
/// into the file in place of what it held.
RunLock TakeRunLock(const std::string& path, const std::string& holder);

/// Releases a lock that was taken.
void ReleaseRunLock(RunLock& lock);

/// "host anna-pc, process 4242": who this process is, for the file of a lock it holds.
std::string ThisProcessAsHolder();

}  // namespace process
