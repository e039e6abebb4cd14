// Control groups that go with this process when a stop signal (SIGINT, SIGTERM, SIGHUP) ends
// it: everything in each group is killed and its folders removed before the process dies of the
// signal, as it would have without them. A stop signal this process ignores stays ignored. The
// handler makes only system calls on paths copied in advance, so it may run at any moment.
#pragma once

#include <string>
#include <vector>

namespace process {

/// At most this many groups are held for a stop at once, each with this many folders.
inline constexpr int kStopGroups = 8;
inline constexpr int kStopFolders = 4;  // the shared folder among them

/// Holds the group whose cgroup.kill ends it, and its folders, removed in the order given
/// (leaves first), each tried until the group's dying processes have left it; then
/// `shared_folder`, when given, tried once: other runners' groups may be in it, and it stays
/// while they are. Returns the hold's number for ReleaseOnStop, or -1 when no hold is free or a
/// path is too long. Call from one thread.
int RemoveOnStop(const std::string& group, const std::vector<std::string>& folders,
                 const std::string& shared_folder = "");
/// Lets the hold go: the group is no longer touched on a stop.
void ReleaseOnStop(int hold);

}  // namespace process
