// The parsers of the kernel's text about processes: the line of one process (/proc/PID/stat)
// and lists of process ids; pure text handling, no system call. The table that reads these
// lines is in process_linux.cc.
#include <charconv>

#include "process/process.h"

namespace process {
namespace {

// Fields after the command name's closing parenthesis, counted from 0 at the state letter:
// ppid 1, pgrp 2, utime 11, stime 12, cutime 13, cstime 14, num_threads 17, rss 21 (fields 4,
// 5, 14..17, 20 and 24 of proc(5)).
constexpr int kParentField = 1;
constexpr int kGroupField = 2;
constexpr int kUserTimeField = 11;
constexpr int kSystemTimeField = 12;
constexpr int kChildrenUserTimeField = 13;
constexpr int kChildrenSystemTimeField = 14;
constexpr int kThreadsField = 17;
constexpr int kResidentField = 21;

std::optional<std::int64_t> NextField(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc()) return std::nullopt;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return value;
}

}  // namespace

std::optional<ProcessSample> ParseProcessSample(pid_t pid, std::string_view stat_line) {
  const std::size_t name_end = stat_line.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat_line.substr(name_end + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The state is a letter, not a number.
  const std::size_t state_end = rest.find(' ');
  if (state_end == 0 || state_end == std::string_view::npos) return std::nullopt;
  ProcessSample sample;
  sample.pid = pid;
  sample.memory_id = pid;
  sample.ended_leader = rest.front() == 'Z';
  rest.remove_prefix(state_end);
  for (int field = 1; field <= kResidentField; ++field) {
    const std::optional<std::int64_t> value = NextField(rest);
    if (!value) return std::nullopt;
    switch (field) {
      case kParentField:
        sample.parent = static_cast<pid_t>(*value);
        break;
      case kGroupField:
        sample.group = static_cast<pid_t>(*value);
        break;
      case kUserTimeField:
      case kSystemTimeField:
        sample.own_ticks += *value;
        break;
      case kChildrenUserTimeField:
      case kChildrenSystemTimeField:
        sample.children_ticks += *value;
        break;
      case kThreadsField:
        sample.threads = *value;
        break;
      case kResidentField:
        sample.resident_pages = *value;
        break;
      default:
        break;
    }
  }
  return sample;
}

std::vector<pid_t> ParseProcessIds(std::string_view list) {
  std::vector<pid_t> pids;
  const char* at = list.data();
  const char* const end = list.data() + list.size();
  while (at < end) {
    pid_t pid = 0;
    const auto [stop, error] = std::from_chars(at, end, pid);
    if (error == std::errc() && pid > 0) pids.push_back(pid);
    at = stop + 1;
  }
  return pids;
}

}  // namespace process
