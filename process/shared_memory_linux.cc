/*
 * Reads a process's /proc text to find the shared anonymous memory it maps and how much of it is
 * resident. SharedObjectsOf hands the maps file to ParseSharedObjects, which cuts each line into
 * fields and keeps one size per object; SharedResidentKib looks up a single line of the status
 * file. When the file cannot be opened, the first gives an empty map and the second gives nothing.
 */
#include <fcntl.h>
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

// Cuts the next blank-separated field off the front of `line` and returns it as a view into the
// same text. A line that is used up gives an empty field, which Hex and Decimal refuse.
std::string_view NextField(std::string_view& line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// The whole field must be digits: from_chars alone would accept "7fzz" and stop after "7f".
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

}  // namespace

std::map<SharedObject, std::int64_t> ParseSharedObjects(std::string_view maps) {
  std::map<SharedObject, std::int64_t> objects;
  while (!maps.empty()) {
    const std::size_t end = std::min(maps.find('\n'), maps.size());
    std::string_view line = maps.substr(0, end);
    // Clamped because a last line without a newline has nothing after its end to skip.
    maps.remove_prefix(std::min(end + 1, maps.size()));
    const std::string_view range = NextField(line);
    const std::string_view permissions = NextField(line);
    const std::string_view offset_text = NextField(line);
    const std::string_view device = NextField(line);
    const std::string_view inode_text = NextField(line);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // What remains after five fields is the name, compared whole because it holds a blank itself.
    // The fourth permission letter is 's' for a shared mapping and 'p' for a private one.
    if (line != kSharedAnonymous || permissions.size() != 4 || permissions[3] != 's') continue;
    const std::size_t dash = range.find('-');
    const std::size_t colon = device.find(':');
    std::uint64_t start = 0, stop = 0, offset = 0, major = 0, minor = 0, inode = 0;
    // Refusing a stop below the start keeps the unsigned subtraction further down from wrapping
    // round.
    if (dash == std::string_view::npos || colon == std::string_view::npos ||
        !Hex(range.substr(0, dash), start) || !Hex(range.substr(dash + 1), stop) || stop < start ||
        !Hex(offset_text, offset) || !Hex(device.substr(0, colon), major) ||
        !Hex(device.substr(colon + 1), minor) || !Decimal(inode_text, inode)) {
      continue;
    }
    // Major and minor share one number, so 08:01 becomes 8 * 2^32 + 1. A new object starts at size
    // 0.
    std::int64_t& size = objects[{major << 32 | minor, inode}];
    // The largest end, not a sum, as mappings may cover the same pages. 1 MiB mapped at offset 0
    // gives 1 MiB; 2 MiB more mapped at offset 1 MiB raises that to 3 MiB.
    size = std::max(size, static_cast<std::int64_t>(offset + (stop - start)));
  }
  return objects;
}

std::map<SharedObject, std::int64_t> SharedObjectsOf(pid_t pid) {
  const std::optional<std::string> maps = ReadProcFile(pid, "maps");
  return maps ? ParseSharedObjects(*maps) : std::map<SharedObject, std::int64_t>{};
}

std::optional<std::int64_t> SharedResidentKib(pid_t pid) {
  const std::optional<std::string> status = ReadProcFile(pid, "status");
  if (!status) return std::nullopt;
  // The leading newline ties the match to the start of a line. A process that has ended but is not
  // yet reaped has a status file without this line.
  const std::size_t at = status->find("\nRssShmem:");
  if (at == std::string::npos) return std::nullopt;
  // Ten is the length of the text searched for, its newline included, so this is the first
  // character after the colon.
  std::size_t digits = at + 10;
  while (digits < status->size() && ((*status)[digits] == ' ' || (*status)[digits] == '\t')) {
    ++digits;
  }
  std::int64_t kib = 0;
  const auto [end, error] =
      std::from_chars(status->data() + digits, status->data() + status->size(), kib);
  if (error != std::errc()) return std::nullopt;
  return kib;
}

}  // namespace process
