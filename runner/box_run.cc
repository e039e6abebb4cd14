// Runs in a box: the runner starts bubblewrap as the box's user, hands it the program, itself as
// the keeper and the system-call filter, waits for the keeper's word that the box is whole (so
// that no test's clocks count its making), then for each test sends the keeper its order and its
// input through one pipe, watches the box from outside, and reads the test's report and the
// answer when the test is over. A box serves the next test only when the test ended by itself,
// its world ended in time and the program's control group is empty; any other box ends.
#include "runner/box_run.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <utility>

#include "process/box_files.h"
#include "process/process.h"
#include "runner/box_command.h"
#include "runner/box_keeper.h"
#include "runner/message_ends.h"
#include "runner/program_run.h"
#include "runner/run_classification.h"
#include "runner/run_watch.h"
#include "runner/seccomp_filter.h"

namespace runner {
namespace {

// Directories and the input's last page need room of their own in the box's file system.
constexpr std::int64_t kFileSystemSlackPages = 16;
// How long bubblewrap may take to make the box before the runner gives up on it.
constexpr std::chrono::milliseconds kBoxStartPatience{10'000};
// Why a box that neither ended nor said it was ready within kBoxStartPatience is no box.
constexpr const char* kSilentBox = "its keeper did not say within 10 s that the box was ready";
static_assert(kBoxStartPatience == std::chrono::seconds{10}, "the text names the patience");
// How long a box's processes may take to die when it ends.
constexpr std::chrono::milliseconds kBoxEndPatience{5'000};
// How long a test's world may take to end after its report, its processes killed and its room's
// files freed by the kernel, off the test's clocks; a box whose test world takes longer is
// replaced.
constexpr std::chrono::milliseconds kWorldEndPatience{2'000};
constexpr const char* kSlowWorldEnd = "its processes and files did not go within 2 s";
static_assert(kWorldEndPatience == std::chrono::seconds{2}, "the text names the patience");
// The box's own /box when each test has a room: its folders and two mount points.
constexpr std::int64_t kBoxOwnPages = 16;

std::string FirstLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  return std::string(text.substr(0, end));
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The program's command as the box sees it: a file given by its path is bound at kBoxProgram;
// a script of Python is run with the box's python3.
std::vector<std::string> InnerProgramCommand(const std::vector<std::string>& command) {
  std::vector<std::string> inner = command;
  if (inner.empty()) return inner;
  if (inner[0].find('/') != std::string::npos) {
    const bool python = EndsWith(inner[0], ".py");
    inner[0] = kBoxProgram;
    if (python) inner.insert(inner.begin(), "python3");
  }
  return inner;
}

}  // namespace

// The handles of one box that are its own, closed when the box ends.
class BoxHandles {
 public:
  BoxHandles() = default;
  ~BoxHandles() {
    for (const int handle :
         {answer, status.read, status.write, report.read, report.write, errors.read, errors.write,
          orders.read, orders.write, keeper_group, groups.read, groups.write}) {
      process::CloseHandle(handle);
    }
  }
  BoxHandles(const BoxHandles&) = delete;
  BoxHandles& operator=(const BoxHandles&) = delete;

  // The ends that only the box uses.
  void CloseWritingEnds() {
    for (int* handle : {&status.write, &report.write, &errors.write, &orders.read, &groups.read}) {
      process::CloseHandle(*handle);
      *handle = -1;
    }
  }

  int answer = -1;
  // The cgroup.procs of the keeper's leaf, opened by the runner: a process that writes to it
  // joins with the runner's right to move it, even from inside the box. The program's leaf is
  // made anew for each test, and its handle sent to the keeper through `groups`.
  int keeper_group = -1;
  process::Pipe groups;
  process::Pipe status;
  process::Pipe report;
  process::Pipe errors;
  process::Pipe orders;  // each test's order and input, to the keeper
  std::string reports;   // read from `report` and not yet taken whole
};

namespace {

using Clock = std::chrono::steady_clock;

// How often a box that is starting is looked at.
constexpr std::chrono::milliseconds kStartLookInterval{100};

struct TextRead {
  std::string text;
  bool ended = false;  // the writing ends closed before the text was whole
};

// What `handle` gives until its text holds `mark`, all its writers are gone or `give_up` comes.
TextRead ReadUntil(int handle, std::string_view mark, Clock::time_point give_up) {
  TextRead read;
  while (read.text.find(mark) == std::string::npos && Clock::now() < give_up) {
    const std::array<int, 1> handles = {handle};
    if (process::WaitForReadable(handles, kStartLookInterval).empty()) continue;
    const std::string more = process::ReadAvailable(handle);
    if (more.empty()) {
      read.ended = true;
      break;
    }
    read.text += more;
  }
  return read;
}

// The id, in the runner's process namespace, of the box's first process, as bubblewrap tells it
// ("child-pid": N); -1 when the box ended or failed before it.
pid_t ReadKeeperId(int status_handle, Clock::time_point give_up) {
  const std::string text = ReadUntil(status_handle, "\n", give_up).text;
  const std::string_view key = "\"child-pid\":";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  std::size_t digits = at + key.size();
  while (digits < text.size() && text[digits] == ' ') ++digits;
  pid_t pid = -1;
  std::from_chars(text.data() + digits, text.data() + text.size(), pid);
  return pid > 0 ? pid : -1;
}

// The keeper's next whole text ("...end\n"), read until `give_up`; nothing when the keeper ends or
// time passes first.
std::optional<std::string> NextText(BoxHandles& handles, Clock::time_point give_up) {
  constexpr std::string_view kEnd = "end\n";
  for (;;) {
    const std::size_t end = handles.reports.find(kEnd);
    if (end != std::string::npos) {
      std::string text = handles.reports.substr(0, end + kEnd.size());
      handles.reports.erase(0, end + kEnd.size());
      return text;
    }
    const std::string more = process::ReadAvailable(handles.report.read);
    if (!more.empty()) {
      handles.reports += more;
      continue;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    // A signal to the runner (a request to yield) may end the wait early: it is taken again.
    const std::array<int, 1> report = {handles.report.read};
    if (process::WaitForReadable(report, left).empty()) continue;
    // Readable and nothing to read: the keeper has gone.
    const std::string last = process::ReadAvailable(handles.report.read);
    if (last.empty()) return std::nullopt;
    handles.reports += last;
  }
}

std::int64_t PageRounded(std::int64_t bytes) {
  const std::int64_t page = process::PageBytes();
  return (bytes + page - 1) / page * page;
}

// What a test may add to the box's file system: the output, and room for its folders.
std::int64_t WrittenBytes(const RunLimits& limits) {
  return limits.output_bytes + kFileSystemSlackPages * process::PageBytes();
}

std::int64_t FileSystemBytes(std::int64_t largest_input_bytes, std::int64_t output_bytes) {
  const std::int64_t page = process::PageBytes();
  return PageRounded(largest_input_bytes) + output_bytes + kFileSystemSlackPages * page;
}

// The start of a box whose file system holds `largest_input_bytes` and the output.
process::StartRequest BoxStart(const BoxRequest& request, std::int64_t largest_input_bytes,
                               BoxHandles& handles, const std::vector<std::string>& inner_command) {
  const BoxMaterials& materials = *request.materials;
  // The box reads what it copies in from the start; so did the box before.
  for (const int handle :
       {materials.keeper_handle, materials.program_handle, materials.filter_handle}) {
    if (handle >= 0) process::Rewind(handle);
  }
  BoxLayout layout;
  layout.program_handle = materials.program_handle;
  layout.keeper_handle = materials.keeper_handle;
  layout.keeper_path = materials.keeper_path;
  layout.status_handle = handles.status.write;
  layout.binds = request.binds;
  layout.room_per_test = request.room_per_test;
  layout.file_system_bytes = request.room_per_test
                                 ? kBoxOwnPages * process::PageBytes()
                                 : FileSystemBytes(largest_input_bytes, request.limits.output_bytes);
  layout.top_directories = materials.top_directories;
  layout.inner_command = inner_command;
  process::StartRequest start;
  start.command = BoxCommand(layout);
  start.error = handles.errors.write;
  // bubblewrap holds a reader of its own status too: a runner that is gone must not end it by
  // a broken pipe while it makes the box, before it has let the box's first process go on.
  start.kept_handles = {materials.program_handle, materials.keeper_handle, materials.filter_handle,
                        handles.status.read,      handles.status.write,    handles.report.write,
                        handles.orders.read,      handles.answer,          handles.groups.read};
  // bubblewrap and everything of the box join the keeper's leaf before any namespace is made.
  start.group_handle = handles.keeper_group;
  std::erase(start.kept_handles, -1);
  // Not ended with the runner, nor with a signal to the runner's process group: bubblewrap killed
  // while it makes the box would leave the box's first process waiting for it for ever. The
  // keeper ends the box as soon as the runner is gone (its orders hang up, its report finds no
  // reader), and bubblewrap ends with the keeper.
  start.own_group = true;
  if (geteuid() == 0) {
    const auto user = static_cast<uid_t>(kFirstBoxUser + static_cast<unsigned>(request.box_number));
    start.identity = process::Identity{user, user};
  }
  return start;
}

bool OpenBoxHandles(BoxHandles& handles, bool with_group, std::string& why) {
  handles.answer = process::MakeMemoryFile("answer");
  handles.status = process::MakePipe();
  handles.report = process::MakePipe();
  handles.errors = MakeErrorPipe();
  handles.orders = process::MakePipe();
  if (with_group) handles.groups = process::MakeHandleChannel();
  if (handles.answer < 0 || handles.status.read < 0 || handles.report.read < 0 ||
      handles.errors.read < 0 || handles.orders.read < 0 ||
      (with_group && handles.groups.read < 0)) {
    why = "cannot prepare a box: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

// Opens the way into the keeper's leaf.
bool EnterGroup(const cgroup::BoxGroup& group, BoxHandles& handles, std::string& why) {
  handles.keeper_group = group.OpenKeeperEntry();
  if (handles.keeper_group >= 0) return true;
  why = "cannot enter the control group " + group.keeper() + ": " + std::strerror(errno);
  return false;
}

// Makes the program's leaf afresh under the run's limits, so that the test's counts start at
// zero whatever the kernel, and sends the way into it to the keeper.
bool SendTestGroup(cgroup::BoxGroup& group, const RunLimits& limits, int channel,
                   std::string& why) {
  if (!group.RenewProgram(why) || !group.Limit(limits.memory_bytes, limits.processes, why)) {
    return false;
  }
  const process::OwnedHandle entry(group.OpenProgramEntry());
  if (entry && process::SendHandle(channel, entry.get())) return true;
  why = "cannot hand the box the control group " + group.program() + ": " + std::strerror(errno);
  return false;
}

}  // namespace

BoxMaterials::~BoxMaterials() {
  for (const int handle : {keeper_handle, program_handle, filter_handle}) {
    process::CloseHandle(handle);
  }
}

bool PrepareBox(const std::string& keeper, BoxMaterials& materials, std::string& why) {
  // The keeper is bound by its path where the box's user reaches it: a copy of the runner for
  // every test would cost more than the rest of the box.
  if (process::ReachableByEveryone(keeper)) {
    materials.keeper_path = keeper;
  } else {
    materials.keeper_handle = process::OpenForCopy(keeper);
  }
  materials.filter_handle = MakeFilterProgram();
  materials.top_directories = HostTopDirectories();
  if ((materials.keeper_path.empty() && materials.keeper_handle < 0) ||
      materials.filter_handle < 0) {
    why = "cannot prepare the boxes: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

bool TakeProgram(const std::string& program, BoxMaterials& materials, std::string& why) {
  if (program.find('/') == std::string::npos) return true;
  // A copy, not a bind: the box's user may not reach the program where the jury keeps it.
  materials.program_handle = process::OpenForCopy(program);
  if (materials.program_handle >= 0) return true;
  why = "cannot read PROGRAM " + program + ": " + std::strerror(errno);
  return false;
}

ConfinedBox::ConfinedBox(const BoxRequest& request, std::int64_t largest_input_bytes)
    : request_(request), largest_input_bytes_(largest_input_bytes) {}

ConfinedBox::~ConfinedBox() { End(); }

void ConfinedBox::End() {
  if (!handles_) return;
  // The end of the orders ends the keeper; the group's end makes sure of it.
  process::CloseHandle(handles_->orders.write);
  handles_->orders.write = -1;
  if (request_.group != nullptr) request_.group->EndAll(kBoxEndPatience);
  if (!bubblewrap_reaped_) EndBubblewrap();
  handles_.reset();
  tests_served_ = 0;
  world_ending_ = false;
}

// bubblewrap is the runner's child and not yet reaped, so its pid is still its own: it may be
// waited for and, when it does not end in time (or cannot be waited for), killed.
void ConfinedBox::EndBubblewrap() {
  const int ended = process::OpenEndHandle(bubblewrap_);
  const std::array<int, 1> handles = {ended};
  if (ended < 0 || process::WaitForReadable(handles, kBoxEndPatience).empty()) {
    process::Kill(bubblewrap_);
  }
  process::CloseHandle(ended);
  process::WaitToEnd(bubblewrap_);
  bubblewrap_reaped_ = true;
}

bool ConfinedBox::Open(std::string& why) {
  ProgramRun unused;
  return handles_ || MakeBox(unused, why);
}

// Makes a box and waits for its keeper's word; false with the record of a test that needed the
// box and `why` no box can be made here.
bool ConfinedBox::MakeBox(ProgramRun& run, std::string& why) {
  process::BecomeReaperOfDescendants();
  while (process::ReapIfEnded(-1)) {
  }
  const Clock::time_point give_up = Clock::now() + kBoxStartPatience;
  handles_ = std::make_unique<BoxHandles>();
  BoxHandles& handles = *handles_;
  bubblewrap_reaped_ = true;
  const std::string program = request_.command.empty() ? "" : request_.command[0];
  if (!OpenBoxHandles(handles, request_.group != nullptr, run.box_failure) ||
      (request_.group != nullptr && !EnterGroup(*request_.group, handles, run.box_failure))) {
    run.details = CannotStart(program, errno);
    why = run.box_failure;
    handles_.reset();
    return false;
  }
  KeeperOrders orders;
  orders.report_handle = handles.report.write;
  orders.orders_handle = handles.orders.read;
  orders.answer_handle = handles.answer;
  orders.input_name = request_.input_name;
  orders.answer_name = request_.answer_name;
  orders.written_bytes = WrittenBytes(request_.limits);
  // The keeper and the test's init run as the program's user, in the same user namespace: their
  // two processes are added, so that the program itself has exactly its number of tasks.
  orders.limits = ProcessLimits(request_.limits, request_.limits.processes + 2);
  orders.group_channel = handles.groups.read;
  orders.filter_handle = request_.materials->filter_handle;
  if (request_.room_per_test) {
    orders.room_bytes = FileSystemBytes(largest_input_bytes_, request_.limits.output_bytes);
  }
  orders.command = InnerProgramCommand(request_.command);
  const process::Started started = process::Start(
      BoxStart(request_, largest_input_bytes_, handles, KeeperCommand(kBoxKeeper, orders)));
  handles.CloseWritingEnds();
  if (started.pid < 0) {
    const std::string error = std::strerror(started.exec_error);
    run.box_failure = "cannot start bwrap: " + error;
    run.details = CannotStart("bwrap", started.exec_error);
    why = "cannot start bwrap (Debian package bubblewrap): " + error;
    handles_.reset();
    return false;
  }
  bubblewrap_ = started.pid;
  bubblewrap_reaped_ = false;
  keeper_ = ReadKeeperId(handles.status.read, give_up);
  return AwaitReady(give_up, run, why);
}

// The keeper's word that the box is whole; a box that ends or stays silent first is ended.
bool ConfinedBox::AwaitReady(Clock::time_point give_up, ProgramRun& run, std::string& why) {
  BoxHandles& handles = *handles_;
  const TextRead ready = ReadUntil(handles.report.read, "end\n", give_up);
  if (IsReadyText(ready.text)) return true;
  // A box that ended has said all it will: bubblewrap writes why before it lets go of the pipe.
  KeepTail(run.error_tail, process::ReadAvailable(handles.errors.read), request_.error_tail_bytes);
  End();
  const std::string program = request_.command.empty() ? "" : request_.command[0];
  const std::string failure = ready.ended ? FirstLine(run.error_tail) : kSilentBox;
  why = "bwrap cannot make a box here: " + failure;
  run.box_failure = "the box failed: " + failure;
  run.details = CannotStart(program, EPERM);
  run.details.message = run.box_failure;
  return false;
}

ProgramRun ConfinedBox::Run(int input_handle, std::int64_t input_bytes) {
  Settle();
  ProgramRun run;
  std::string unused;
  if (!handles_ && !MakeBox(run, unused)) return run;
  BoxHandles& handles = *handles_;
  // Each test counts from zero in a group of its own: the box stays, the program's leaf is new.
  if (request_.group != nullptr &&
      !SendTestGroup(*request_.group, request_.limits, handles.groups.write, run.box_failure)) {
    const std::string program = request_.command.empty() ? "" : request_.command[0];
    run.details = CannotStart(program, errno);
    run.details.message = run.box_failure;
    End();
    return run;
  }
  // The keeper reads the order, then exactly the input's bytes; a keeper that is gone leaves the
  // report missing, and the box failed.
  if (process::WriteAll(handles.orders.write, TestOrderText({input_bytes}))) {
    process::CopyToEnd(input_handle, handles.orders.write);
  }
  const pid_t root = keeper_ > 0 ? keeper_ : bubblewrap_;
  WatchedProcesses watched_processes{
      bubblewrap_, root, true, keeper_ <= 0, handles.errors.read, request_.group != nullptr};
  watched_processes.error_tail_bytes = request_.error_tail_bytes;
  watched_processes.error_head_bytes = request_.error_head_bytes;
  watched_processes.group = request_.group;
  // The keeper itself ends what the test left; the box goes on for the next test.
  watched_processes.kill_leftovers = false;
  watched_processes.over_handle = handles.report.read;
  // Names in the box's file system hold memory as they are made: the runner watches them
  // through the view of the test's world once the keeper has made it (its init is the keeper's
  // one child), against what the test's init checks when the test ends.
  if (keeper_ > 0) {
    watched_processes.file_system = [keeper = keeper_, rooms = request_.room_per_test] {
      const std::vector<pid_t> world = process::ChildrenOf(keeper);
      return world.empty() ? std::string()
                           : process::PathSeenBy(world.front(), rooms ? kBoxWorkDirectory : kBoxRoot);
    };
    watched_processes.file_system_bytes = PageRounded(input_bytes) + WrittenBytes(request_.limits);
  }
  const Watched watched = WatchRun(watched_processes, request_.limits);
  if (watched.ends_run_reaped) bubblewrap_reaped_ = true;
  if (watched.abandoned) {
    run.abandoned = true;
    End();
    return run;
  }
  run.error_tail = watched.error_tail;
  run.error_head = watched.error_head;
  run.error_bytes = watched.error_bytes;
  // All of this test's standard error, so that none of it reaches the next test's tail.
  for (std::string more; !(more = process::ReadAvailable(handles.errors.read)).empty();) {
    KeepHead(run.error_head, more, request_.error_head_bytes);
    run.error_bytes += static_cast<std::int64_t>(more.size());
    KeepTail(run.error_tail, more, request_.error_tail_bytes);
  }
  // A keeper that ends the box after its report may be seen ending first.
  const std::optional<std::string> report_text = NextText(handles, Clock::now());
  const std::optional<KeeperReport> report =
      report_text ? ParseReport(*report_text) : std::nullopt;
  Judge(watched, report, run);
  ++tests_served_;
  if (KeepsServing(watched, report)) {
    world_ending_ = true;
  } else {
    End();
  }
  return run;
}

void ConfinedBox::Settle() {
  if (!std::exchange(world_ending_, false) || !handles_) return;
  // The test's world ends after its report, off its clocks: then the keeper says how it went.
  const std::optional<std::string> state_text =
      NextText(*handles_, Clock::now() + kWorldEndPatience);
  const std::optional<std::string> failure =
      state_text ? ParseBoxState(*state_text) : std::nullopt;
  if (!failure || !failure->empty()) {
    breakage_ = failure ? *failure : kSlowWorldEnd;
  } else if (!request_.group->ProgramProcesses().empty()) {
    breakage_ = "a process of the program outlived its test";
  }
  if (!breakage_.empty()) End();
}

// A box that the test left whole may serve again once its world has ended; one that broke is told
// of.
bool ConfinedBox::KeepsServing(const Watched& watched, const std::optional<KeeperReport>& report) {
  if (!report || watched.limit != LimitPassed::kNone || request_.group == nullptr) return false;
  if (!report->box_failure.empty()) {
    breakage_ = report->box_failure;
    return false;
  }
  return true;
}

void ConfinedBox::Judge(const Watched& watched, const std::optional<KeeperReport>& report,
                        ProgramRun& run) {
  BoxHandles& handles = *handles_;
  const std::string program = request_.command.empty() ? "" : request_.command[0];
  if (!report) {
    if (watched.limit == LimitPassed::kNone) {
      run.box_failure = "the box failed: " + FirstLine(run.error_tail);
      run.details = CannotStart(program, EPERM);
      run.details.message = run.box_failure;
      return;
    }
    run.details =
        Classify(watched, {}, watched.cpu_microseconds, watched.peak_resident_kib, request_.limits);
    return;
  }
  if (report->exec_error != 0) {
    run.details = CannotStart(program, report->exec_error);
    return;
  }
  // The group's count is exact; the keeper's misses what ran in children nobody waited for.
  const std::int64_t cpu_microseconds =
      request_.group != nullptr ? watched.cpu_microseconds : report->cpu_microseconds;
  // The kernel's figure where its memory controller counts: a process's own peak also holds
  // pages charged to nobody in the box (the system's libraries, read before).
  const std::int64_t peak_kib =
      watched.memory_by_kernel ? watched.peak_resident_kib
                               : std::max(report->peak_resident_kib, watched.peak_resident_kib);
  run.details = Classify(watched, {report->signalled, report->code, report->output_full},
                         cpu_microseconds, peak_kib, request_.limits);
  if (AnswerCounts(run.details) && report->answer == AnswerState::kTaken) {
    // The box keeps its own handle on the answer's file, emptied before the next test.
    process::Rewind(handles.answer);
    run.answer = process::OwnedHandle(process::DuplicateHandle(handles.answer));
  }
}

std::string ConfinedBox::TakeBreakage() { return std::exchange(breakage_, {}); }

}  // namespace runner
