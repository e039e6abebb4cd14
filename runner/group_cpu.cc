#include "runner/group_cpu.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>

namespace runner {
namespace {

// Fields after the command name's closing parenthesis, counted from 0: state, ppid, pgrp, ...,
// then utime, stime, cutime and cstime at 11..14 (fields 3, 4, 5 and 14..17 of proc(5)).
constexpr int kGroupField = 2;
constexpr int kFirstTimeField = 11;
constexpr int kTimeFieldCount = 4;
constexpr int kLastFieldNeeded = kFirstTimeField + kTimeFieldCount - 1;

// A stat line is about 300 bytes; the command name is at most 64.
constexpr std::size_t kStatBytes = 1024;

constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

std::optional<std::int64_t> NextField(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc()) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return value;
}

// Reads /proc/<pid>/stat. The process table is the kernel's view of processes, not a file of
// the kit, so it is read here directly and never through the kit's file layer.
std::optional<ProcessTimes> ReadProcessTimes(std::string_view pid_text) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%.*s/stat", static_cast<int>(pid_text.size()),
                pid_text.data());
  const int handle = open(path.data(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  std::array<char, kStatBytes> text{};
  const ssize_t got = read(handle, text.data(), text.size());
  close(handle);
  if (got <= 0) return std::nullopt;
  return ParseProcessTimes({text.data(), static_cast<std::size_t>(got)});
}

// The table's entries for processes are named by their ids; the others by words.
std::optional<pid_t> ProcessId(std::string_view name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<ProcessTimes> ParseProcessTimes(std::string_view stat_line) {
  const std::size_t name_end = stat_line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_line.substr(name_end + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The state is a letter, not a number.
  const std::size_t state_end = rest.find(' ');
  if (state_end == 0 || state_end == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(state_end);
  ProcessTimes times;
  for (int field = 1; field <= kLastFieldNeeded; ++field) {
    const std::optional<std::int64_t> value = NextField(rest);
    if (!value) return std::nullopt;
    if (field == kGroupField) times.group = static_cast<pid_t>(*value);
    if (field >= kFirstTimeField) times.ticks += *value;
  }
  return times;
}

std::int64_t GroupTimes::LiveMicroseconds() {
  DIR* table = opendir("/proc");
  if (table == nullptr) return 0;
  std::unordered_map<pid_t, ino_t> outsiders;
  std::int64_t ticks = 0;
  while (const dirent* entry = readdir(table)) {
    const std::string_view name = entry->d_name;
    const std::optional<pid_t> pid = ProcessId(name);
    if (!pid) continue;
    const auto known = outsiders_.find(*pid);
    if (known != outsiders_.end() && known->second == entry->d_ino) {
      outsiders.insert(*known);
      continue;
    }
    const std::optional<ProcessTimes> times = ReadProcessTimes(name);
    if (!times) continue;
    if (times->group == group_) {
      ticks += times->ticks;
    } else {
      outsiders.emplace(*pid, entry->d_ino);
    }
  }
  closedir(table);
  outsiders_ = std::move(outsiders);
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return 0;
  return ticks * kMicrosecondsPerSecond / ticks_per_second;
}

}  // namespace runner
