// What this process is and may do, as the system sees it: its user, the cores it may run on, its
// environment, its permission to run or write a file, and so which program a name leads to (the
// one search of PATH and the one rule of what can be run). Each question is one small call, so
// that no module outside the process seam asks the system itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace process {

/// True when this process runs with the powers of the system's administrator (user id 0).
bool RunsAsRoot();

/// This process's id, as the holder of a lock names it.
long OwnProcessId();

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

/// Why this process cannot run the file as a program, or empty text when it can: a regular file
/// (links followed) that it may execute, or a ".py" file, which runs with python3 and needs no
/// execute bit.
std::string RunProblem(const std::string& path);

/// The first "FOLDER/name" that RunProblem passes, FOLDER taken in turn from `search_path`
/// ("/usr/bin:/bin", empty entries skipped); nothing when none does.
std::optional<std::string> FindInSearchPath(const std::string& name, std::string_view search_path);

/// Why `program` cannot be run, or empty text when it can: a name holding "/" is the file, any
/// other name is looked for in `search_path`.
std::string ProgramProblem(const std::string& program, const std::string& search_path);

}  // namespace process
