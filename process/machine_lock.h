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
  friend struct LockAttempt TryMachineLock(const std::string& path);
  MachineLock(int handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  int handle_;
  std::string path_;
};

struct LockAttempt {
  std::optional<MachineLock> lock;  // when it is now this process's
  /// When another process holds it: that process's pid, 0 while it has not written it yet.
  pid_t holder = 0;
  /// errno when the lock file could not be opened or made; 0 otherwise.
  int error = 0;
};

/// Takes the lock of the file at `path` (made when missing) without waiting.
LockAttempt TryMachineLock(const std::string& path);

/// The folder of the kit's machine-wide lock files, made when missing (empty, with errno in
/// `error`, when it cannot be): /run/grading-kit for root, else $XDG_RUNTIME_DIR/grading-kit,
/// else /tmp/grading-kit-UID.
std::string LockFolder(int& error);

}  // namespace process
