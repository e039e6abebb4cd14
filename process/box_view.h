// What of the host every box sees: the system's program and library folders and a few files of
// /etc, bound read-only into each box. A jury's file kept under one of them would be read by
// every contestant's program, so the kit refuses test and results folders there.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace process {

/// The host's top directories that a box shows as they are (a directory bound, or a link).
inline constexpr std::array<std::string_view, 6> kBoxTopDirectories = {
    "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
/// The one folder under which the top directories of a merged /usr lead.
inline constexpr std::string_view kBoxSystemFolder = "/usr";
/// What of /etc programs need to start: the loader's cache of libraries, and the links that
/// name the system's chosen interpreters (/usr/bin/java leads there).
inline constexpr std::array<std::string_view, 2> kBoxSystemFiles = {"/etc/ld.so.cache",
                                                                    "/etc/alternatives"};

/// The folder or file of the host that every box sees and that holds `path` (an absolute path
/// with every link resolved): "/usr" for "/usr/local/contest"; empty when no box sees it.
std::string SeenByEveryBox(std::string_view path);

}  // namespace process
