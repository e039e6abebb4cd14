#include "runner/box_keeper.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>

namespace runner {
namespace {

// The orders' fixed words before the program's command.
enum OrderWord {
  kReportWord,
  kAnswerHandleWord,
  kAnswerNameWord,
  kAddressSpaceWord,
  kFileSizeWord,
  kProcessesWord,
  kOpenFilesWord,
  kFixedWords
};

std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The program has ended: nothing of it may go on and change the answer or use time unseen.
void EndEverythingElse() {
  process::Kill(-1);
  while (process::WaitToEnd(-1)) {
  }
}

// Waits for the program, reaping the orphans that come back meanwhile.
process::Ended WaitForProgram(pid_t program) {
  for (;;) {
    const std::optional<process::Ended> ended = process::WaitToEnd(-1);
    if (!ended) return {};
    if (ended->pid == program) return *ended;
  }
}

}  // namespace

std::vector<std::string> KeeperCommand(std::string_view keeper, const KeeperOrders& orders) {
  std::vector<std::string> words = {std::string(keeper), std::string(kKeeperMode)};
  words.resize(words.size() + kFixedWords);
  std::string* fixed = words.data() + 2;
  fixed[kReportWord] = std::to_string(orders.report_handle);
  fixed[kAnswerHandleWord] = std::to_string(orders.answer_handle);
  fixed[kAnswerNameWord] = orders.answer_name;
  fixed[kAddressSpaceWord] = std::to_string(orders.limits.address_space_bytes);
  fixed[kFileSizeWord] = std::to_string(orders.limits.file_size_bytes);
  fixed[kProcessesWord] = std::to_string(orders.limits.processes);
  fixed[kOpenFilesWord] = std::to_string(orders.limits.open_files);
  words.insert(words.end(), orders.command.begin(), orders.command.end());
  return words;
}

std::optional<KeeperOrders> ParseKeeperOrders(const std::vector<std::string>& words) {
  if (words.size() <= kFixedWords) return std::nullopt;
  std::optional<std::int64_t> numbers[kFixedWords];
  for (int word = 0; word < kFixedWords; ++word) {
    if (word != kAnswerNameWord) numbers[word] = Number(words[word]);
    if (word != kAnswerNameWord && !numbers[word]) return std::nullopt;
  }
  KeeperOrders orders;
  orders.report_handle = static_cast<int>(*numbers[kReportWord]);
  orders.answer_handle = static_cast<int>(*numbers[kAnswerHandleWord]);
  orders.answer_name = words[kAnswerNameWord];
  orders.limits.address_space_bytes = *numbers[kAddressSpaceWord];
  orders.limits.file_size_bytes = *numbers[kFileSizeWord];
  orders.limits.processes = *numbers[kProcessesWord];
  orders.limits.open_files = *numbers[kOpenFilesWord];
  orders.limits.no_core_files = true;
  orders.command.assign(words.begin() + kFixedWords, words.end());
  return orders;
}

std::string ReportText(const KeeperReport& report) {
  const char* answer = report.answer == AnswerState::kTaken     ? "taken"
                       : report.answer == AnswerState::kRefused ? "refused"
                                                                : "none";
  return "exec-error " + std::to_string(report.exec_error) + "\nsignalled " +
         std::to_string(report.signalled ? 1 : 0) + "\ncode " + std::to_string(report.code) +
         "\ncpu-us " + std::to_string(report.cpu_microseconds) + "\npeak-kib " +
         std::to_string(report.peak_resident_kib) + "\nanswer " + answer + "\noutput-full " +
         std::to_string(report.output_full ? 1 : 0) + "\nend\n";
}

std::optional<KeeperReport> ParseReport(std::string_view text) {
  KeeperReport report;
  bool complete = false;
  while (!text.empty()) {
    const std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, line_end);
    text.remove_prefix(line_end + 1);
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (key == "end") {
      complete = true;
      continue;
    }
    if (key == "answer") {
      report.answer = value == "taken"     ? AnswerState::kTaken
                      : value == "refused" ? AnswerState::kRefused
                                           : AnswerState::kNone;
      continue;
    }
    const std::optional<std::int64_t> number = Number(value);
    if (!number) return std::nullopt;
    if (key == "exec-error") report.exec_error = static_cast<int>(*number);
    if (key == "signalled") report.signalled = *number != 0;
    if (key == "code") report.code = static_cast<int>(*number);
    if (key == "cpu-us") report.cpu_microseconds = *number;
    if (key == "peak-kib") report.peak_resident_kib = *number;
    if (key == "output-full") report.output_full = *number != 0;
  }
  if (!complete) return std::nullopt;
  return report;
}

int KeepBox(const std::vector<std::string>& words) {
  const std::optional<KeeperOrders> orders = ParseKeeperOrders(words);
  if (!orders) return process::kCannotStart;
  // Nothing in the box may read the keeper's handles: they lead out of the box.
  process::ForbidInspection();
  process::StartRequest request;
  request.command = orders->command;
  request.error = STDERR_FILENO;
  request.limits = orders->limits;
  const process::Started started = process::Start(request);
  KeeperReport report;
  report.exec_error = started.exec_error;
  process::Ended program;
  if (started.pid >= 0) program = WaitForProgram(started.pid);
  EndEverythingElse();
  const process::Ended usage = process::ReapedChildrenUsage();
  report.signalled = program.signalled;
  report.code = program.code;
  report.cpu_microseconds = usage.cpu_microseconds;
  report.peak_resident_kib = usage.peak_resident_kib;
  report.output_full =
      (program.signalled && program.code == SIGXFSZ) || process::FileSystemFull(".");
  // A file as large as the limit may have been cut there.
  report.output_full = report.output_full ||
                       process::FileAtLeast(orders->answer_name, orders->limits.file_size_bytes);
  if (report.exec_error == 0 && !report.output_full) {
    report.answer = process::TakeAnswer(orders->answer_name, orders->limits.file_size_bytes,
                                        orders->answer_handle);
  }
  return process::WriteAll(orders->report_handle, ReportText(report)) ? 0 : 1;
}

}  // namespace runner
