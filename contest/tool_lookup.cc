/*
 * Turns a tool's name into a path by trying its possible places in a fixed order and taking the
 * first that fits, or gives nullopt when none does.
 */
#include "contest/tool_lookup.h"

#include "process/process.h"
#include "process/this_process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

bool IsProgram(const fs::path& path) { return process::RunProblem(path.string()).empty(); }

}  // namespace

std::optional<fs::path> FindTool(const std::string& name, const fs::path& contest_folder) {
  if (name.find('/') != std::string::npos) {
    // Joining with an absolute name drops contest_folder. A path that fails here is not sought in
    // PATH.
    const fs::path path = (contest_folder / name).lexically_normal();
    return IsProgram(path) ? std::optional(path) : std::nullopt;
  }
  const fs::path self = process::OwnExecutable();
  if (!self.empty() && IsProgram(self.parent_path() / name)) return self.parent_path() / name;
  const std::optional<std::string> found =
      process::FindInSearchPath(name, process::EnvironmentValue("PATH").value_or(""));
  if (!found) return std::nullopt;
  return fs::absolute(*found);
}

}  // namespace contest
