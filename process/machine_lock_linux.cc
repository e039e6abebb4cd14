/*
 * Takes a machine-wide lock as an exclusive flock on a file, and picks a folder for such files.
 * TryMachineLock asks for the lock without waiting: the winner writes its pid and note into the
 * file and gets a MachineLock owning the open handle, while a loser reads that line back to report
 * the holder. Closing the handle releases the lock; the file itself stays.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "process/machine_lock.h"

namespace process {
namespace {

constexpr const char* kKitFolder = "grading-kit";
constexpr mode_t kRootFolderMode = 0755;  // any user may see who holds a box
constexpr mode_t kUserFolderMode = 0700;
constexpr mode_t kLockFileMode = 0644;

constexpr std::size_t kMostHolderBytes = 1024;

// The holder's pid and its note, from the first line of the file.
void ReadHolder(int handle, LockAttempt& attempt) {
  // The extra zero byte ends the text for strtol and strcspn even when the read fills all 1024
  // bytes.
  char text[kMostHolderBytes + 1] = {};
  const ssize_t got = ::pread(handle, text, kMostHolderBytes, 0);
  if (got <= 0) return;
  char* end = nullptr;
  // From "4711 runner on host a\n", strtol stops at the blank, so the note begins with that blank
  // until it is erased below.
  attempt.holder = static_cast<pid_t>(std::strtol(text, &end, 10));
  std::string note(end, std::strcspn(end, "\n"));
  if (note.starts_with(' ')) note.erase(0, 1);
  attempt.note = note;
}

void WriteHolder(int handle, const std::string& note) {
  const std::string text = std::to_string(::getpid()) + (note.empty() ? "" : " " + note) + "\n";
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

// The source is left with -1, so its destructor closes nothing and the lock keeps one owner.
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

LockAttempt TryMachineLock(const std::string& path, const std::string& note) {
  LockAttempt attempt;
  // O_CLOEXEC keeps an executed program from inheriting the handle and so holding the lock after
  // its owner has closed it.
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (handle < 0) {
    attempt.error = errno;
    return attempt;
  }
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    // Held elsewhere is not a failure: `error` is left untouched here, which lets a caller tell
    // the two apart.
    if (errno == EWOULDBLOCK) {
      ReadHolder(handle, attempt);
    } else {
      attempt.error = errno;
    }
    ::close(handle);
    return attempt;
  }
  WriteHolder(handle, note);
  attempt.lock.emplace(MachineLock(handle, path));
  return attempt;
}

std::string ThisHost() {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "host ?";
  return "host " + std::string(host);
}

std::string LockFolder(int& error) {
  error = 0;
  if (::geteuid() == 0) {
    const std::string folder = std::string("/run/") + kKitFolder;
    return MakeFolder(folder, kRootFolderMode, error) ? folder : "";
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR counts as unset; user 1000 then gets /tmp/grading-kit-1000.
  const std::string folder =
      runtime != nullptr && runtime[0] == '/'
          ? std::string(runtime) + "/" + kKitFolder
          : "/tmp/" + std::string(kKitFolder) + "-" + std::to_string(::geteuid());
  return MakeFolder(folder, kUserFolderMode, error) ? folder : "";
}

}  // namespace process
