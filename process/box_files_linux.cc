// The keeper's file questions on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "process/box_files.h"

namespace process {
namespace {

bool IsPlainFile(const struct stat& status, std::int64_t max_bytes) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 &&
         (max_bytes <= 0 || status.st_size <= max_bytes);
}

bool CopyAll(int from, int to) {
  std::array<char, 65536> block{};
  for (;;) {
    const ssize_t got = read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace

TakenFile TakeAnswer(const std::string& name, std::int64_t max_bytes, int into_handle) {
  struct stat named {};
  if (lstat(name.c_str(), &named) != 0) return TakenFile::kNone;
  if (!IsPlainFile(named, max_bytes)) return TakenFile::kRefused;
  // The name is opened without following a link and without waiting on a FIFO; what was opened
  // must be the very file that was looked at.
  const int handle = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return TakenFile::kRefused;
  struct stat opened {};
  const bool same = fstat(handle, &opened) == 0 && opened.st_ino == named.st_ino &&
                    opened.st_dev == named.st_dev && IsPlainFile(opened, max_bytes);
  const bool copied = same && CopyAll(handle, into_handle);
  close(handle);
  return copied ? TakenFile::kTaken : TakenFile::kRefused;
}

TopEntry LookAtTopEntry(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) return {true, ""};
  if (!S_ISLNK(status.st_mode)) return {};
  std::array<char, PATH_MAX> target{};
  const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
  if (length <= 0) return {};
  return {true, std::string(target.data(), static_cast<std::size_t>(length))};
}

bool ReachableByEveryone(const std::string& path) {
  std::string directory = path;
  for (;;) {
    const std::size_t slash = directory.rfind('/');
    if (slash == std::string::npos) return false;
    directory.resize(slash == 0 ? 1 : slash);
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (directory == "/") return true;
  }
}

int OpenForCopy(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool FileAtLeast(const std::string& name, std::int64_t bytes) {
  struct stat status {};
  return bytes > 0 && lstat(name.c_str(), &status) == 0 && status.st_size >= bytes;
}

bool FileSystemFull(const std::string& directory) {
  struct statvfs status {};
  return statvfs(directory.c_str(), &status) == 0 && status.f_bavail == 0;
}

}  // namespace process
