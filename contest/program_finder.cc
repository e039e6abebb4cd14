/*
 * Looks in a contestant's folder for the file to run and, when there is none, puts the reason into
 * words. LookAt sorts one path into a class, judging the entry itself, then where a link leads,
 * then the file's type and execute bit. FindProgram asks it about the bare program name first and
 * the .py name second, and Reason words the class that is reported. Nothing is kept between calls.
 */
#include "contest/program_finder.h"

#include "process/this_process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

enum class Candidate { kMissing, kRunnable, kNotExecutable, kLinkOutside, kNotAFile };

// Compares path components without touching the disk, so both paths must be canonical already. For
// /c/anna and /c/anna2/x the relative path is ../anna2/x, which is outside, though the text of one
// begins with the other.
bool Inside(const fs::path& folder, const fs::path& file) {
  const fs::path relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

Candidate LookAt(const fs::path& folder, const fs::path& file, bool needs_exec_bit) {
  std::error_code error;
  // Looks at the link itself and not its target. A dangling link is therefore not taken for a
  // missing file; it fails in canonical below and counts as leading outside.
  const fs::file_status own = fs::symlink_status(file, error);
  if (error || !fs::exists(own)) return Candidate::kMissing;
  if (fs::is_symlink(own)) {
    const fs::path target = fs::canonical(file, error);
    // The folder is resolved too: if it were itself reached through a link, its own files would
    // seem to lie outside.
    if (error || !Inside(fs::canonical(folder, error), target)) return Candidate::kLinkOutside;
  }
  if (!fs::is_regular_file(file, error)) return Candidate::kNotAFile;
  if (needs_exec_bit && !process::MayExecute(file.string())) return Candidate::kNotExecutable;
  return Candidate::kRunnable;
}

std::string Reason(Candidate found, const std::string& name) {
  switch (found) {
    case Candidate::kNotExecutable:
      return name + " is not executable (chmod +x)";
    case Candidate::kLinkOutside:
      return name + " is a link leading outside the contestant's own folder";
    case Candidate::kNotAFile:
      return name + " is not a file";
    case Candidate::kMissing:
    case Candidate::kRunnable:
      break;
  }
  return {};
}

}  // namespace

ProgramSearch FindProgram(const Contest& contest, const std::string& contestant,
                          const TaskSpec& task) {
  const fs::path folder = contest.contestants / contestant;
  const std::string script = task.program + ".py";
  const Candidate program = LookAt(folder, folder / task.program, true);
  if (program == Candidate::kRunnable) return {folder / task.program, ""};
  // A script runs with python3 and needs no execute bit.
  const Candidate python = LookAt(folder, folder / script, false);
  if (python == Candidate::kRunnable) return {folder / script, ""};
  // The program's own fault is the likelier mistake: it is told first.
  if (program != Candidate::kMissing) return {std::nullopt, Reason(program, task.program)};
  if (python != Candidate::kMissing) return {std::nullopt, Reason(python, script)};
  return {std::nullopt, "no file named " + task.program + " or " + script};
}

}  // namespace contest
