// The two file questions that the keeper asks inside a box, where the kit's own file layer (with
// its names of the kit, letter-case fallback and run-time error codes) has no place: is the
// answer a plain file of the program's own, and is the box's file system full.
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

/// True when the file system holding `directory` has no free block left.
bool FileSystemFull(const std::string& directory);

}  // namespace process
