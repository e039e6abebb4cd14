// Shared anonymous memory of a process, which neither its resident size nor its proportional
// size shows once the pages it maps are no longer in its own page tables (a mapping handed down
// forks, each parent leaving once its child has it). The memory stays as long as any process
// maps the object, so the object's whole mapped size counts, once per object (its inode).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace process {

/// An object of shared memory: the device and inode of its mapping.
using SharedObject = std::pair<std::uint64_t, std::uint64_t>;

/// The shared anonymous objects in the text of /proc/<pid>/maps, each with the largest end
/// (offset + length, in bytes) mapped of it; lines of other mappings and malformed ones are
/// passed over.
std::map<SharedObject, std::int64_t> ParseSharedObjects(std::string_view maps);

/// The process's shared anonymous objects now; empty when it has ended.
std::map<SharedObject, std::int64_t> SharedObjectsOf(pid_t pid);

/// The process's resident shared memory (RssShmem) in KiB: the part of its resident size that
/// the objects' sizes also count. Nothing when it has ended.
std::optional<std::int64_t> SharedResidentKib(pid_t pid);

}  // namespace process
