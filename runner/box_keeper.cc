#include "runner/box_keeper.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "runner/box_command.h"
#include "runner/keeper_codec.h"

namespace runner {
namespace {

constexpr std::string_view kOrderKeys[] = {
    "report",        "orders",        "answer-handle", "input-name", "answer-name",
    "written-bytes", "address-space", "file-size",     "processes",  "open-files",
    "stack",         "group-channel", "filter",        "room-bytes"};
constexpr std::string_view kReportKeys[] = {"exec-error",  "signalled",  "code",
                                            "cpu-us",      "peak-kib",   "answer",
                                            "output-full", "box-failure"};
constexpr std::string_view kTestOrderKeys[] = {"input-bytes"};
constexpr std::string_view kReadyKeys[] = {"keeper"};
constexpr std::string_view kBoxStateKeys[] = {"box-failure"};
constexpr std::string_view kReady = "ready";
// The box's own folders, under each test's room; empty between its tests.
constexpr std::string_view kBoxFolders[] = {kBoxWorkDirectory, kBoxTemporaryFolder};
constexpr std::string_view kTextEnd = "end\n";

// A number of the fields; false when any is not one.
bool Take(const Fields& fields, std::string_view key, std::int64_t& value) {
  const std::optional<std::int64_t> number = fields.Number(key);
  if (number) value = *number;
  return number.has_value();
}

bool TakeFlag(const Fields& fields, std::string_view key, bool& value) {
  std::int64_t number = 0;
  if (!Take(fields, key, number) || (number != 0 && number != 1)) return false;
  value = number == 1;
  return true;
}

bool TakeHandle(const Fields& fields, std::string_view key, int& handle) {
  std::int64_t number = 0;
  if (!Take(fields, key, number) || number < -1 || number > INT32_MAX) return false;
  handle = static_cast<int>(number);
  return true;
}

// What the processes of one test used: each reaped process tells its own, so that a test counts
// nothing of the tests before it.
struct TestUsage {
  std::int64_t cpu_microseconds = 0;
  std::int64_t peak_resident_kib = 0;

  void Add(const process::Ended& ended) {
    cpu_microseconds += ended.cpu_microseconds;
    peak_resident_kib = std::max(peak_resident_kib, ended.peak_resident_kib);
  }
};

// The program has ended: nothing of it may go on and change the answer or use time unseen. As
// the first process of the test's namespace the test's init reaches every other one.
void EndEverythingElse(TestUsage& usage) {
  process::Kill(-1);
  while (const std::optional<process::Ended> ended = process::WaitToEnd(-1)) usage.Add(*ended);
}

// Waits for the program, reaping the orphans that come back meanwhile.
process::Ended WaitForProgram(pid_t program, TestUsage& usage) {
  for (;;) {
    const std::optional<process::Ended> ended = process::WaitToEnd(-1);
    if (!ended) return {};
    usage.Add(*ended);
    if (ended->pid == program) return *ended;
  }
}

// One order from the pipe, read a byte at a time so that none of the input after it is taken;
// nothing at the end of the orders or when they are not whole.
std::optional<TestOrder> ReadTestOrder(int handle) {
  std::string text;
  while (text.size() < kTextEnd.size() ||
         (text.compare(text.size() - kTextEnd.size(), kTextEnd.size(), kTextEnd) != 0)) {
    const std::string more = process::ReadAvailable(handle, 1);
    if (more.empty()) return std::nullopt;
    text += more;
  }
  return ParseTestOrder(text);
}

// The text on one line, so that it fits one field.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The test's world made: its own room where the orders give it one, its own process table. The
// input's bytes are read from the orders whatever happens, so that the runner never waits.
bool MakeWorld(const KeeperOrders& orders, const TestOrder& test, KeeperReport& report) {
  process::LeadNewSession();
  std::string why;
  const bool made = (orders.room_bytes == 0 ||
                     process::MakeRoom(std::string(kBoxWorkDirectory),
                                       std::string(kBoxTemporaryFolder), orders.room_bytes, why)) &&
                    process::MountOwnProcessTable(why);
  const int error = made ? 0 : errno;
  if (!process::PlaceFile(orders.orders_handle, test.input_bytes, orders.input_name) && made) {
    why = "cannot place the test input: " + std::string(std::strerror(errno));
    report.exec_error = errno;
    report.box_failure = OneLine(why);
    return false;
  }
  if (made) return true;
  report.exec_error = error;
  report.box_failure = "cannot make the test's world: " + OneLine(why);
  return false;
}

// Whether the program wrote more than it may, then the answer when it counts: nothing of the test
// runs any more.
void TakeOutput(const KeeperOrders& orders, std::int64_t used_before, KeeperReport& report) {
  const std::int64_t used_after = process::FileSystemUsedBytes(".");
  report.output_full = (report.signalled && report.code == SIGXFSZ) ||
                       process::FileSystemFull(".") ||
                       (used_before >= 0 && used_after - used_before > orders.written_bytes);
  // A file as large as the limit may have been cut there.
  report.output_full =
      report.output_full || process::FileAtLeast(orders.answer_name, orders.limits.file_size_bytes);
  if (report.exec_error == 0 && !report.output_full) {
    report.answer = process::TakeAnswer(orders.answer_name, orders.limits.file_size_bytes,
                                        orders.answer_handle);
  }
}

// The life of a test's init, the first process of the test's world: it starts the program as the
// second, reaps everything until the program ends, kills the rest, takes the answer out and
// reports. Its world, room and processes, ends when it does.
int ServeTest(const KeeperOrders& orders, const std::string& filter, const TestOrder& test) {
  KeeperReport report;
  // The program may lower the limits of the process it sees as 1: an answer copied out past its
  // file-size limit is then refused, not the end of the test's init.
  process::IgnoreFileSizeSignal();
  process::EmptyFile(orders.answer_handle);
  if (!MakeWorld(orders, test, report)) {
    return process::WriteAll(orders.report_handle, ReportText(report)) ? 0 : 1;
  }
  const std::int64_t used_before = process::FileSystemUsedBytes(".");
  process::StartRequest request;
  request.command = orders.command;
  request.error = STDERR_FILENO;
  request.limits = orders.limits;
  request.group_handle = orders.group_handle;
  request.without_capabilities = true;
  request.system_call_filter = filter;
  const process::Started started = process::Start(request);
  report.exec_error = started.exec_error;
  TestUsage usage;
  process::Ended program;
  if (started.pid >= 0) program = WaitForProgram(started.pid, usage);
  EndEverythingElse(usage);
  report.signalled = program.signalled;
  report.code = program.code;
  report.cpu_microseconds = usage.cpu_microseconds;
  report.peak_resident_kib = usage.peak_resident_kib;
  TakeOutput(orders, used_before, report);
  return process::WriteAll(orders.report_handle, ReportText(report)) ? 0 : 1;
}

// The test's own group, in place of the one before it; false when none came.
bool TakeTestGroup(KeeperOrders& orders) {
  process::CloseHandle(orders.group_handle);
  orders.group_handle = process::ReceiveHandle(orders.group_channel);
  return orders.group_handle >= 0;
}

enum class Served { kWhole, kBroken, kRunnerGone };

// One test in a world of its own. The test's init reports to the runner itself; the keeper waits
// for the world's end, which the kernel makes (its processes killed, its room's files freed),
// and then says whether the box is whole for the next test. A runner that is gone ends it all.
Served ServeInWorld(KeeperOrders& orders, const std::string& filter, const TestOrder& test) {
  // The program is never started outside its own group, where nothing would count it.
  const bool grouped = orders.group_channel < 0 || TakeTestGroup(orders);
  const pid_t world =
      grouped ? process::StartInNewWorld([&] { return ServeTest(orders, filter, test); }) : -1;
  std::string failure;
  if (world < 0) {
    KeeperReport report;
    report.exec_error = grouped ? errno : EPERM;
    failure = grouped ? "cannot make the test's world: " + std::string(std::strerror(errno))
                      : "no control group came for the test";
    report.box_failure = failure;
    process::PlaceFile(orders.orders_handle, test.input_bytes, "");
    process::WriteAll(orders.report_handle, ReportText(report));
  } else {
    const process::OwnedHandle end(process::OpenEndHandle(world));
    if (process::AwaitEndOrHangUp(end.get(), orders.orders_handle, std::chrono::milliseconds{-1}) ==
        process::Awaited::kHungUp) {
      process::Kill(world);
      return Served::kRunnerGone;
    }
    process::WaitToEnd(world);
    // The box's own folders lie under the room: nothing may have reached them.
    if (orders.room_bytes > 0) process::FoldersEmpty(kBoxFolders, failure);
  }
  if (!process::WriteAll(orders.report_handle, BoxStateText(OneLine(failure)))) {
    return Served::kRunnerGone;
  }
  return failure.empty() ? Served::kWhole : Served::kBroken;
}

}  // namespace

std::string TestOrderText(const TestOrder& order) {
  FieldWriter fields;
  fields.Add("input-bytes", order.input_bytes);
  return fields.Text();
}

std::optional<TestOrder> ParseTestOrder(std::string_view text) {
  const std::optional<Fields> fields = Fields::Read(text, kTestOrderKeys);
  TestOrder order;
  if (!fields || !Take(*fields, "input-bytes", order.input_bytes) || order.input_bytes < 0) {
    return std::nullopt;
  }
  return order;
}

std::vector<std::string> KeeperCommand(std::string_view keeper, const KeeperOrders& orders) {
  FieldWriter fields;
  fields.Add("report", orders.report_handle);
  fields.Add("orders", orders.orders_handle);
  fields.Add("answer-handle", orders.answer_handle);
  fields.Add("input-name", orders.input_name);
  fields.Add("answer-name", orders.answer_name);
  fields.Add("written-bytes", orders.written_bytes);
  fields.Add("address-space", orders.limits.address_space_bytes);
  fields.Add("file-size", orders.limits.file_size_bytes);
  fields.Add("processes", orders.limits.processes);
  fields.Add("open-files", orders.limits.open_files);
  fields.Add("stack", orders.limits.stack_bytes);
  fields.Add("group-channel", orders.group_channel);
  fields.Add("filter", orders.filter_handle);
  fields.Add("room-bytes", orders.room_bytes);
  std::vector<std::string> words = {std::string(keeper), std::string(kKeeperMode), fields.Text()};
  words.insert(words.end(), orders.command.begin(), orders.command.end());
  return words;
}

std::optional<KeeperOrders> ParseKeeperOrders(const std::vector<std::string>& words) {
  if (words.size() < 2) return std::nullopt;
  const std::optional<Fields> fields = Fields::Read(words[0], kOrderKeys);
  if (!fields) return std::nullopt;
  KeeperOrders orders;
  orders.input_name = fields->Text("input-name");
  orders.answer_name = fields->Text("answer-name");
  process::Limits& limits = orders.limits;
  if (!TakeHandle(*fields, "report", orders.report_handle) ||
      !TakeHandle(*fields, "orders", orders.orders_handle) ||
      !Take(*fields, "written-bytes", orders.written_bytes) ||
      !TakeHandle(*fields, "answer-handle", orders.answer_handle) ||
      !TakeHandle(*fields, "group-channel", orders.group_channel) ||
      !TakeHandle(*fields, "filter", orders.filter_handle) ||
      !Take(*fields, "room-bytes", orders.room_bytes) || orders.room_bytes < 0 ||
      !Take(*fields, "address-space", limits.address_space_bytes) ||
      !Take(*fields, "file-size", limits.file_size_bytes) ||
      !Take(*fields, "processes", limits.processes) ||
      !Take(*fields, "open-files", limits.open_files) ||
      !Take(*fields, "stack", limits.stack_bytes)) {
    return std::nullopt;
  }
  limits.no_core_files = true;
  limits.no_message_queues = true;
  orders.command.assign(words.begin() + 1, words.end());
  return orders;
}

std::string ReadyText() {
  FieldWriter fields;
  fields.Add(kReadyKeys[0], kReady);
  return fields.Text();
}

bool IsReadyText(std::string_view text) {
  const std::optional<Fields> fields = Fields::Read(text, kReadyKeys);
  return fields && fields->Text(kReadyKeys[0]) == kReady;
}

std::string BoxStateText(std::string_view failure) {
  FieldWriter fields;
  fields.Add(kBoxStateKeys[0], failure);
  return fields.Text();
}

std::optional<std::string> ParseBoxState(std::string_view text) {
  const std::optional<Fields> fields = Fields::Read(text, kBoxStateKeys);
  if (!fields) return std::nullopt;
  return fields->Text(kBoxStateKeys[0]);
}

std::string ReportText(const KeeperReport& report) {
  const char* answer = report.answer == AnswerState::kTaken     ? "taken"
                       : report.answer == AnswerState::kRefused ? "refused"
                                                                : "none";
  FieldWriter fields;
  fields.Add("exec-error", report.exec_error);
  fields.Add("signalled", report.signalled ? 1 : 0);
  fields.Add("code", report.code);
  fields.Add("cpu-us", report.cpu_microseconds);
  fields.Add("peak-kib", report.peak_resident_kib);
  fields.Add("answer", answer);
  fields.Add("output-full", report.output_full ? 1 : 0);
  fields.Add("box-failure", report.box_failure);
  return fields.Text();
}

std::optional<KeeperReport> ParseReport(std::string_view text) {
  const std::optional<Fields> fields = Fields::Read(text, kReportKeys);
  if (!fields) return std::nullopt;
  KeeperReport report;
  std::int64_t exec_error = 0;
  std::int64_t code = 0;
  if (!Take(*fields, "exec-error", exec_error) || !Take(*fields, "code", code) ||
      !TakeFlag(*fields, "signalled", report.signalled) ||
      !TakeFlag(*fields, "output-full", report.output_full) ||
      !Take(*fields, "cpu-us", report.cpu_microseconds) ||
      !Take(*fields, "peak-kib", report.peak_resident_kib)) {
    return std::nullopt;
  }
  report.exec_error = static_cast<int>(exec_error);
  report.code = static_cast<int>(code);
  report.box_failure = fields->Text("box-failure");
  const std::string& answer = fields->Text("answer");
  if (answer == "taken") {
    report.answer = AnswerState::kTaken;
  } else if (answer == "refused") {
    report.answer = AnswerState::kRefused;
  } else if (answer != "none") {
    return std::nullopt;
  }
  return report;
}

int KeepBox(const std::vector<std::string>& words) {
  std::optional<KeeperOrders> orders = ParseKeeperOrders(words);
  if (!orders) return process::kCannotStart;
  // Nothing in the box may read the keeper's handles: they lead out of the box.
  process::ForbidInspection();
  process::MakeBlocking(orders->orders_handle);
  process::Rewind(orders->filter_handle);
  const std::string filter = process::ReadAll(orders->filter_handle);
  process::CloseHandle(orders->filter_handle);
  if (filter.empty()) return process::kCannotStart;
  // The runner waits for this word before it sends the first order and starts its clocks; a
  // runner that is already gone takes no word.
  if (!process::WriteAll(orders->report_handle, ReadyText())) return 1;
  while (const std::optional<TestOrder> test = ReadTestOrder(orders->orders_handle)) {
    // A box that failed is not used again: the runner makes a fresh one.
    if (ServeInWorld(*orders, filter, *test) != Served::kWhole) return 0;
  }
  return 0;
}

}  // namespace runner
