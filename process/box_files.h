// The files of a box, asked of the system by their paths, where the kit's own file layer (with
// its names of the kit, letter-case fallback and run-time error codes) has no place: taking the
// answer out when it is a plain file of the program's own, the host's top directories that a box
// shows, whether every user reaches a file, a file opened to be copied in, and whether an answer
// or the box's file system is full. Links are never followed unless told.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace process
