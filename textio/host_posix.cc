// The operating system behind the host seam.
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

bool IsDirectory(const std::string& path) {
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

IoCode FailureCode(int error_number, HostAccess access, const std::string& path) {
  const bool directory_exists = error_number != ENOENT || IsDirectory(Split(path).Directory());
  return HostErrorCode(error_number, access, directory_exists);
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
  if (!name.exists) return {-1, FailureCode(name.stat_error, access, name.path)};
  // Refused before the open: a device or a FIFO is never even opened.
  if (!S_ISREG(name.status.st_mode)) return {-1, kAccessDenied};
  if (honour_read_only && (name.status.st_mode & kAnyWriteBit) == 0) return {-1, kAccessDenied};
  const int handle = OpenNonBlocking(name.path, flags);
  if (handle < 0) return {-1, FailureCode(errno, access, name.path)};
  // Checked again on the open file: the name may have been replaced in between.
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(handle);
    return {-1, kAccessDenied};
  }
  ClearNonBlocking(handle);
  return {handle, kNoError};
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
  PosixHost() {
    // A reader that went away must not kill the program before it can report the failure.
    std::signal(SIGPIPE, SIG_IGN);
    KeepHeapForTheRun();
  }

  HostOpen OpenForReading(std::string_view kit_name) override {
    return OpenExistingRegular(kit_name, O_RDONLY, HostAccess::kRead, false);
  }

  HostOpen OpenForUpdate(std::string_view kit_name) override {
    return OpenExistingRegular(kit_name, O_RDWR, HostAccess::kRead, true);
  }

  HostOpen OpenForWriting(std::string_view kit_name) override {
    const ResolvedName name = ResolveName(kit_name);
    if (name.exists) {
      if (S_ISDIR(name.status.st_mode)) return {-1, kAccessDenied};
      // The old read-only attribute bound every user; root must not write through it either.
      if ((name.status.st_mode & kAnyWriteBit) == 0) return {-1, kAccessDenied};
    }
    const int handle = OpenNonBlocking(name.path, O_WRONLY | O_CREAT | O_TRUNC);
    if (handle < 0) return {-1, FailureCode(errno, HostAccess::kWrite, name.path)};
    ClearNonBlocking(handle);
    return {handle, kNoError};
  }

  HostTransfer Read(int handle, std::span<std::uint8_t> into) override {
    ssize_t got;
    do {
      got = ::read(handle, into.data(), into.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {0, HostErrorCode(errno, HostAccess::kRead, true)};
    return {static_cast<std::size_t>(got), kNoError};
  }

  IoCode Write(int handle, std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t put = ::write(handle, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return HostErrorCode(errno, HostAccess::kWrite, true);
      if (put == 0) return kDiskWriteError;
      bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return kNoError;
  }

  IoCode Close(int handle) override {
    if (::close(handle) != 0 && errno != EINTR) {
      return HostErrorCode(errno, HostAccess::kWrite, true);
    }
    return kNoError;
  }

  IoCode Remove(std::string_view kit_name) override {
    const std::string path = ResolveName(kit_name).path;
    if (::unlink(path.c_str()) != 0) return FailureCode(errno, HostAccess::kWrite, path);
    return kNoError;
  }

  IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override {
    const std::string from = ResolveName(from_kit_name).path;
    const std::string to = ResolveName(to_kit_name).path;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      return FailureCode(errno, HostAccess::kWrite, errno == ENOENT ? from : to);
    }
    return kNoError;
  }
};

Host* test_host = nullptr;

}  // namespace

Host& OperatingSystemHost() {
  static PosixHost operating_system;
  return operating_system;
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
