// The one seam between the kit and the operating system for processes: starting a program with
// limits and an identity of its own, waiting for processes, ending them, reading the process
// table, and the memory files that carry bytes into and out of a box. Nothing outside this seam
// forks, executes, waits for, signals or inspects a process.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace process {

/// The exit status of a program that cannot be started, as a shell reports it.
inline constexpr int kCannotStart = 127;

/// Limits the started program gets (setrlimit); 0 leaves a limit as inherited.
struct Limits {
  std::int64_t address_space_bytes = 0;
  std::int64_t file_size_bytes = 0;
  std::int64_t processes = 0;  // processes and threads of the program's user at once
  std::int64_t open_files = 0;
  std::int64_t stack_bytes = 0;
  bool no_core_files = false;
  /// No POSIX message queue may hold a byte: their memory belongs to no process.
  bool no_message_queues = false;
};

/// A user and group that a program started as root runs as instead.
struct Identity {
  uid_t user = 0;
  gid_t group = 0;
};

/// A standard handle of the started program that is closed when it starts.
inline constexpr int kClosedHandle = -2;

struct StartRequest {
  /// command[0] is looked up in PATH when it holds no "/"; the rest are its arguments.
  std::vector<std::string> command;
  /// The program's current directory; empty: this process's.
  std::string directory;
  /// Standard input, output and error of the program; -1 is the null device, kClosedHandle none.
  int input = -1;
  int output = -1;
  int error = -1;
  /// Handles that stay open in the program at their numbers; every other one above 2 is closed.
  std::vector<int> kept_handles;
  std::optional<Identity> identity;
  Limits limits;
  /// The program leads a process group of its own.
  bool own_group = false;
  /// The program is killed when the process that started it ends.
  bool dies_with_parent = false;
  /// A handle on a control group's cgroup.procs, or -1: the program joins that group before it
  /// starts, so that everything it does is counted there from its first instruction.
  int group_handle = -1;
  /// The program gets no capability, ambient ones included, and can gain none: for a program
  /// started by a process that holds capabilities in its box.
  bool without_capabilities = false;
  /// A compiled system-call filter (the kernel's classic filter instructions, as libseccomp
  /// exports them), installed as the last step before the program executes; empty: none. A
  /// filter that cannot be installed is a program that cannot start.
  std::string_view system_call_filter;
  /// The program starts with SIGUSR1 blocked, so that a request to yield sent before it holds
  /// such requests waits for it (HoldYieldRequests) rather than ends it.
  bool yield_held = false;
};

struct Started {
  pid_t pid = -1;  // -1: the program is not running, and nothing of it is left to reap
  /// errno of a failed execution (its child already reaped) or of the failure to make a
  /// process; 0 when it runs.
  int exec_error = 0;
};

/// Starts the program and returns once it is executing or has failed to. Signals are unblocked
/// (but SIGUSR1 for yield_held) and at their defaults in the program.
Started Start(const StartRequest& request);

/// How a reaped process ended and what it and the children it reaped used.
struct Ended {
  pid_t pid = 0;
  bool signalled = false;
  int code = 0;  // exit status, or the signal number when signalled
  std::int64_t cpu_microseconds = 0;
  std::int64_t peak_resident_kib = 0;
};

/// Starts a copy of this process as the first process of a process namespace and a mount
/// namespace of its own: it runs `body` and ends with its result, and everything it starts ends
/// with it. Needs the right to make namespaces; only for a process of one thread. -1, with errno,
/// when it cannot be made.
pid_t StartInNewWorld(const std::function<int()>& body);

/// Makes this process the leader of a new session and process group.
void LeadNewSession();

/// Reaps one ended child, `pid` or any (-1), without waiting; nothing when none has ended.
std::optional<Ended> ReapIfEnded(pid_t pid = -1);
/// Waits for the child `pid`, or for any (-1), to end; nothing when there is no child left.
std::optional<Ended> WaitToEnd(pid_t pid = -1);

/// SIGKILL to one process, to a process group (group = true), or to every process this one may
/// signal but itself (pid = -1).
void Kill(pid_t pid, bool group = false);
/// SIGTERM, a request to end that a program may act on (a runner cleans its box up), to one
/// process or to a process group.
void AskToEnd(pid_t pid, bool group = false);
/// SIGINT, what Ctrl-C at a terminal sends, to one process.
/// Asks `pid` to yield (SIGUSR1): a runner that holds the request ends after its test at hand.
void AskToYield(pid_t pid);
void Interrupt(pid_t pid);
/// True while a process or group with this id exists.
bool Exists(pid_t pid, bool group = false);
/// Kills every child of this process still running, each with its process group, and reaps
/// every child until none is left; with BecomeReaperOfDescendants, the orphans they leave come
/// back and end too. True when some child was still running and had to be killed.
bool EndAllChildren();

/// Whether the signal is one that asks a process to stop (SIGINT, SIGTERM, SIGHUP): a process it
/// ended was stopped on request rather than crashed or killed.
bool IsStopSignal(int signal_number);

/// While an instance lives, the signals that ask this process to stop (SIGINT from Ctrl-C,
/// SIGTERM, SIGHUP) and SIGCHLD are held rather than delivered, so that a loop that waits for
/// children learns of a stop asked for between two of its waits.
class HeldStopSignals {
 public:
  HeldStopSignals();
  ~HeldStopSignals();
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;

  /// Waits until a held signal comes or `timeout` passes: true when one asked for a stop.
  bool WaitForStop(std::chrono::nanoseconds timeout);

 private:
  sigset_t held_{};
  sigset_t caller_mask_{};
};

/// Run as root: kills every process of the user `user` (SIGKILL, from a helper that takes on the
/// user's identity, so that nothing of another user is touched). False when it cannot.
bool KillEveryProcessOf(uid_t user);
/// The children of the process `pid` now, by their ids in this process's namespace; none when it
/// has ended or cannot be read.
std::vector<pid_t> ChildrenOf(pid_t pid);
/// The real user ids, from `first` to `last`, that some process runs as now.
std::vector<uid_t> UsersWithProcesses(uid_t first, uid_t last);
/// Orphaned descendants come back to this process rather than to the system's first process.
void BecomeReaperOfDescendants();
/// Keeps other processes of the same user from reading this one's memory or handles.
void ForbidInspection();
/// What the children reaped by this process so far used, all together.
Ended ReapedChildrenUsage();

/// A handle that becomes readable when the process `pid`, a child, ends; -1 when none can be made.
int OpenEndHandle(pid_t pid);
enum class Awaited { kEnded, kHungUp, kTimedOut };
/// Waits until the process behind `end_handle` (from OpenEndHandle) ends, or every writer of the
/// pipe behind `pipe_handle` has closed it (what it holds is not read), or `timeout` passes; a
/// negative timeout waits without end.
Awaited AwaitEndOrHangUp(int end_handle, int pipe_handle, std::chrono::milliseconds timeout);

/// Waits until one of `handles` is readable or `timeout` passes; returns the readable ones.
std::vector<int> WaitForReadable(std::span<const int> handles, std::chrono::milliseconds timeout);

void CloseHandle(int handle);

/// A handle that this object alone closes, when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(int handle) : handle_(handle) {}
  ~OwnedHandle() { CloseHandle(handle_); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      CloseHandle(handle_);
      handle_ = other.handle_;
      other.handle_ = -1;
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  int get() const { return handle_; }
  explicit operator bool() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
};

/// A pipe; both ends close on execution unless kept.
struct Pipe {
  int read = -1;
  int write = -1;
};
Pipe MakePipe();
/// Makes reads on the handle wait for bytes, as a pipe's reading end made by MakePipe does not.
void MakeBlocking(int handle);
/// Lets the pipe hold `bytes` (the host may allow less); false when it cannot grow.
bool EnlargePipe(int handle, std::size_t bytes);
/// A channel that carries handles from one process to another: `write` sends, `read` receives
/// (a pair of connected local sockets, since only a socket carries a handle); both ends close on
/// execution unless kept. Both -1 when none can be made.
Pipe MakeHandleChannel();
/// Sends a copy of `handle` through the channel's sending end; false when the other side is gone.
bool SendHandle(int channel, int handle);
/// Waits for the next handle sent through the channel's receiving end and returns it (closing
/// on execution); -1 when the sender is gone or what came was no handle.
int ReceiveHandle(int channel);
/// Reads what is there without waiting; empty at the end or when nothing is waiting.
/// At most `at_most` bytes, so that a writer that keeps up cannot keep the reader reading.
std::string ReadAvailable(int handle, std::size_t at_most = SIZE_MAX);
/// Reads to the end.
std::string ReadAll(int handle);
/// Writes all bytes; false when the other side is gone.
bool WriteAll(int handle, std::string_view bytes);

/// A file in memory, not in any directory: it carries a test input into a box and an answer out.
/// Its handle closes on execution unless kept. -1 when none can be made.
int MakeMemoryFile(std::string_view name);
/// Rewinds the handle to the file's start.
void Rewind(int handle);
/// Empties the file behind the handle and rewinds it; false when it cannot be emptied.
bool EmptyFile(int handle);
/// Writes every byte from `from`'s place to its end into `to`; false when either side fails.
bool CopyToEnd(int from, int to);
/// A second handle on what `handle` holds, sharing its place; closes on execution. -1 on failure.
int DuplicateHandle(int handle);
/// A write to a pipe whose reader is gone fails rather than ending this process.
void IgnoreBrokenPipes();
/// A write past this process's file-size limit fails rather than ending this process.
void IgnoreFileSizeSignal();

/// A handle for writing a program's output to the file, created or emptied (permission bits 0644
/// less the umask); it closes on execution unless kept. -1 with errno set when it cannot be opened.
int OpenOutputFile(const std::string& path);

/// The path of this process's own executable.
std::string OwnExecutable();

/// One process as the kernel's process table shows it.
struct ProcessSample {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  std::int64_t own_ticks = 0;       // user + system time of the process itself
  std::int64_t children_ticks = 0;  // of the children it has reaped
  std::int64_t resident_pages = 0;
  std::int64_t threads = 0;
  /// The process's main thread has ended (a zombie), which its line shows with no memory while
  /// other threads of it live on and hold all of it.
  bool ended_leader = false;
  /// Whose files in the process table show the process's memory: its own id, or the id of one of
  /// its threads that lives on when its main thread has ended.
  pid_t memory_id = 0;
};

/// The process as the table shows it now, its memory read from a living thread when its main
/// thread has ended; nothing when it has ended.
std::optional<ProcessSample> SampleOf(pid_t pid);

/// The process's proportional set size in KiB: a page shared by several processes counts a
/// share in each, so that their sum counts it once. Nothing when it has ended.
std::optional<std::int64_t> ProportionalSetKib(pid_t pid);

/// Parses the text of /proc/<pid>/stat; nothing when it is cut short or malformed. The command
/// name in parentheses may itself hold blanks and parentheses.
std::optional<ProcessSample> ParseProcessSample(pid_t pid, std::string_view stat_line);
/// The process ids of a list the kernel writes (a group's cgroup.procs, a task's children):
/// numbers apart by blanks or line ends; anything else is passed over.
std::vector<pid_t> ParseProcessIds(std::string_view list);

/// Reads the process table again and again while one run goes on. Processes seen once that
/// are no members are not read again (the id reused by a new process is noticed), so a look
/// costs one read of the table's directory on a busy machine.
class ProcessTable {
 public:
  /// Members are processes of the group `root` (by_descent false), or `root` and every process
  /// descended from it (by_descent true).
  ProcessTable(pid_t root, bool by_descent) : root_(root), by_descent_(by_descent) {}
  std::vector<ProcessSample> Members();

 private:
  pid_t root_;
  bool by_descent_;
  // The table's entry of each process seen, by id; the entry's inode changes when an id is reused.
  std::unordered_map<pid_t, ino_t> outsiders_;
  std::unordered_map<pid_t, ino_t> members_;
};

/// The arguments the process was started with, joined by spaces; empty when it has ended.
std::string CommandLine(pid_t pid);

std::int64_t TicksPerSecond();
std::int64_t PageBytes();

}  // namespace process
