// Locks that bind every process of the machine: an exclusive lock (flock) on a file, held as long
// as its MachineLock lives. The kernel lets it go when its process ends, however that ends, so a
// killed holder never leaves a stale lock behind; the handle is not inherited, so nothing the
// holder starts keeps it either. The holder writes its pid into the file, so that a process that
// finds the lock held can say who holds it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace process {

class MachineLock {
 public:
  MachineLock(MachineLock&& other) noexcept;
  MachineLock& operator=(MachineLock&& other) noexcept;
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;
  ~MachineLock();

  const std::string& path() const { return path_; }

 private:
  friend struct LockAttempt TryMachineLock(const std::string& path, const std::string& note);
  MachineLock(int handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  int handle_;
  std::string path_;
};

struct LockAttempt {
  std::optional<MachineLock> lock;  // when it is now this process's
  /// When another process holds it: that process's pid, 0 while it has not written it yet.
  pid_t holder = 0;
  /// When another process holds it: what it wrote after its pid (its note), maybe empty.
  std::string note;
  /// errno when the lock file could not be opened or made; 0 otherwise.
  int error = 0;
};

/// Takes the lock of the file at `path` (made when missing) without waiting. The holder writes
/// its pid and, when not empty, a blank and `note` (for a lock on a folder that several
/// machines share, its host: "4242 contest_runner on host m1").
LockAttempt TryMachineLock(const std::string& path, const std::string& note = "");

/// "host m1": this machine, for the note of a lock that other machines may see.
std::string ThisHost();

/// The folder of the kit's machine-wide lock files, made when missing (empty, with errno in
/// `error`, when it cannot be): /run/grading-kit for root, else $XDG_RUNTIME_DIR/grading-kit,
/// else /tmp/grading-kit-UID.
std::string LockFolder(int& error);

}  // namespace process
