// The operating system behind the host seam.
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "textio/host.h"

namespace textio {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// A host name split after its last "/": the prefix keeps that "/", so prefix + base is the name.
struct SplitName {
  std::string prefix;
  std::string base;

  std::string Directory() const { return prefix.empty() ? "." : prefix; }
};

SplitName Split(const std::string& path) {
  const std::size_t cut = path.find_last_of('/') + 1;  // 0 when there is no "/"
  return {path.substr(0, cut), path.substr(cut)};
}

bool IsDirectoryPath(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A host name ready to open, with what stat() said of it.
struct ResolvedName {
  std::string path;
  bool exists = false;  // stat() succeeded: `status` holds the file's, links followed
  int stat_error = 0;   // otherwise its errno
  struct stat status {};
};

ResolvedName Stat(std::string path) {
  ResolvedName name{std::move(path)};
  name.exists = ::stat(name.path.c_str(), &name.status) == 0;
  if (!name.exists) name.stat_error = errno;
  return name;
}

// Disks of the old contract ignored letter case: when the exact name is missing, a single entry
// of the directory that equals it ignoring ASCII case stands in for it. An exact name that is
// an entry of the directory although stat() fails on it (a dangling link) is one of the matches
// itself, so the scan keeps it: one match is that entry, more than one keep the exact name.
ResolvedName ResolveName(std::string_view kit_name) {
  ResolvedName exact = Stat(HostSpelling(kit_name));
  if (exact.exists || exact.path.empty()) return exact;
  const SplitName name = Split(exact.path);
  if (name.base.empty()) return exact;
  DIR* directory = ::opendir(name.Directory().c_str());
  if (directory == nullptr) return exact;
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (::strcasecmp(entry->d_name, name.base.c_str()) != 0) continue;
    match = entry->d_name;
    ++matches;
  }
  ::closedir(directory);
  if (matches != 1 || match == name.base) return exact;
  return Stat(name.prefix + match);
}

// The host's words for a failure, for the reason line a person reads.
const char* ReasonOf(int error_number, bool directory_exists) {
  switch (error_number) {
    case ENOENT:
      return directory_exists ? "no such file" : "no such directory";
    case ENOTDIR:
      return "a part of the name is not a directory";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "too many symbolic links";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "it is a directory";
    case ENOSPC:
      return "no space left on the device";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file is too large";
    case EROFS:
      return "the file system is read-only";
    case ENXIO:
    case ENODEV:
      return "no such device";
    case EIO:
      return "a device error (input/output error)";
    case EBADF:
      return "it is closed";
    default:
      return std::strerror(error_number);
  }
}

// Notes the failure of a call on a name and returns its code.
IoCode Fail(int error_number, HostAccess access, const std::string& path) {
  const bool directory_exists = error_number != ENOENT || IsDirectoryPath(Split(path).Directory());
  NoteHostFailure(path, ReasonOf(error_number, directory_exists));
  return HostErrorCode(error_number, access, directory_exists);
}

// The same for a call on an open handle, whose name the caller knows.
IoCode FailOnHandle(int error_number, HostAccess access) {
  NoteHostFailure({}, ReasonOf(error_number, true));
  return HostErrorCode(error_number, access, true);
}

IoCode Refuse(const std::string& path, std::string_view reason) {
  NoteHostFailure(path, reason);
  return kAccessDenied;
}

const char* NotRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// The kit opens with no status flag but O_NONBLOCK, so clearing every flag clears just that.
void ClearNonBlocking(int handle) { static_cast<void>(::fcntl(handle, F_SETFL, 0)); }

// O_NONBLOCK: opening a FIFO must not wait for a writer, nor a device for its carrier.
int OpenNonBlocking(const std::string& path, int flags) {
  int handle;
  do {
    handle = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

HostOpen OpenExistingRegular(std::string_view kit_name, int flags, HostAccess access,
                             bool honour_read_only) {
  const ResolvedName name = ResolveName(kit_name);
  if (!name.exists) return {-1, Fail(name.stat_error, access, name.path)};
  // Refused before the open: a device or a FIFO is never even opened.
  if (!S_ISREG(name.status.st_mode)) {
    return {-1, Refuse(name.path, NotRegularReason(name.status.st_mode))};
  }
  if (honour_read_only && (name.status.st_mode & kAnyWriteBit) == 0) {
    return {-1, Refuse(name.path, kReadOnlyReason)};
  }
  const int handle = OpenNonBlocking(name.path, flags);
  if (handle < 0) return {-1, Fail(errno, access, name.path)};
  // Checked again on the open file: the name may have been replaced in between.
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(handle);
    return {-1, Refuse(name.path, NotRegularReason(status.st_mode))};
  }
  ClearNonBlocking(handle);
  return {handle, kNoError};
}

HostKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::kRegular;
  if (S_ISDIR(mode)) return HostKind::kDirectory;
  if (S_ISLNK(mode)) return HostKind::kLink;
  return HostKind::kOther;
}

// Makes one directory of a path whose parent exists.
IoCode MakeOneDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return kNoError;
  if (errno != EEXIST) return Fail(errno, HostAccess::kWrite, path);
  if (IsDirectoryPath(path)) return kNoError;
  return Refuse(path, "it is a file, not a directory");
}

// A run of the kit is short and its heap is mostly a few file buffers of 64 KiB that come and
// go with their files. Handing memory back to the system whenever one is freed, and asking for
// it again at the next open, costs system calls and page faults each time; so the heap grows in
// steps of at least 1 MiB, which cost nothing until they are touched, and is given back only
// when the program ends.
void KeepHeapForTheRun() {
#if defined(__GLIBC__)
  static_cast<void>(::mallopt(M_TRIM_THRESHOLD, -1));
  static_cast<void>(::mallopt(M_TOP_PAD, 1 << 20));
#endif
}

class PosixHost final : public Host {
 public:
  HostOpen OpenForReading(std::string_view kit_name) override {
    return OpenExistingRegular(kit_name, O_RDONLY, HostAccess::kRead, false);
  }

  HostOpen OpenForUpdate(std::string_view kit_name) override {
    return OpenExistingRegular(kit_name, O_RDWR, HostAccess::kRead, true);
  }

  HostOpen OpenForWriting(std::string_view kit_name) override {
    const ResolvedName name = ResolveName(kit_name);
    if (name.exists) {
      if (S_ISDIR(name.status.st_mode)) return {-1, Refuse(name.path, "it is a directory")};
      // The old read-only attribute bound every user; root must not write through it either.
      if ((name.status.st_mode & kAnyWriteBit) == 0) {
        return {-1, Refuse(name.path, kReadOnlyReason)};
      }
    }
    const int handle = OpenNonBlocking(name.path, O_WRONLY | O_CREAT | O_TRUNC);
    if (handle < 0) return {-1, Fail(errno, HostAccess::kWrite, name.path)};
    ClearNonBlocking(handle);
    return {handle, kNoError};
  }

  HostTransfer Read(int handle, std::span<std::uint8_t> into) override {
    ssize_t got;
    do {
      got = ::read(handle, into.data(), into.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {0, FailOnHandle(errno, HostAccess::kRead)};
    return {static_cast<std::size_t>(got), kNoError};
  }

  IoCode Write(int handle, std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t put = ::write(handle, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return FailOnHandle(errno, HostAccess::kWrite);
      if (put == 0) {
        NoteHostFailure({}, "the device took none of the bytes (full?)");
        return kDiskWriteError;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return kNoError;
  }

  IoCode Close(int handle) override {
    if (::close(handle) != 0 && errno != EINTR) return FailOnHandle(errno, HostAccess::kWrite);
    return kNoError;
  }

  IoCode Sync(int handle) override {
    // EINVAL: the handle is of a file that keeps nothing to sync (a pipe, a device).
    if (::fsync(handle) != 0 && errno != EINVAL) return FailOnHandle(errno, HostAccess::kWrite);
    return kNoError;
  }

  IoCode Remove(std::string_view kit_name) override {
    const std::string path = ResolveName(kit_name).path;
    if (::unlink(path.c_str()) != 0) return Fail(errno, HostAccess::kWrite, path);
    return kNoError;
  }

  IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override {
    const std::string from = ResolveName(from_kit_name).path;
    const std::string to = ResolveName(to_kit_name).path;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return Fail(errno, HostAccess::kWrite, errno == ENOENT ? from : to);
    }
    return kNoError;
  }

  IoCode MakeDirectory(std::string_view kit_name) override {
    const std::string path = HostSpelling(kit_name);
    // Each directory from the top down; the leading "/" of an absolute path is none to make.
    for (std::size_t cut = path.find('/', 1); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      if (const IoCode code = MakeOneDirectory(path.substr(0, cut)); code != kNoError) {
        return code;
      }
    }
    return path.ends_with('/') || path.empty() ? kNoError : MakeOneDirectory(path);
  }

  // A missing name is an answer here, not a failure: nothing is noted, so that no note of it
  // outlives this call.
  HostEntry Inspect(std::string_view kit_name, HostLinks links) override {
    const ResolvedName name = ResolveName(kit_name);
    struct stat status {};
    const int looked = links == HostLinks::kFollow ? ::stat(name.path.c_str(), &status)
                                                   : ::lstat(name.path.c_str(), &status);
    HostEntry entry;
    if (looked != 0) {
      const int error_number = errno;
      const bool directory_exists =
          error_number != ENOENT || IsDirectoryPath(Split(name.path).Directory());
      entry.code = HostErrorCode(error_number, HostAccess::kRead, directory_exists);
      return entry;
    }
    entry.kind = KindOf(status.st_mode);
    entry.links = status.st_nlink;
    entry.bytes = static_cast<std::uint64_t>(status.st_size);
    entry.device = status.st_dev;
    entry.inode = status.st_ino;
    entry.executable = (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    entry.read_only = (status.st_mode & kAnyWriteBit) == 0;
    return entry;
  }

  bool IsTerminal(int handle) override { return ::isatty(handle) == 1; }

  bool IsDirectory(std::string_view kit_name) override {
    return IsDirectoryPath(HostSpelling(kit_name));
  }

  HostDirectory LookUpDirectory(std::string_view kit_name) override {
    const std::string path = HostSpelling(kit_name);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    HostDirectory directory{true, resolved, status.st_dev, status.st_ino};
    std::free(resolved);
    return directory;
  }
};

// Room for a name of the kit (a prefix of 255 characters and a file name) and a reason.
struct FailureNote {
  char name[512];
  char reason[128];
};

FailureNote last_failure{};

void CopyCut(std::string_view text, char* into, std::size_t room) {
  const std::size_t length = std::min(text.size(), room - 1);
  // An empty view may hold no pointer at all, which memcpy must not be given.
  if (length > 0) std::memcpy(into, text.data(), length);
  into[length] = '\0';
}

Host* test_host = nullptr;

}  // namespace

void StartHost() {
  // A reader that went away must not kill the program before it can report the failure.
  std::signal(SIGPIPE, SIG_IGN);
  KeepHeapForTheRun();
}

Host& OperatingSystemHost() {
  static PosixHost operating_system;
  return operating_system;
}

void NoteHostFailure(std::string_view name, std::string_view reason) {
  CopyCut(name, last_failure.name, sizeof last_failure.name);
  CopyCut(reason, last_failure.reason, sizeof last_failure.reason);
}

HostFailure TakeHostFailure() {
  // The note stays readable until the next failure; only its emptiness is reset here.
  static FailureNote taken;
  taken = last_failure;
  last_failure.name[0] = last_failure.reason[0] = '\0';
  return {taken.name, taken.reason};
}

void WriteStandardError(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(kStandardErrorHandle, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ReserveStandardHandles() {
  // The lowest free handle is the one an open takes: while that is 0, 1 or 2, one of them was
  // closed, and the read-only handle now holds its place.
  for (;;) {
    int handle = ::open("/dev/null", O_RDONLY);
    // Without /dev/null the root directory holds the place: it can be neither read nor written.
    if (handle < 0) handle = ::open("/", O_PATH);
    if (handle < 0) return;
    if (handle > kStandardErrorHandle) {
      ::close(handle);
      return;
    }
  }
}

Host& CurrentHost() { return test_host != nullptr ? *test_host : OperatingSystemHost(); }

void SetHost(Host* host) { test_host = host; }

std::string HostSpelling(std::string_view kit_name) {
  std::string path(kit_name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

IoCode HostErrorCode(int error_number, HostAccess access, bool directory_exists) {
  switch (error_number) {
    case ENOENT:
      return directory_exists ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EROFS:
      return kWriteProtected;
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    case EIO:
      return access == HostAccess::kWrite ? kWriteFault : kReadFault;
    default:
      return kGeneralFailure;
  }
}

}  // namespace textio
