/*
 * Settles what counts as a contestant's entry for one task by trying every extension of the
 * contest's languages on the task's program name. More than one source ends the matter before
 * FindProgram is asked; with a single source its answer only shows whether a built program lies
 * beside it, and with none it decides the result. The returned `language` points into the contest
 * passed in, which must therefore outlive the result.
 */
#include "contest/handed_in.h"

#include <algorithm>

namespace contest {
namespace {

namespace fs = std::filesystem;

bool IsSource(const fs::path& folder, const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return true;
  // Only links get this far, since is_regular_file follows them. A link in ann's folder to
  // ../bob/kelpa.c resolves to a path that starts with ".." relative to ann's folder, and is
  // refused.
  const fs::path target = fs::canonical(file, error);
  if (error) return false;
  const fs::path relative = target.lexically_relative(fs::canonical(folder, error));
  return !error && !relative.empty() && *relative.begin() != "..";
}

bool Exists(const fs::path& file) {
  // The link itself is looked at, not its target, so a dangling link counts as present and
  // FindProgram's own reason is reported.
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

}  // namespace

HandedIn FindHandedIn(const Contest& contest, const std::string& contestant, const TaskSpec& task) {
  const fs::path folder = contest.contestants / contestant;
  HandedIn found;
  for (const Language& language : contest.languages) {
    for (const std::string& extension : language.extensions) {
      const fs::path source = folder / (task.program + extension);
      if (!IsSource(folder, source)) continue;
      found.candidates.push_back(source.filename().string());
      found.program = {source, ""};
      found.language = &language;
    }
  }
  if (found.candidates.size() > 1) {
    std::sort(found.candidates.begin(), found.candidates.end());
    std::string why = "two candidates";
    for (const std::string& candidate : found.candidates) {
      // Comparing addresses picks out the first name, which follows a colon where the others
      // follow a comma.
      why += (&candidate == &found.candidates.front() ? ": " : ", ") + candidate;
    }
    return {HandedIn::Kind::kTwoCandidates, {std::nullopt, why}, nullptr, found.candidates, false};
  }
  const ProgramSearch ready = FindProgram(contest, contestant, task);
  if (found.candidates.size() == 1) {
    found.kind = HandedIn::Kind::kSource;
    found.candidates.clear();
    // FindProgram may also come back with PROGRAM.py; only the bare name counts as left over.
    found.program_left_over = ready.program && ready.program->filename() == task.program;
    return found;
  }
  if (ready.program) return {HandedIn::Kind::kProgram, ready, nullptr, {}, false};
  // Neither a program nor its script is there: the likelier mistake is a source's name.
  if (!Exists(folder / task.program) && !Exists(folder / (task.program + ".py"))) {
    return {HandedIn::Kind::kNothing,
            {std::nullopt, "no source " + task.program + ".* and no program " + task.program},
            nullptr,
            {},
            false};
  }
  return {HandedIn::Kind::kNothing, ready, nullptr, {}, false};
}

}  // namespace contest
