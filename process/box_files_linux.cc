// The keeper's file questions on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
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

// Copies a file's bytes out through an open handle, writes bytes from a handle into a new file,
// measures files and file systems, and builds the mounts a box works in. The functions keep no
// state between calls, except that FailEmptyingBoxes sets an error which FoldersEmpty reads.
// Failures come back in the return value; MakeRoom, MountOwnProcessTable and FoldersEmpty also put
// a sentence in `why`.
bool IsPlainFile(const struct stat& status, std::int64_t max_bytes) {
  // A link count of 1 shuts out a file that has a second name elsewhere; a `max_bytes` of 0 or
  // less sets no limit.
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
  // An inode number is unique only within its device, so both are compared. The plain-file test
  // runs again because size or link count may have changed since the lstat.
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
  // readlink adds no closing zero, so the string is built from the length it returns.
  const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
  if (length <= 0) return {};
  return {true, std::string(target.data(), static_cast<std::size_t>(length))};
}

// Tests the execute bit for others on each folder above the path, up to the root; the path's own
// bits are not looked at. For "/a/b" it tests "/a", then "/". A relative path runs out of slashes
// and gives false.
bool ReachableByEveryone(const std::string& path) {
  std::string directory = path;
  for (;;) {
    const std::size_t slash = directory.rfind('/');
    if (slash == std::string::npos) return false;
    // A slash at 0 is kept, so that the walk ends at "/" and not at an empty name.
    directory.resize(slash == 0 ? 1 : slash);
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (directory == "/") return true;
  }
}

int OpenForCopy(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool FileAtLeast(const std::string& name, std::int64_t bytes) {
  struct stat status {};
  // A `bytes` of 0 or less gives false whatever the size, and a link is measured itself, not its
  // target.
  return bytes > 0 && lstat(name.c_str(), &status) == 0 && status.st_size >= bytes;
}

bool FileSystemFull(const std::string& directory) {
  struct statvfs status {};
  // f_bavail leaves out the blocks reserved for root, so this can be true while root could still
  // write.
  return statvfs(directory.c_str(), &status) == 0 && status.f_bavail == 0;
}

// /proc/PID/root leads to the root directory as that process sees it, its own mounts included.
// `path` must start with "/": pid 42 and "/work" give "/proc/42/root/work".
std::string PathSeenBy(pid_t pid, std::string_view path) {
  return "/proc/" + std::to_string(pid) + "/root" + std::string(path);
}

std::int64_t FileSystemUsedBytes(const std::string& directory) {
  struct statvfs status {};
  if (statvfs(directory.c_str(), &status) != 0) return -1;
  // A file system that bounds no names (f_files 0) tells none.
  const auto names = static_cast<std::int64_t>(status.f_files - status.f_ffree);
  // Blocks are counted in units of f_frsize: 100 blocks with 40 free at 4096 bytes make 245760,
  // and each name in use adds kNameBytes.
  return static_cast<std::int64_t>(status.f_blocks - status.f_bfree) *
             static_cast<std::int64_t>(status.f_frsize) +
         names * kNameBytes;
}

// Reads `bytes` bytes from `from` even when the file cannot be made or written, so that the next
// reader of the stream starts at the right place. With "abcdefgh" waiting, a failed call for 2
// after a good one for 3 still leaves "fgh". Only a failed or ended read stops it early.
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
    // Once an error is set, the block is dropped unwritten; this also keeps a `file` of -1 from
    // reaching write.
    for (ssize_t done = 0; error == 0 && done < got;) {
      const ssize_t put = write(file, block.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) error = put == 0 ? ENOSPC : errno;
      if (put > 0) done += put;
    }
  }
  if (file >= 0 && close(file) != 0 && error == 0) error = errno;
  // Set last because close may have changed errno; the caller reads the first write error here.
  errno = error;
  return error == 0;
}

namespace {

int planted_emptying_error = 0;

// Reads errno, so it must be called before anything else can change it.
std::string Failure(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool MakeRoom(const std::string& work, const std::string& tmp, std::int64_t bytes,
              std::string& why) {
  // Nothing mounted below may show in the namespace this one was copied from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = Failure("cannot make private the mounts of", "/");
    return false;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("box", work.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why = Failure("cannot mount a room on", work);
    return false;
  }
  // The room's root is mounted at `work` for a moment; its folders then cover it.
  const std::string room_work = work + "/work";
  const std::string room_tmp = work + "/tmp";
  for (const std::string* folder : {&room_work, &room_tmp}) {
    if (mkdir(folder->c_str(), 0755) != 0) {
      why = Failure("cannot make", *folder);
      return false;
    }
  }
  // The order matters: once work/work covers `work`, the path work/tmp no longer leads to the
  // room's tmp folder. Both folders lie on one tmpfs and share its size limit.
  if (mount(room_tmp.c_str(), tmp.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      mount(room_work.c_str(), work.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    why = Failure("cannot show the room at", work);
    return false;
  }
  // The current directory was the folder now covered.
  if (chdir(work.c_str()) != 0) {
    why = Failure("cannot enter", work);
    return false;
  }
  return true;
}

// A proc mount shows the process namespace of the process that mounts it, so this must run inside
// the new namespace.
bool MountOwnProcessTable(std::string& why) {
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0) return true;
  why = Failure("cannot mount the process table on", "/proc");
  return false;
}

bool FoldersEmpty(std::span<const std::string_view> folders, std::string& why) {
  for (const std::string_view name : folders) {
    const std::string folder(name);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
      why = Failure("cannot read", folder);
      return false;
    }
    std::string found;
    while (const dirent* entry = readdir(listing)) {
      const std::string_view entry_name = entry->d_name;
      if (entry_name != "." && entry_name != "..") found = entry_name;
    }
    closedir(listing);
    if (!found.empty()) {
      why = folder + " still holds " + found;
      return false;
    }
    // Tested after the listing, so that a real leftover is reported ahead of the planted error.
    if (planted_emptying_error != 0) {
      why = "cannot empty " + folder + ": " + std::strerror(planted_emptying_error);
      return false;
    }
  }
  return true;
}

void FailEmptyingBoxes(int error) { planted_emptying_error = error; }

}  // namespace process
