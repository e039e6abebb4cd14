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
/// 0, or the errno of the failure (EEXIST when it is already there).
int MakeFolder(const std::string& path);
/// Removes an empty folder: 0, or the errno of the failure.
int RemoveFolder(const std::string& path);
/// The names of the folders in a folder; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& path);

}  // namespace process
