// Shared anonymous memory of a process, which neither its resident size nor its proportional
// size shows once the pages it maps are no longer in its own page tables (a mapping handed down
// forks, each parent leaving once its child has it; a window grown over the object, filled and
// shrunk again). The memory stays as long as any process maps the object, so each object counts
// once (by its inode): at the bytes it holds where its own file can be looked at, else at its
// largest end mapped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace process {

/// An object of shared memory: the device and inode of its mapping.
using SharedObject = std::pair<std::uint64_t, std::uint64_t>;

/// One mapping of a shared anonymous object: its addresses and its offset in the object.
struct SharedMapping {
  SharedObject object;
  std::uint64_t start = 0;
  std::uint64_t stop = 0;
  std::uint64_t offset = 0;
};

/// The mappings of shared anonymous objects in the text of /proc/<pid>/maps; lines of other
/// mappings and malformed ones are passed over.
std::vector<SharedMapping> ParseSharedMappings(std::string_view maps);

/// The shared anonymous objects in the text of /proc/<pid>/maps, each with the largest end
/// (offset + length, in bytes) mapped of it.
std::map<SharedObject, std::int64_t> ParseSharedObjects(std::string_view maps);

/// The process's shared anonymous objects now, each with the bytes it holds (resident or
/// swapped, mapped or not) where the object's own file may be looked at, which takes root, else
/// with its largest end mapped; empty when it has ended.
std::map<SharedObject, std::int64_t> SharedObjectsOf(pid_t pid);

/// The process's resident shared memory (RssShmem) in KiB: the part of its resident size that
/// the objects' sizes also count. Nothing when it has ended.
std::optional<std::int64_t> SharedResidentKib(pid_t pid);

}  // namespace process
