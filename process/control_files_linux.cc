// The control files on Linux: plain open, read, write, mkdir and rmdir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "process/control_files.h"

namespace process {

// Reads, writes, makes and lists small files and folders, each call opening what it needs by path
// and sharing no state with the others. WriteControlFile, MakeFolder and RemoveFolder hand back
// errno as their result, while the others show failure by an empty or negative one.
std::optional<std::string> ReadControlFile(const std::string& path) {
  const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  std::string text;
  std::array<char, 4096> block{};
  for (;;) {
    const ssize_t got = read(handle, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    // A failure midway drops the text read so far, so a caller never gets part of a file.
    if (got < 0) {
      close(handle);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(block.data(), static_cast<std::size_t>(got));
  }
  close(handle);
  return text;
}

int WriteControlFile(const std::string& path, std::string_view text) {
  const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) return errno;
  ssize_t put = 0;
  do {
    put = write(handle, text.data(), text.size());
  } while (put < 0 && errno == EINTR);
  // A short write, such as 3 bytes of 8, sets no errno and is reported as EIO. The error is taken
  // before close can change errno.
  const int error = put < 0 ? errno : put == static_cast<ssize_t>(text.size()) ? 0 : EIO;
  close(handle);
  return error;
}

// Without O_CREAT, a missing file gives -1 and is not made.
int OpenControlFile(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }

int MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 ? 0 : errno; }

int RemoveFolder(const std::string& path) { return rmdir(path.c_str()) == 0 ? 0 : errno; }

std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    // readdir may reuse the entry's memory on its next call, so the name is copied into the list
    // here.
    if (entry->d_type == DT_DIR && name != "." && name != "..") names.emplace_back(name);
  }
  closedir(listing);
  return names;
}

}  // namespace process
