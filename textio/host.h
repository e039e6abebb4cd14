// The one seam between the kit and the operating system for files: opening, reading, writing,
// syncing, closing, removing and renaming them, making directories, and inspecting a name (its
// kind, links, size and identity). Names reach it as the kit builds them, with "\" as the
// separator; the host turns them into its own names, finds a name ignoring letter case when the
// exact one is missing, and maps every failure onto the kit's codes in one function. The process
// seam (process/) keeps the few files a box needs before the kit's names mean anything there,
// and the driver lists folders with the standard library; every other file call goes through
// this seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "textio/error_codes.h"

namespace textio {

struct HostOpen {
  int handle = -1;  // valid when code is kNoError
  IoCode code = kNoError;
};

/// A directory as the host finds it: its path with every link resolved, and its identity (the
/// same device and inode are the same directory, however it is spelled).
struct HostDirectory {
  bool found = false;
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool SameAs(const HostDirectory& other) const {
    return found && other.found && device == other.device && inode == other.inode;
  }
};

/// What a name is, as Inspect finds it.
enum class HostKind {
  kMissing,  // nothing there, or the name cannot be looked up: `code` says which
  kRegular,
  kDirectory,
  kLink,   // a symbolic link, when links are kept
  kOther,  // a FIFO, a device or a socket
};

/// Whether Inspect follows a symbolic link at the end of the name or reports the link itself.
enum class HostLinks { kFollow, kKeep };

struct HostEntry {
  HostKind kind = HostKind::kMissing;
  IoCode code = kNoError;   // for kMissing: kFileNotFound, kPathNotFound or why the lookup failed
  std::uint64_t links = 0;  // names the file has in all directories
  std::uint64_t bytes = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool executable = false;  // some execute bit is set
  bool read_only = false;   // no write bit is set for anyone: read-only for every user

  bool Is(HostKind wanted) const { return kind == wanted; }
};

struct HostTransfer {
  std::size_t bytes = 0;  // 0 with kNoError: the end of the file
  IoCode code = kNoError;
};

class Host {
 public:
  virtual ~Host() = default;

  /// Opens an existing regular file (links followed) for reading; anything else is kAccessDenied.
  /// Never blocks, whatever the name points to.
  virtual HostOpen OpenForReading(std::string_view kit_name) = 0;
  /// Creates the file or empties it. A file whose permission bits grant write access to nobody
  /// is read-only for every user: kAccessDenied.
  virtual HostOpen OpenForWriting(std::string_view kit_name) = 0;
  /// Opens an existing regular file for reading and writing; read-only as for OpenForWriting.
  virtual HostOpen OpenForUpdate(std::string_view kit_name) = 0;
  /// Reads up to into.size() bytes.
  virtual HostTransfer Read(int handle, std::span<std::uint8_t> into) = 0;
  /// Hands every byte over or fails: a write the host takes only in part is kDiskWriteError.
  virtual IoCode Write(int handle, std::span<const std::uint8_t> bytes) = 0;
  virtual IoCode Close(int handle) = 0;
  /// Puts every byte written to the handle on the disk before it returns.
  virtual IoCode Sync(int handle) = 0;
  /// Removes a file; a missing one is kFileNotFound.
  virtual IoCode Remove(std::string_view kit_name) = 0;
  /// Renames a file, replacing a file of the new name.
  virtual IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) = 0;
  /// Makes the directory and every missing one above it; one that exists is no failure, a file
  /// in its place or in the place of one above it is kAccessDenied.
  virtual IoCode MakeDirectory(std::string_view kit_name) = 0;
  /// What the name is, without opening it: a name that cannot be looked up is kMissing with the
  /// code of why, an answer rather than a failure, so nothing is noted.
  virtual HostEntry Inspect(std::string_view kit_name, HostLinks links) = 0;

  /// Whether the handle is a terminal, where a person reads the console. A test double is none.
  virtual bool IsTerminal(int /*handle*/) { return false; }
  /// Whether the name is an existing directory. A test double finds every directory.
  virtual bool IsDirectory(std::string_view /*kit_name*/) { return true; }
  /// The directory the name leads to; not found when it is no directory. A test double finds
  /// none, so that it never takes a test's folder for the working directory.
  virtual HostDirectory LookUpDirectory(std::string_view /*kit_name*/) { return {}; }
};

/// Readies the operating system for a run of the kit: a reader of standard output or of a pipe
/// that went away makes a write fail rather than end the program (SIGPIPE is ignored, and
/// ignored it stays for the children, which set their signals anew), and the heap is kept for
/// the whole run rather than handed back at every free. The first step of every program's main,
/// through StartProgram or on its own; tests and fuzz targets run without it.
void StartHost();

/// The host every file operation uses: the operating system unless a test has set another.
Host& CurrentHost();

/// The operating system's host, whatever host is current.
Host& OperatingSystemHost();

/// Makes `host` the current host; nullptr restores the operating system's. A test seam: only
/// tests and fuzz targets call it, never a program of the kit.
void SetHost(Host* host);

/// How far a whole write goes before the file takes its new bytes' name.
enum class WholeWrite {
  /// A crash of the program leaves the old file or the whole new one; a power cut may leave an
  /// empty one. For files that are made again when their run is (a runner's files of a test).
  kAtomic,
  /// The bytes reach the disk first, so a power cut too leaves the old file or the whole new
  /// one. For files that mark work done (a pair's result, the standings).
  kDurable,
};

/// Replaces the file's bytes with `bytes` whole, or leaves the file as it was: the bytes go to a
/// new file beside it (its name, ".new-" and a part no other writer's new file has, so that two
/// writers of one file at once never take each other's), synced when durable, and only then take
/// the name; the last rename wins.
/// A link of that name is replaced, not followed. A device or a FIFO there has no bytes to keep
/// and is written in place; a directory, or a file read-only for every user, is kAccessDenied.
/// On a failure the new file is removed and the failed call's code returned, its note kept for
/// the caller as every host call keeps it.
IoCode WriteFileWhole(std::string_view kit_name, std::string_view bytes, WholeWrite how);

class DurableRenames;

/// A name beside `kit_name` ("standings.csv.new-1f...-3") that no other writer takes, whether
/// another thread, another run of the kit or another machine on a shared folder writes the same
/// file at the same moment: with a fixed name one writer could rename, or remove, another's
/// half-written file.
std::string NewNameBeside(std::string_view kit_name);

/// The same, durable, without waiting for the disk: what stands in the file's place is refused or
/// written in place alike, the new file beside it is written whole, and `renames` then syncs it
/// and gives it the file's name on a thread of its own; a failure there comes back from `renames`
/// with `tag`, the new file removed.
IoCode WriteFileWholeLater(std::string_view kit_name, std::string_view bytes,
                           DurableRenames& renames, std::size_t tag);

/// Every byte of an existing regular file (links followed), read through the host; nothing when
/// it cannot be opened or read. Why is not told: the host's note of it is taken and dropped.
std::optional<std::string> ReadFileWhole(std::string_view kit_name);

/// The host's handles of standard output and standard error.
inline constexpr int kStandardOutputHandle = 1;
inline constexpr int kStandardErrorHandle = 2;

/// What the host said of its last failure, for the reason a person reads: the file as the host
/// looked it up (its spelling, with letter case resolved; empty for a call on a handle) and why,
/// in the host's own words ("no such directory"). A host notes every failure it returns; the
/// file operation that receives the code takes the note at once, so a note never outlives its
/// call. A test double notes nothing, and the kit then tells the reason from the code.
struct HostFailure {
  std::string_view name;
  std::string_view reason;
};
void NoteHostFailure(std::string_view name, std::string_view reason);
/// The reason noted for a file that no one may write.
inline constexpr std::string_view kReadOnlyReason = "it is read-only: no one has write permission";
/// The last note, emptied: both parts are empty when the host noted nothing.
HostFailure TakeHostFailure();

/// Writes the bytes to standard error as they are; a failure there has nowhere to be reported.
void WriteStandardError(std::string_view bytes);

/// Makes sure standard input, output and error are open, so that no file of the kit is ever
/// opened on one of them: a closed one is held by a read-only handle of /dev/null, on which
/// every write fails as a write to a closed handle does.
void ReserveStandardHandles();

enum class HostAccess { kRead, kWrite };

/// Maps an errno value onto the kit's code. `directory_exists` tells ENOENT apart: a missing
/// file in an existing directory (2) or a missing directory (3).
IoCode HostErrorCode(int error_number, HostAccess access, bool directory_exists);

/// The kit's name as the host spells it: every "\" becomes "/".
std::string HostSpelling(std::string_view kit_name);

}  // namespace textio
