#include "contest/tool_lookup.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "process/process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

bool IsProgram(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<fs::path> FindTool(const std::string& name, const fs::path& contest_folder) {
  if (name.find('/') != std::string::npos) {
    const fs::path path = (contest_folder / name).lexically_normal();
    return IsProgram(path) ? std::optional(path) : std::nullopt;
  }
  const fs::path self = process::OwnExecutable();
  if (!self.empty() && IsProgram(self.parent_path() / name)) return self.parent_path() / name;
  const char* search = std::getenv("PATH");
  std::string_view folders = search != nullptr ? search : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    if (folder.empty()) continue;
    const fs::path path = fs::absolute(fs::path(folder) / name);
    if (IsProgram(path)) return path;
  }
  return std::nullopt;
}

}  // namespace contest
