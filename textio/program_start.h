// How every program of the kit that reads its arguments itself begins. The host is started
// (StartHost), the standard handles are made safe (a closed one is held, so that no file of the
// kit is opened on it), a memory request that fails anywhere ends in the orderly fatal stop 203,
// the arguments are kept for ArgumentText, and --help or --version as the only argument is
// answered on standard output with exit status 0, with no file touched.
#pragma once

#include <string>
#include <string_view>

namespace textio {

struct ProgramText {
  std::string_view name;                    // "route_grader": reasons and warnings begin with it
  std::string (*usage)() = nullptr;         // what --help prints, line ends included
  std::string (*version_line)() = nullptr;  // what --version prints, without its line end
  /// A call without any argument prints the usage on standard error, then runs as it is.
  bool usage_when_bare = false;
};

/// The first call of every main. Ends the process itself for --help and --version.
void StartProgram(int argc, char** argv, const ProgramText& text);

/// What a failed memory request does in a program: the fatal stop 203. StartProgram installs
/// it; tests call it to see the stop.
[[noreturn]] void StopForMemory();

}  // namespace textio
