/*
 * Answers questions about the running process with direct system calls, keeping nothing between
 * them. RunProblem holds the rule of what can be run; FindInSearchPath applies it to each folder
 * in turn, and ProgramProblem chooses between the two by whether the name has a slash.
 */
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "process/this_process.h"

namespace process {

bool RunsAsRoot() { return ::geteuid() == 0; }

long OwnProcessId() { return static_cast<long>(::getpid()); }

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // A failed call counts as one core, so callers never get 0.
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool MayExecute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string RunProblem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  // The length test comes first, as compare throws when its start lies past the end of the text.
  const bool script = path.size() > 3 && path.compare(path.size() - 3, 3, ".py") == 0;
  if (!script && !MayExecute(path)) return "it is not executable (chmod +x)";
  return "";
}

std::optional<std::string> FindInSearchPath(const std::string& name, std::string_view search_path) {
  while (!search_path.empty()) {
    const std::size_t colon = search_path.find(':');
    const std::string_view folder = search_path.substr(0, colon);
    // After the last folder the rest becomes empty, which ends the loop.
    search_path = colon == std::string_view::npos ? "" : search_path.substr(colon + 1);
    if (folder.empty()) continue;
    std::string path = std::string(folder) + "/" + name;
    // A match that cannot be run is passed over and its reason dropped, so a later folder may
    // still supply the program.
    if (RunProblem(path).empty()) return path;
  }
  return std::nullopt;
}

std::string ProgramProblem(const std::string& program, const std::string& search_path) {
  if (program.empty()) return "the program's name is empty";
  // With a slash the search path is not consulted, and the caller gets RunProblem's exact reason
  // instead of "not found".
  if (program.find('/') != std::string::npos) return RunProblem(program);
  if (FindInSearchPath(program, search_path)) return "";
  return "not found in " + search_path + " (a program in the current directory is ./" + program +
         ")";
}

}  // namespace process
