/*
 * Keeps a one-line note about the holder in a file guarded by a non-blocking exclusive flock. The
 * open handle is the lock: TakeRunLock hands it out only on success, and ReleaseRunLock closes it.
 * The note is written only once the lock is won; a run that finds it busy reads the note through a
 * handle of its own.
 */
#include "process/run_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace process {
namespace {

constexpr std::size_t kMostHolderBytes = 1024;

std::string WhatItSays(int handle) {
  char bytes[kMostHolderBytes];
  const ssize_t got = ::pread(handle, bytes, sizeof bytes, 0);
  std::string text(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

RunLock TakeRunLock(const std::string& path, const std::string& holder) {
  RunLock lock;
  // There is no O_TRUNC because a current holder's note must survive this open. O_CLOEXEC keeps
  // the handle out of programs started later, which could otherwise hold the lock after this
  // process ends.
  lock.handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock.handle < 0) {
    lock.text = std::strerror(errno);
    return lock;
  }
  if (::flock(lock.handle, LOCK_EX | LOCK_NB) != 0) {
    // Saved because WhatItSays may change errno before it is tested again.
    const int error = errno;
    lock.text = error == EWOULDBLOCK ? WhatItSays(lock.handle) : std::strerror(error);
    lock.taken = error == EWOULDBLOCK ? LockTaken::kBusy : LockTaken::kFailed;
    ::close(lock.handle);
    lock.handle = -1;
    return lock;
  }
  const std::string line = holder + "\n";
  // Emptied first so that a shorter note leaves no tail of a longer one; a run that finds the lock
  // busy between the two calls reads empty text.
  if (::ftruncate(lock.handle, 0) != 0 ||
      ::pwrite(lock.handle, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
    lock.text = std::strerror(errno);
    ::close(lock.handle);
    lock.handle = -1;
    return lock;
  }
  lock.taken = LockTaken::kTaken;
  return lock;
}

void ReleaseRunLock(RunLock& lock) {
  if (lock.handle >= 0) ::close(lock.handle);
  // A second release then does nothing, instead of closing a number that another open file may
  // have by now.
  lock.handle = -1;
}

std::string ThisProcessAsHolder() {
  // The spare last byte stays zero, so the name is terminated even if it fills the rest.
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "?");
  return "host " + std::string(host) + ", process " + std::to_string(::getpid());
}

}  // namespace process
