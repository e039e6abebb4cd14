// What this process is and may do, as the system sees it: its user, the cores it may run on, its
// environment and its permission to run or write a file. Each question is one small call, so
// that no module outside the process seam asks the system itself.
#pragma once

#include <optional>
#include <string>

namespace process {

/// True when this process runs with the powers of the system's administrator (user id 0).
bool RunsAsRoot();

/// The cores this process may use: a cluster scheduler's allocation, not the whole machine's.
/// At least 1.
int UsableCores();

/// The value of the environment variable; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

/// True when this process may execute the file by its permission bits (for root: some execute
/// bit is set).
bool MayExecute(const std::string& path);

/// True when this process may write to the file by its permission bits.
bool MayWrite(const std::string& path);

}  // namespace process
