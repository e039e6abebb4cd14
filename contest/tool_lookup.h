// Finding the kit's programs that a contest runs: timing_runner and the graders are taken from
// the folder of contest_runner itself, so that one installed kit stays together, and else from
// PATH. A name with '/' is a path, relative to the contest file's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace contest {

std::optional<std::filesystem::path> FindTool(const std::string& name,
                                              const std::filesystem::path& contest_folder);

}  // namespace contest
