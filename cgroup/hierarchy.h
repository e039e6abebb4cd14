// Where the kit may make its control groups: the cgroup v2 hierarchy's mount, the group this
// process runs in, and the folder under which the kit makes a folder of its own. Run as root the
// kit uses the top of the hierarchy; run by another user, a folder delegated to it (one it runs
// in, whose cgroup.procs it may write) or the folder that the jury names. The cgroup v1
// hierarchies are never looked at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cgroup {

/// The mount point of the cgroup v2 hierarchy in the text of /proc/self/mountinfo; empty when
/// there is none. Blanks and backslashes in it come escaped as "\040" and "\134".
std::string FindMount(std::string_view mountinfo);

/// The group of the process in the v2 hierarchy, from the text of /proc/self/cgroup (its line
/// "0::/a/b" gives "/a/b"); nothing when the text has no such line.
std::optional<std::string> OwnGroup(std::string_view proc_cgroup);

/// What the machine offers this process.
struct Hierarchy {
  std::string mount;      // "/sys/fs/cgroup"; empty: no cgroup v2 hierarchy
  std::string own_group;  // "/user.slice/run.scope"
  bool as_root = false;
};

/// The hierarchy as /proc/self shows it.
Hierarchy FindHierarchy();

/// The folder under which the kit makes its own folder.
struct KitPlace {
  std::string parent;  // a folder of the hierarchy; empty: no group can be had
  std::string why;     // why not, when parent is empty
};

/// Where the kit's folder goes: `named` (the jury's --cgroup=DIR, a folder of the hierarchy by
/// its path on this machine) when given, else the top of the hierarchy as root, else the own
/// group when it is delegated to this process. A named folder outside the hierarchy, or one
/// whose subtree a process not run as root is outside of, cannot be used.
KitPlace ChooseKitPlace(const Hierarchy& hierarchy, const std::optional<std::string>& named);

}  // namespace cgroup
