#include "contest/handed_in.h"

#include <unistd.h>

#include <algorithm>

namespace contest {
namespace {

namespace fs = std::filesystem;

bool IsSource(const fs::path& folder, const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return true;
  const fs::path target = fs::canonical(file, error);
  if (error) return false;
  const fs::path relative = target.lexically_relative(fs::canonical(folder, error));
  return !error && !relative.empty() && *relative.begin() != "..";
}

}  // namespace

HandedIn FindHandedIn(const Contest& contest, const Pair& pair) {
  const TaskSpec& task = contest.tasks[static_cast<std::size_t>(pair.task)];
  const fs::path folder = contest.contestants / pair.contestant;
  HandedIn found;
  for (const Language& language : contest.languages) {
    for (const std::string& extension : language.extensions) {
      const fs::path source = folder / (task.program + extension);
      if (!IsSource(folder, source)) continue;
      found.candidates.push_back(source.filename().string());
      found.file = source;
      found.language = &language;
    }
  }
  if (found.candidates.size() > 1) {
    std::sort(found.candidates.begin(), found.candidates.end());
    return {HandedIn::Kind::kTwoCandidates, {}, nullptr, found.candidates, false};
  }
  if (found.candidates.size() == 1) {
    found.kind = HandedIn::Kind::kSource;
    found.candidates.clear();
    const fs::path program = folder / task.program;
    std::error_code error;
    found.program_left_over =
        fs::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0;
    return found;
  }
  if (std::optional<fs::path> program = ProgramOf(contest, pair)) {
    return {HandedIn::Kind::kProgram, *program, nullptr, {}, false};
  }
  return {};
}

}  // namespace contest
