// The files of the kernel's control interfaces (a control group is a folder of small text files)
// and the folders that hold them, as the process seam reaches them. Each call reports the errno
// of its failure, 0 when it worked, so that its caller can tell a missing file from a refused one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace process {

/// The whole text of a small file; nothing when it cannot be read.
std::optional<std::string> ReadControlFile(const std::string& path);
/// Writes `text` to the file in one write, creating it when absent: a control file takes a
/// setting only whole. 0, or the errno of the failure.
int WriteControlFile(const std::string& path, std::string_view text);
/// Opens the file for writing, its handle closing on execution; -1 when it cannot be opened.
int OpenControlFile(const std::string& path);
/// Opens the file for reading and writing, its handle closing on execution; -1 when it cannot.
/// Some files answer each handle on its own (a peak reset through one handle shows only there).
int OpenControlFileBothWays(const std::string& path);
/// The whole text of the file behind the handle, from its start; nothing when it cannot be read.
std::optional<std::string> ReadControlHandle(int handle);
/// Writes `text` in one write through the handle: 0, or the errno of the failure.
int WriteControlHandle(int handle, std::string_view text);
/// 0, or the errno of the failure (EEXIST when it is already there).
int MakeFolder(const std::string& path);
/// Removes an empty folder: 0, or the errno of the failure.
int RemoveFolder(const std::string& path);
/// The names of the folders in a folder; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& path);

}  // namespace process
