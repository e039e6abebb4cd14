#include "cgroup/hierarchy.h"

#include <vector>

#include "process/control_files.h"
#include "process/this_process.h"

namespace cgroup {
namespace {

// mountinfo's fields: id, parent, major:minor, root, mount point, options, optional fields up
// to "-", then the file system's type.
constexpr std::size_t kMountPointField = 4;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    words.push_back(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
  return words;
}

// The kernel escapes blanks, tabs, newlines and backslashes in paths as three octal digits.
std::string Unescaped(std::string_view path) {
  std::string plain;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const bool octal = path[at] == '\\' && at + 3 < path.size() && path[at + 1] >= '0' &&
                       path[at + 1] <= '3' && path[at + 2] >= '0' && path[at + 2] <= '7' &&
                       path[at + 3] >= '0' && path[at + 3] <= '7';
    if (!octal) {
      plain.push_back(path[at]);
      continue;
    }
    plain.push_back(static_cast<char>((path[at + 1] - '0') * 64 + (path[at + 2] - '0') * 8 +
                                      (path[at + 3] - '0')));
    at += 3;
  }
  return plain;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// True when `path` is `folder` or lies below it ("/a/b" is below "/a", "/ab" is not).
bool Within(std::string_view path, std::string_view folder) {
  if (folder == "/") return true;
  if (path.substr(0, folder.size()) != folder) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The folder's path as the hierarchy names it: "/" for its top.
std::string InHierarchy(const std::string& folder, const std::string& mount) {
  if (mount == "/" || folder.size() == mount.size())
    return folder.size() == mount.size() ? "/" : folder;
  return folder.substr(mount.size());
}

}  // namespace

std::string FindMount(std::string_view mountinfo) {
  for (const std::string_view line : Lines(mountinfo)) {
    const std::vector<std::string_view> words = Words(line);
    for (std::size_t at = kMountPointField + 1; at + 1 < words.size(); ++at) {
      if (words[at] != "-") continue;
      if (words[at + 1] == "cgroup2") return Unescaped(words[kMountPointField]);
      break;
    }
  }
  return {};
}

std::optional<std::string> OwnGroup(std::string_view proc_cgroup) {
  for (const std::string_view line : Lines(proc_cgroup)) {
    if (line.substr(0, 3) == "0::") return std::string(line.substr(3));
  }
  return std::nullopt;
}

Hierarchy FindHierarchy() {
  Hierarchy hierarchy;
  hierarchy.as_root = process::RunsAsRoot();
  const std::optional<std::string> mounts = process::ReadControlFile("/proc/self/mountinfo");
  const std::optional<std::string> groups = process::ReadControlFile("/proc/self/cgroup");
  if (!mounts || !groups) return hierarchy;
  const std::optional<std::string> own = OwnGroup(*groups);
  if (!own) return hierarchy;
  hierarchy.mount = FindMount(*mounts);
  hierarchy.own_group = *own;
  return hierarchy;
}

KitPlace ChooseKitPlace(const Hierarchy& hierarchy, const std::optional<std::string>& named) {
  if (hierarchy.mount.empty()) {
    return {{}, named ? "this machine has no cgroup v2 hierarchy" : "no cgroup v2 hierarchy"};
  }
  const std::string mount = Trimmed(hierarchy.mount);
  if (named) {
    const std::string folder = Trimmed(*named);
    if (!Within(folder, mount)) {
      return {{}, folder + " is not in the cgroup v2 hierarchy at " + mount};
    }
    const std::string in_hierarchy = InHierarchy(folder, mount);
    // Moving a process between groups takes write access to their common ancestor: without
    // the powers of root, that is the named folder only when this process runs below it.
    if (!hierarchy.as_root && !Within(hierarchy.own_group, in_hierarchy)) {
      return {{}, "this process runs in " + hierarchy.own_group + ", outside " + folder};
    }
    return {folder, {}};
  }
  if (hierarchy.as_root) return {mount, {}};
  const std::string own = mount + (hierarchy.own_group == "/" ? "" : hierarchy.own_group);
  if (!process::MayWrite(own + "/cgroup.procs")) {
    return {{}, "the group " + hierarchy.own_group + " is not delegated to this user"};
  }
  return {own, {}};
}

}  // namespace cgroup
