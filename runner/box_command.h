// The command line that makes one box with bubblewrap: new namespaces of every kind (so loopback
// only, no route out), the system's program and library directories read-only, a minimal /dev,
// a /proc of its own, and one small memory file system under /box holding the working directory
// and /tmp (sized for the largest test input and the output limit, or read-only when each test
// gets a room of its own). The keeper inside holds the one capability it needs to make each
// test's namespaces and mounts; the program gets none. The jury's files, the runner's directory,
// the host's /tmp and the home directories are not in the box at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

/// Where things are inside every box.
inline constexpr std::string_view kBoxRoot = "/box";
inline constexpr std::string_view kBoxWorkDirectory = "/box/work";
inline constexpr std::string_view kBoxTemporaryFolder = "/box/tmp";
inline constexpr std::string_view kBoxProgram = "/box/program";
inline constexpr std::string_view kBoxKeeper = "/box/keeper";
inline constexpr std::string_view kBoxPath = "/usr/local/bin:/usr/bin:/bin";

/// How the host's top directories look: a link (merged /usr) or a directory.
struct TopDirectory {
  std::string name;  // "/bin"
  std::string link;  // its target when it is a symbolic link, else empty
};

struct BoxLayout {
  /// Handles, open in the runner and kept for the box, of what it copies or binds in.
  int program_handle = -1;  // the program, copied read-only to kBoxProgram
  /// The keeper, bound read-only at kBoxKeeper by its path when every user reaches it there,
  /// else copied from keeper_handle.
  std::string keeper_path;
  int keeper_handle = -1;
  int status_handle = -1;  // where bubblewrap tells the box's first process id
  /// Files or folders of the host, bound read-only at the same paths: what a compiler needs
  /// beyond /usr.
  std::vector<std::string> binds;
  /// The size of the box's own file system under /box: the input and what the program may
  /// write, unless each test gets a room of its own.
  std::int64_t file_system_bytes = 0;
  /// Each test gets a fresh room for the working directory and /tmp from the keeper: the box's
  /// own /box is then read-only, so that nothing a test writes outlives it.
  bool room_per_test = false;
  /// The host's /bin, /lib, ... as they are, so that the box looks the same.
  std::vector<TopDirectory> top_directories;
  /// The command inside the box: the keeper and its orders.
  std::vector<std::string> inner_command;
};

/// The host's /bin, /sbin, /lib, /lib32, /lib64 and /libx32 as they are here; missing ones are
/// left out.
std::vector<TopDirectory> HostTopDirectories();

/// The whole command: "bwrap", its options, then layout.inner_command.
std::vector<std::string> BoxCommand(const BoxLayout& layout);

}  // namespace runner
