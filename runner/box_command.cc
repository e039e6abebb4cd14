#include "runner/box_command.h"

#include <array>

#include "process/box_files.h"
#include "process/box_view.h"

namespace runner {
namespace {

// The rest of /etc stays out of the box (process::kBoxSystemFiles says what goes in), and every
// bind left out is one mount less in the making of every box.
constexpr std::array kDevices = {"/dev/null", "/dev/zero", "/dev/random", "/dev/urandom"};

void Add(std::vector<std::string>& command, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) command.emplace_back(word);
}

}  // namespace

std::vector<TopDirectory> HostTopDirectories() {
  std::vector<TopDirectory> found;
  for (const std::string_view name : process::kBoxTopDirectories) {
    const process::TopEntry entry = process::LookAtTopEntry(std::string(name));
    if (entry.present) found.push_back({std::string(name), entry.link});
  }
  return found;
}

std::vector<std::string> BoxCommand(const BoxLayout& layout) {
  std::vector<std::string> command = {"bwrap"};
  // Every namespace; no process in the box may make user namespaces of its own; its first
  // process is the keeper, so that orphans come back to it, and the box ends with it (not with
  // the runner: see the box's start). The keeper may make namespaces and mounts in the box, for
  // each test's world.
  Add(command, {"--unshare-all", "--unshare-user", "--disable-userns", "--as-pid-1", "--new-session", "--hostname", "box", "--clearenv", "--cap-add",
                "CAP_SYS_ADMIN"});
  Add(command, {"--setenv", "PATH", kBoxPath, "--setenv", "HOME", kBoxWorkDirectory, "--setenv",
                "TMPDIR", "/tmp", "--setenv", "LANG", "C.UTF-8"});
  Add(command, {"--ro-bind", process::kBoxSystemFolder, process::kBoxSystemFolder});
  for (const TopDirectory& directory : layout.top_directories) {
    if (directory.link.empty()) {
      Add(command, {"--ro-bind", directory.name, directory.name});
    } else {
      Add(command, {"--symlink", directory.link, directory.name});
    }
  }
  for (const std::string_view file : process::kBoxSystemFiles) {
    Add(command, {"--ro-bind-try", file, file});
  }
  Add(command, {"--proc", "/proc", "--dir", "/dev"});
  for (const char* device : kDevices) Add(command, {"--dev-bind", device, device});
  Add(command, {"--size", std::to_string(layout.file_system_bytes), "--tmpfs", kBoxRoot});
  Add(command, {"--dir", kBoxWorkDirectory, "--dir", kBoxTemporaryFolder, "--symlink",
                kBoxTemporaryFolder, "/tmp"});
  // After the box's own folders: a bind below /tmp must not make /tmp a folder of its own.
  for (const std::string& bind : layout.binds) Add(command, {"--ro-bind", bind, bind});
  // The keeper places each test's input itself.
  if (layout.program_handle >= 0) {
    Add(command,
        {"--perms", "0555", "--ro-bind-data", std::to_string(layout.program_handle), kBoxProgram});
  }
  if (layout.keeper_path.empty()) {
    Add(command,
        {"--perms", "0555", "--ro-bind-data", std::to_string(layout.keeper_handle), kBoxKeeper});
  } else {
    Add(command, {"--ro-bind", layout.keeper_path, kBoxKeeper});
  }
  // Only /box may be written: files under / or /dev would hold memory that no limit counts. With
  // a room for each test, not even /box: what a test writes goes with its room.
  if (layout.room_per_test) Add(command, {"--remount-ro", kBoxRoot});
  Add(command, {"--remount-ro", "/", "--chdir", kBoxWorkDirectory});
  // The keeper puts the system-call filter on the program itself: it needs calls that the
  // program may not make.
  Add(command, {"--json-status-fd", std::to_string(layout.status_handle), "--"});
  command.insert(command.end(), layout.inner_command.begin(), layout.inner_command.end());
  return command;
}

}  // namespace runner
