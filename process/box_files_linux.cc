// The keeper's file questions on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "process/box_files.h"
#include "process/process.h"

namespace process {
namespace {

bool IsPlainFile(const struct stat& status, std::int64_t max_bytes) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 &&
         (max_bytes <= 0 || status.st_size <= max_bytes);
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
  const bool copied = same && CopyToEnd(handle, into_handle);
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

std::string PathSeenBy(pid_t pid, std::string_view path) {
  return "/proc/" + std::to_string(pid) + "/root" + std::string(path);
}

std::int64_t FileSystemUsedBytes(const std::string& directory) {
  struct statvfs status {};
  if (statvfs(directory.c_str(), &status) != 0) return -1;
  // A file system that bounds no names (f_files 0) tells none.
  const auto names = static_cast<std::int64_t>(status.f_files - status.f_ffree);
  return static_cast<std::int64_t>(status.f_blocks - status.f_bfree) *
             static_cast<std::int64_t>(status.f_frsize) +
         names * kNameBytes;
}

bool PlaceFile(int from, std::int64_t bytes, const std::string& name) {
  const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  int error = file < 0 ? errno : 0;
  std::array<char, 65536> block{};
  while (bytes > 0) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(bytes, static_cast<std::int64_t>(block.size())));
    const ssize_t got = read(from, block.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got == 0 ? EPIPE : errno;
      break;
    }
    bytes -= got;
    for (ssize_t done = 0; error == 0 && done < got;) {
      const ssize_t put = write(file, block.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) error = put == 0 ? ENOSPC : errno;
      if (put > 0) done += put;
    }
  }
  if (file >= 0 && close(file) != 0 && error == 0) error = errno;
  errno = error;
  return error == 0;
}

namespace {

int planted_emptying_error = 0;

bool IsKept(std::string_view name, std::span<const std::string_view> kept) {
  for (const std::string_view entry : kept) {
    if (entry == name) return true;
  }
  return false;
}

// The names in an open folder, "." and ".." left out.
std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* listing = copy < 0 ? nullptr : fdopendir(copy);
  if (listing == nullptr) {
    if (copy >= 0) close(copy);
    return names;
  }
  rewinddir(listing);
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

// Removes an entry that is no folder, or an empty folder; ENOTEMPTY for a folder with entries.
int RemoveEntry(int folder, const std::string& name) {
  if (unlinkat(folder, name.c_str(), 0) == 0) return 0;
  if (errno != EISDIR && errno != EPERM) return errno;
  // A folder: its own mode may keep it from being read or emptied.
  fchmodat(folder, name.c_str(), S_IRWXU, 0);
  return unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Empties the tree below `top` without recursion, so that no depth runs the keeper out of
// stack or handles: it goes down to a folder whose entries all go, then back up by "..", where
// the emptied folder goes too. Nothing runs in the box meanwhile, so nothing moves under it.
bool EmptyTree(int top, std::span<const std::string_view> kept, std::string& why) {
  int folder = fcntl(top, F_DUPFD_CLOEXEC, 0);
  int depth = 0;
  while (folder >= 0) {
    std::string below;
    for (const std::string& name : Names(folder)) {
      if (depth == 0 && IsKept(name, kept)) continue;
      const int error = RemoveEntry(folder, name);
      if (error == ENOTEMPTY || error == EEXIST) {
        below = name;
        break;
      }
      if (error != 0) {
        why = "cannot remove " + name + ": " + std::strerror(error);
        close(folder);
        return false;
      }
    }
    const char* next = below.empty() ? ".." : below.c_str();
    if (below.empty() && depth == 0) break;
    const int opened = openat(folder, next, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    if (opened < 0) {
      why = std::string("cannot open a folder to empty it: ") + std::strerror(errno);
      return false;
    }
    folder = opened;
    depth += below.empty() ? -1 : 1;
  }
  if (folder >= 0) close(folder);
  return true;
}

}  // namespace

bool EmptyBox(const std::string& root, std::span<const std::string_view> kept,
              std::span<const std::string_view> made, std::string& why) {
  chmod(root.c_str(), S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
  const int top = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (top < 0) {
    why = "cannot open " + root + ": " + std::strerror(errno);
    return false;
  }
  bool emptied = EmptyTree(top, kept, why);
  for (const std::string_view name : made) {
    if (!emptied) break;
    if (mkdirat(top, std::string(name).c_str(), 0755) != 0) {
      why = "cannot make " + root + "/" + std::string(name) + ": " + std::strerror(errno);
      emptied = false;
    }
  }
  close(top);
  if (emptied && !made.empty() && chdir((root + "/" + std::string(made[0])).c_str()) != 0) {
    why = "cannot enter " + root + "/" + std::string(made[0]) + ": " + std::strerror(errno);
    emptied = false;
  }
  if (emptied && planted_emptying_error != 0) {
    why = "cannot empty " + root + ": " + std::strerror(planted_emptying_error);
    return false;
  }
  return emptied;
}

void FailEmptyingBoxes(int error) { planted_emptying_error = error; }

}  // namespace process
