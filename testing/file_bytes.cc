/*
 * These helpers go straight to the standard streams and filesystem calls, in binary mode so that
 * line ends stay as they are. FolderBytes builds its snapshot by calling ReadBytes on each regular
 * file.
 */
#include "testing/file_bytes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kit_testing {

void WriteBytes(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name.string());
}

std::string ReadBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::filesystem::path& name) {
  std::error_code ignored;
  // symlink_status looks at the link itself, not its target. With the error code given, a failed
  // look comes back as false instead of throwing.
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_regular_file follows links, so links have to be ruled out first. Folders are not
    // recorded, so a new empty one leaves the snapshot equal.
    if (!entry.is_symlink() && entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

void OpenToEveryone(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  // This replaces the folder's permissions with 0755 instead of adding to them; its parents and
  // contents keep theirs.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                              fs::perms::group_read | fs::perms::others_read);
}

}  // namespace kit_testing
