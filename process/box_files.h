// The files of a box, asked of the system by their paths, where the kit's own file layer (with
// its names of the kit, letter-case fallback and run-time error codes) has no place: taking the
// answer out when it is a plain file of the program's own, the host's top directories that a box
// shows, whether every user reaches a file, a file opened to be copied in, whether an answer or
// the box's file system is full, how much it holds (seen from inside or, through a process of the
// box, from outside), placing a test's input, mounting each test's fresh room and process table,
// and whether the box's own folders are empty. Links are never followed unless told.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace process {

enum class TakenFile {
  kNone,     // no file of that name
  kTaken,    // copied
  kRefused,  // a link, a FIFO, a device, a directory, a file with other names or too large
};

/// Copies the file `name` to `into_handle` when it is a regular file with one name and at most
/// `max_bytes` bytes (0: no bound); otherwise nothing is copied. Links are never followed.
TakenFile TakeAnswer(const std::string& name, std::int64_t max_bytes, int into_handle);

/// What a top directory of the host is: missing, a symbolic link (with its target) or a
/// directory; anything else counts as missing.
struct TopEntry {
  bool present = false;
  std::string link;  // the link's target; empty for a directory
};
TopEntry LookAtTopEntry(const std::string& path);

/// True when every directory above `path` may be searched by every user, so that a box's user
/// reaches the file by its path.
bool ReachableByEveryone(const std::string& path);

/// Opens the file for reading (its handle closes on execution); -1 when it cannot be.
int OpenForCopy(const std::string& path);

/// True when `name` (not followed when a link) has at least `bytes` bytes.
bool FileAtLeast(const std::string& name, std::int64_t bytes);

/// True when the file system holding `directory` has no free block left.
bool FileSystemFull(const std::string& directory);

/// The path by which this process reaches `path` as the process `pid` sees it, through its root
/// and mounts (a file of a box, seen from outside it).
std::string PathSeenBy(pid_t pid, std::string_view path);

/// What the kernel holds for one name in a memory file system, which no block of data shows: its
/// inode and its entry take about 950 bytes on Linux 6 and 7 (a folder, an empty file; a hard
/// link less, though the file system counts it as a name of its own).
inline constexpr std::int64_t kNameBytes = 1024;

/// Bytes the file system holding `directory` has in use, in whole blocks, and kNameBytes for
/// each name it holds (file, folder, link); -1 when unknown.
std::int64_t FileSystemUsedBytes(const std::string& directory);

/// Reads exactly `bytes` bytes from `from` into a new file `name` (mode 0644); the bytes are
/// read to their end even when the file cannot take them, so that the writer never waits on a
/// reader that gave up. False, with errno, when the file is not whole.
bool PlaceFile(int from, std::int64_t bytes, const std::string& name);

/// Mounts a fresh memory file system of `bytes` (its inode numbers start again, its device
/// number is the lowest free one) and shows its two folders, empty, at `work` and `tmp`, its own
/// root hidden, so that both count against one size; `work` becomes the current directory. Only
/// in a mount namespace of the caller's own, with the right to mount: nothing of it reaches
/// another namespace, and it goes when the namespace does. False, with why, when it cannot.
bool MakeRoom(const std::string& work, const std::string& tmp, std::int64_t bytes,
              std::string& why);

/// Mounts on /proc the process table of the caller's own process namespace, so that it shows the
/// processes of that namespace only, by their ids there. False, with why, when it cannot.
bool MountOwnProcessTable(std::string& why);

/// True when each of `folders` is an empty folder, as a box's own folders are between its tests;
/// false, with why, when one holds something or cannot be read.
bool FoldersEmpty(std::span<const std::string_view> folders, std::string& why);

/// For tests: every later FoldersEmpty of this process fails with `error`, as for a box whose
/// test left something that would not go. 0 takes the fault away.
void FailEmptyingBoxes(int error);

}  // namespace process
