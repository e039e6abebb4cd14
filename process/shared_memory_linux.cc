/*
 * Turns the kernel's text files about a process into sizes of shared memory. A maps text is cut
 * into lines and fields, the shared anonymous mappings are kept, and these are merged into one
 * entry per object. SharedObjectsOf then goes over the same mappings again and replaces an entry's
 * size wherever the object's own file can be examined. SharedResidentKib stands apart and reads
 * one line of the status file. No state is kept between calls, so each answer is a fresh snapshot.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "process/process.h"
#include "process/shared_memory.h"

namespace process {
namespace {

// What the kernel names a MAP_SHARED | MAP_ANONYMOUS mapping in the maps file.
constexpr std::string_view kSharedAnonymous = "/dev/zero (deleted)";

// Cuts the field off the front of `line`, so calls must follow the order of the columns. At the
// end of the line it returns an empty field, which the number parsers refuse.
std::string_view NextField(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// The whole text must be digits: "7f" gives 127, while "zz", "7f " and empty text fail.
bool Hex(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool Decimal(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<std::string> ReadProcFile(pid_t pid, const char* name) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/%s", static_cast<int>(pid), name);
  const int handle = open(path.data(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  std::string text = ReadAll(handle);
  close(handle);
  return text;
}

// The bytes an object holds, resident or swapped, whether mapped or not, from its own file behind
// the mapping; only a runner with the right to look behind mappings (root) may open that, so
// nothing for any other.
std::optional<std::int64_t> HeldBytes(pid_t pid, const SharedMapping& mapping) {
  // The kernel names these entries by the mapping's exact address range, so a range unmapped since
  // maps was read is no longer found and the caller keeps the largest end.
  std::array<char, 96> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/map_files/%llx-%llx", static_cast<int>(pid),
                static_cast<unsigned long long>(mapping.start),
                static_cast<unsigned long long>(mapping.stop));
  struct stat file {};
  if (stat(path.data(), &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  constexpr std::int64_t kBlockBytes = 512;  // st_blocks counts in these, whatever the file system
  return static_cast<std::int64_t>(file.st_blocks) * kBlockBytes;
}

// Each object of the mappings with the largest end (offset + length) mapped of it.
std::map<SharedObject, std::int64_t> LargestEnds(const std::vector<SharedMapping>& mappings) {
  std::map<SharedObject, std::int64_t> objects;
  for (const SharedMapping& mapping : mappings) {
    std::int64_t& size = objects[mapping.object];
    // Ends are compared, not lengths added: two mappings of an object's first 2 MiB count as 2
    // MiB, not 4.
    size =
        std::max(size, static_cast<std::int64_t>(mapping.offset + (mapping.stop - mapping.start)));
  }
  return objects;
}

}  // namespace

std::vector<SharedMapping> ParseSharedMappings(std::string_view maps) {
  std::vector<SharedMapping> mappings;
  while (!maps.empty()) {
    const std::size_t end = std::min(maps.find('\n'), maps.size());
    std::string_view line = maps.substr(0, end);
    // A last line without a line end has `end` equal to the size; the clip keeps the cut from
    // passing the end of the text.
    maps.remove_prefix(std::min(end + 1, maps.size()));
    const std::string_view range = NextField(line);
    const std::string_view permissions = NextField(line);
    const std::string_view offset_text = NextField(line);
    const std::string_view device = NextField(line);
    const std::string_view inode_text = NextField(line);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // What is left of the line is compared whole, because the name itself holds a blank. The
    // fourth permission letter is 's' for shared and 'p' for private.
    if (line != kSharedAnonymous || permissions.size() != 4 || permissions[3] != 's') continue;
    const std::size_t dash = range.find('-');
    const std::size_t colon = device.find(':');
    SharedMapping mapping;
    std::uint64_t major = 0, minor = 0, inode = 0;
    // The separators are checked first, since the substr calls rely on their positions. A stop
    // below the start is refused because the unsigned length would wrap round to a huge number.
    if (dash == std::string_view::npos || colon == std::string_view::npos ||
        !Hex(range.substr(0, dash), mapping.start) || !Hex(range.substr(dash + 1), mapping.stop) ||
        mapping.stop < mapping.start || !Hex(offset_text, mapping.offset) ||
        !Hex(device.substr(0, colon), major) || !Hex(device.substr(colon + 1), minor) ||
        !Decimal(inode_text, inode)) {
      continue;
    }
    // Major number in the upper half, minor in the lower: "00:01" becomes 1, "08:01" becomes (8 <<
    // 32) + 1.
    mapping.object = {major << 32 | minor, inode};
    mappings.push_back(mapping);
  }
  return mappings;
}

std::map<SharedObject, std::int64_t> ParseSharedObjects(std::string_view maps) {
  return LargestEnds(ParseSharedMappings(maps));
}

std::map<SharedObject, std::int64_t> SharedObjectsOf(pid_t pid) {
  const std::optional<std::string> maps = ReadProcFile(pid, "maps");
  if (!maps) return {};
  const std::vector<SharedMapping> mappings = ParseSharedMappings(*maps);
  std::map<SharedObject, std::int64_t> objects = LargestEnds(mappings);
  for (const SharedMapping& mapping : mappings) {
    if (const std::optional<std::int64_t> held = HeldBytes(pid, mapping)) {
      // Assigned, not added: further mappings of the object report the same file. A 3 MiB mapping
      // with only 1 MiB touched drops to 1 MiB here.
      objects[mapping.object] = *held;
    }
  }
  return objects;
}

std::optional<std::int64_t> SharedResidentKib(pid_t pid) {
  const std::optional<std::string> status = ReadProcFile(pid, "status");
  if (!status) return std::nullopt;
  // The leading line end ties the match to the start of a line; with it the label is 10 characters
  // long, the offset added below.
  const std::size_t at = status->find("\nRssShmem:");
  if (at == std::string::npos) return std::nullopt;
  std::size_t digits = at + 10;
  while (digits < status->size() && ((*status)[digits] == ' ' || (*status)[digits] == '\t')) {
    ++digits;
  }
  std::int64_t kib = 0;
  const auto [end, error] =
      std::from_chars(status->data() + digits, status->data() + status->size(), kib);
  // Only the start of the text must be a number, as the unit follows it.
  if (error != std::errc()) return std::nullopt;
  return kib;
}

}  // namespace process
