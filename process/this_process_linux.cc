#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "process/this_process.h"

namespace process {

bool RunsAsRoot() { return ::geteuid() == 0; }

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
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

}  // namespace process
