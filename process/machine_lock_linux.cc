#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "process/machine_lock.h"

namespace process {
namespace {

constexpr const char* kKitFolder = "grading-kit";
constexpr mode_t kRootFolderMode = 0755;  // any user may see who holds a box
constexpr mode_t kUserFolderMode = 0700;
constexpr mode_t kLockFileMode = 0644;

pid_t HolderOf(int handle) {
  char text[32] = {};
  const ssize_t got = ::pread(handle, text, sizeof text - 1, 0);
  if (got <= 0) return 0;
  return static_cast<pid_t>(std::strtol(text, nullptr, 10));
}

void WriteHolder(int handle) {
  const std::string text = std::to_string(::getpid()) + "\n";
  // The pid only names the holder in a message: a failure here takes nothing from the lock.
  if (::ftruncate(handle, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(handle, text.data(), text.size(), 0);
  }
}

bool MakeFolder(const std::string& path, mode_t mode, int& error) {
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  error = errno;
  return false;
}

}  // namespace

MachineLock::MachineLock(MachineLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

MachineLock& MachineLock::operator=(MachineLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

MachineLock::~MachineLock() {
  if (handle_ >= 0) ::close(handle_);
}

LockAttempt TryMachineLock(const std::string& path) {
  LockAttempt attempt;
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (handle < 0) {
    attempt.error = errno;
    return attempt;
  }
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      attempt.holder = HolderOf(handle);
    } else {
      attempt.error = errno;
    }
    ::close(handle);
    return attempt;
  }
  WriteHolder(handle);
  attempt.lock.emplace(MachineLock(handle, path));
  return attempt;
}

std::string LockFolder(int& error) {
  error = 0;
  if (::geteuid() == 0) {
    const std::string folder = std::string("/run/") + kKitFolder;
    return MakeFolder(folder, kRootFolderMode, error) ? folder : "";
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder =
      runtime != nullptr && runtime[0] == '/'
          ? std::string(runtime) + "/" + kKitFolder
          : "/tmp/" + std::string(kKitFolder) + "-" + std::to_string(::geteuid());
  return MakeFolder(folder, kUserFolderMode, error) ? folder : "";
}

}  // namespace process
