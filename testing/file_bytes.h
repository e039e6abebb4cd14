// Test support: planting and reading files byte for byte, without the kit's host in between, so
// that a test sees exactly what a program left on disk.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kit_testing {

/// Creates or empties the file and writes `bytes`; throws when they cannot all be written.
void WriteBytes(const std::filesystem::path& name, std::string_view bytes);
/// The file's bytes; "<missing>" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& name);
/// Whether anything is there under the name, a dangling link included.
bool FileExists(const std::filesystem::path& name);
/// Every regular file below `folder` (links not followed), by its path relative to `folder`,
/// with its bytes: two snapshots compare equal when nothing there was written or removed.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder);
/// Lets every user read and search `folder`, as a box's user must on its way to the tests.
void OpenToEveryone(const std::filesystem::path& folder);

}  // namespace kit_testing
