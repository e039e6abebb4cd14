// The process seam on Linux.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

#include "process/process.h"

namespace process {
namespace {

constexpr int kFirstFreeHandle = STDERR_FILENO + 1;

std::int64_t Microseconds(const timeval& time) {
  return std::int64_t{time.tv_sec} * 1'000'000 + time.tv_usec;
}

Ended FromWait(pid_t pid, int status, const rusage& usage) {
  Ended ended;
  ended.pid = pid;
  ended.signalled = WIFSIGNALED(status);
  ended.code = ended.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  ended.cpu_microseconds = Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime);
  ended.peak_resident_kib = usage.ru_maxrss;
  return ended;
}

// Everything below runs in the child between vfork and exec, on the parent's memory while the
// parent waits: it calls only async-signal-safe functions, writes no memory of the parent's but
// errno, and never returns.

void SetLimit(int resource, std::int64_t value) {
  if (value <= 0) return;
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &limit);
}

void ApplyLimits(const Limits& limits) {
  SetLimit(RLIMIT_AS, limits.address_space_bytes);
  SetLimit(RLIMIT_FSIZE, limits.file_size_bytes);
  SetLimit(RLIMIT_NPROC, limits.processes);
  SetLimit(RLIMIT_NOFILE, limits.open_files);
  SetLimit(RLIMIT_STACK, limits.stack_bytes);
  const rlimit none{0, 0};
  if (limits.no_core_files) setrlimit(RLIMIT_CORE, &none);
  if (limits.no_message_queues) setrlimit(RLIMIT_MSGQUEUE, &none);
}

// Places `handle` (or the null device for -1) at `target`; a handle to be closed waits until
// every other one is placed, since the null device may have been opened at its number.
bool PlaceHandle(int handle, int target, int null_device) {
  if (handle == kClosedHandle) return true;
  const int from = handle < 0 ? null_device : handle;
  if (from == target) return fcntl(target, F_SETFD, 0) == 0;
  return dup2(from, target) == target;
}

// Closes every handle from kFirstFreeHandle up but the `kept` ones (sorted, distinct).
void CloseAllBut(const int* kept, std::size_t count) {
  unsigned next = kFirstFreeHandle;
  for (std::size_t i = 0; i < count; ++i) {
    const auto handle = static_cast<unsigned>(kept[i]);
    if (handle < next) continue;
    if (handle > next) close_range(next, handle - 1, 0);
    next = handle + 1;
  }
  close_range(next, ~0U, 0);
}

[[noreturn]] void Fail(int report, int error) {
  [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
  _exit(kCannotStart);
}

// Every capability goes, the ambient ones (which would pass execution) too, and none can come
// back through execution.
void DropCapabilities(int report) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 ||
      syscall(SYS_capset, &header, none) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    Fail(report, errno);
  }
}

// `open_handles` (sorted) are the request's kept handles and `report`; `filter` is the request's
// system-call filter, or none.
[[noreturn]] void BecomeProgram(const StartRequest& request, char* const* argv,
                                const int* open_handles, std::size_t open_count, pid_t parent,
                                int report, const sock_fprog* filter) {
  // "0" names the writing process itself.
  if (request.group_handle >= 0 && write(request.group_handle, "0", 1) != 1) Fail(report, errno);
  if (request.own_group) setpgid(0, 0);
  const int null_device = open("/dev/null", O_RDWR);
  if (null_device < 0) Fail(report, errno);
  const int standard[] = {request.input, request.output, request.error};
  for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
    if (!PlaceHandle(standard[target], target, null_device)) Fail(report, errno);
  }
  for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
    if (standard[target] == kClosedHandle) close(target);
  }
  if (!request.directory.empty() && chdir(request.directory.c_str()) != 0) Fail(report, errno);
  for (const int handle : request.kept_handles) fcntl(handle, F_SETFD, 0);
  CloseAllBut(open_handles, open_count);
  // The system calls themselves: the C library's wrappers would tell the parent's threads to
  // change their ids too, through the memory the child shares with them.
  if (request.identity) {
    if (syscall(SYS_setgroups, 0, nullptr) != 0 ||
        syscall(SYS_setgid, request.identity->group) != 0 ||
        syscall(SYS_setuid, request.identity->user) != 0) {
      Fail(report, errno);
    }
  }
  // After the change of identity, which clears the request: the parent may have ended before it
  // took effect, and then no signal would ever come.
  if (request.dies_with_parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kCannotStart);
  }
  ApplyLimits(request.limits);
  // Ignored signals stay ignored across execution; the program gets them at their defaults.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    signal(signal_number, SIG_DFL);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  if (request.yield_held) sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  if (request.without_capabilities) DropCapabilities(report);
  if (filter != nullptr) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, filter) != 0) {
      Fail(report, errno);
    }
  }
  execvp(argv[0], argv);
  Fail(report, errno);
}

}  // namespace

Started Start(const StartRequest& request) {
  if (request.command.empty() || request.command[0].empty()) return {-1, ENOENT};
  std::vector<char*> argv;
  argv.reserve(request.command.size() + 1);
  for (const std::string& word : request.command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The child reports a failure before or at execution through this pipe; a successful
  // execution closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  std::vector<int> open_handles = request.kept_handles;
  open_handles.push_back(report[1]);
  std::sort(open_handles.begin(), open_handles.end());
  open_handles.erase(std::unique(open_handles.begin(), open_handles.end()), open_handles.end());
  const pid_t parent = getpid();
  // The filter's instructions stay where the request holds them.
  const std::string_view filter_bytes = request.system_call_filter;
  sock_fprog filter{static_cast<unsigned short>(filter_bytes.size() / sizeof(sock_filter)),
                    reinterpret_cast<sock_filter*>(const_cast<char*>(filter_bytes.data()))};
  if (filter_bytes.size() % sizeof(sock_filter) != 0 ||
      filter_bytes.size() / sizeof(sock_filter) > BPF_MAXINSNS) {
    close(report[0]);
    close(report[1]);
    return {-1, EINVAL};
  }
  // vfork, not fork: the parent's page tables are not copied, which cost the contest driver, with
  // its few megabytes, half a millisecond a start. No signal handler may run in the child on the
  // parent's memory: all are held until the child has put them back to their defaults.
  sigset_t all;
  sigset_t caller_mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &caller_mask);
  const pid_t child = vfork();
  if (child == 0) {
    BecomeProgram(request, argv.data(), open_handles.data(), open_handles.size(), parent, report[1],
                  filter_bytes.empty() ? nullptr : &filter);
  }
  // The child's failed calls left their errno here.
  const int fork_error = child < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return {-1, fork_error};
  }
  // Both sides set the group, so that it exists before either of them goes on.
  if (request.own_group) setpgid(child, child);
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got != static_cast<ssize_t>(sizeof error) || error == 0) return {child, 0};
  // The child ended with kCannotStart at once; the caller has nothing of it to wait for.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return {-1, error};
}

std::optional<Ended> ReapIfEnded(pid_t pid) {
  int status = 0;
  rusage usage{};
  const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
  if (ended <= 0) return std::nullopt;
  return FromWait(ended, status, usage);
}

std::optional<Ended> WaitToEnd(pid_t pid) {
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  do {
    ended = wait4(pid, &status, 0, &usage);
  } while (ended < 0 && errno == EINTR);
  if (ended <= 0) return std::nullopt;
  return FromWait(ended, status, usage);
}

pid_t StartInNewWorld(const std::function<int()>& body) {
  // Without a new stack the child goes on from here on a copy of this process's memory, as after
  // fork.
  const long child =
      syscall(SYS_clone, CLONE_NEWPID | CLONE_NEWNS | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
  if (child == 0) _exit(body());
  return child < 0 ? -1 : static_cast<pid_t>(child);
}

void LeadNewSession() { setsid(); }

void Kill(pid_t pid, bool group) { kill(group ? -pid : pid, SIGKILL); }

void AskToEnd(pid_t pid, bool group) { kill(group ? -pid : pid, SIGTERM); }

void Interrupt(pid_t pid) { kill(pid, SIGINT); }

void AskToYield(pid_t pid) { kill(pid, SIGUSR1); }

bool Exists(pid_t pid, bool group) { return kill(group ? -pid : pid, 0) == 0 || errno != ESRCH; }

bool KillEveryProcessOf(uid_t user) {
  const pid_t helper = fork();
  if (helper < 0) return false;
  if (helper == 0) {
    // As the user, -1 reaches exactly the processes of that user, the helper itself spared.
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(1);
    kill(-1, SIGKILL);
    _exit(0);
  }
  int status = 0;
  while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BecomeReaperOfDescendants() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

void ForbidInspection() { prctl(PR_SET_DUMPABLE, 0); }

Ended ReapedChildrenUsage() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return FromWait(0, 0, usage);
}

int OpenEndHandle(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

Awaited AwaitEndOrHangUp(int end_handle, int pipe_handle, std::chrono::milliseconds timeout) {
  // No event asked of the pipe: a hang-up is told whatever is asked, its bytes are not.
  std::array<pollfd, 2> polled = {pollfd{end_handle, POLLIN, 0}, pollfd{pipe_handle, 0, 0}};
  const int milliseconds = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
  int count = 0;
  do {
    count = poll(polled.data(), polled.size(), milliseconds);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) return Awaited::kTimedOut;
  if (polled[0].revents != 0) return Awaited::kEnded;
  return Awaited::kHungUp;
}

std::vector<int> WaitForReadable(std::span<const int> handles, std::chrono::milliseconds timeout) {
  std::vector<pollfd> polled;
  for (const int handle : handles) {
    if (handle >= 0) polled.push_back({handle, POLLIN, 0});
  }
  std::vector<int> readable;
  const int count = poll(polled.data(), polled.size(), static_cast<int>(timeout.count()));
  if (count <= 0) return readable;
  for (const pollfd& entry : polled) {
    if (entry.revents != 0) readable.push_back(entry.fd);
  }
  return readable;
}

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {};
  // Only the reading end waits for nothing: the writer is a program that may expect to block.
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return {ends[0], ends[1]};
}

Pipe MakeHandleChannel() {
  int ends[2];
  // Messages, not a stream: each handle comes with a byte of its own and is never merged.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return {};
  return {ends[1], ends[0]};
}

namespace {

// A message of one byte with room for one handle beside it, as the handle channel carries them.
// It points into itself, so it stays where it was made.
struct HandleMessage {
  HandleMessage() {
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
  }
  HandleMessage(const HandleMessage&) = delete;
  HandleMessage& operator=(const HandleMessage&) = delete;

  char byte = 'h';
  iovec data{&byte, 1};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  msghdr message{};
};

}  // namespace

bool SendHandle(int channel, int handle) {
  HandleMessage sent_message;
  cmsghdr* const header = CMSG_FIRSTHDR(&sent_message.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &handle, sizeof(int));
  ssize_t sent = 0;
  do {
    sent = sendmsg(channel, &sent_message.message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == 1;
}

int ReceiveHandle(int channel) {
  HandleMessage received;
  ssize_t got = 0;
  do {
    got = recvmsg(channel, &received.message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return -1;
  const msghdr& message = received.message;
  const cmsghdr* const header = CMSG_FIRSTHDR(&message);
  if (header == nullptr || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
      header->cmsg_len != CMSG_LEN(sizeof(int)) || (message.msg_flags & MSG_CTRUNC) != 0) {
    return -1;
  }
  int handle = -1;
  std::memcpy(&handle, CMSG_DATA(header), sizeof(int));
  return handle;
}

void MakeBlocking(int handle) { fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK); }

bool EnlargePipe(int handle, std::size_t bytes) {
  return fcntl(handle, F_SETPIPE_SZ, static_cast<int>(bytes)) >= 0;
}

std::string ReadAvailable(int handle, std::size_t at_most) {
  std::string bytes;
  std::array<char, 65536> block{};
  while (bytes.size() < at_most) {
    const std::size_t wanted = std::min(block.size(), at_most - bytes.size());
    const ssize_t got = read(handle, block.data(), wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

std::string ReadAll(int handle) {
  std::string bytes;
  std::array<char, 65536> block{};
  for (;;) {
    const ssize_t got = read(handle, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      pollfd entry{handle, POLLIN, 0};
      poll(&entry, 1, -1);
      continue;
    }
    if (got <= 0) return bytes;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

bool WriteAll(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(handle, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void CloseHandle(int handle) {
  if (handle >= 0) close(handle);
}

int MakeMemoryFile(std::string_view name) {
  return memfd_create(std::string(name).c_str(), MFD_CLOEXEC);
}

void Rewind(int handle) { lseek(handle, 0, SEEK_SET); }

bool EmptyFile(int handle) { return ftruncate(handle, 0) == 0 && lseek(handle, 0, SEEK_SET) == 0; }

bool CopyToEnd(int from, int to) {
  std::array<char, 65536> block{};
  for (;;) {
    const ssize_t got = read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, std::string_view(block.data(), static_cast<std::size_t>(got)))) return false;
  }
}

int DuplicateHandle(int handle) { return fcntl(handle, F_DUPFD_CLOEXEC, 0); }

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

int OpenOutputFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::string OwnExecutable() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
}

std::string CommandLine(pid_t pid) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/cmdline", static_cast<int>(pid));
  const int handle = open(path.data(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return {};
  std::string line = ReadAll(handle);
  close(handle);
  // The arguments end each with a NUL.
  if (!line.empty() && line.back() == '\0') line.pop_back();
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

std::int64_t TicksPerSecond() {
  const long ticks = sysconf(_SC_CLK_TCK);
  return ticks > 0 ? ticks : 100;
}

std::int64_t PageBytes() {
  const long bytes = sysconf(_SC_PAGESIZE);
  return bytes > 0 ? bytes : 4096;
}

namespace {

// A stat line is about 300 bytes; the command name is at most 64.
constexpr std::size_t kStatBytes = 1024;

// Reads the kernel's line at `path` (/proc/<pid>/stat or a thread's).
std::optional<ProcessSample> ReadStatLine(pid_t pid, const char* path) {
  const int handle = open(path, O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  std::array<char, kStatBytes> text{};
  const ssize_t got = read(handle, text.data(), text.size());
  close(handle);
  if (got <= 0) return std::nullopt;
  return ParseProcessSample(pid, {text.data(), static_cast<std::size_t>(got)});
}

// A process whose main thread has ended shows no memory in its own line (the kernel reads it
// through the main thread), though its other threads hold all of it: the first of them that
// still shows some stands in for it.
void ReadMemoryOfLivingThread(ProcessSample& sample) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/task", static_cast<int>(sample.pid));
  DIR* tasks = opendir(path.data());
  if (tasks == nullptr) return;
  while (const dirent* entry = readdir(tasks)) {
    pid_t thread = 0;
    const std::string_view name = entry->d_name;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), thread);
    if (error != std::errc() || end != name.data() + name.size() || thread == sample.pid) continue;
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "/proc/%d/task/%d/stat", static_cast<int>(sample.pid),
                  static_cast<int>(thread));
    const std::optional<ProcessSample> seen = ReadStatLine(thread, line.data());
    if (seen && seen->resident_pages > 0) {
      sample.resident_pages = seen->resident_pages;
      sample.memory_id = thread;
      break;
    }
  }
  closedir(tasks);
}

// Reads /proc/<pid>/stat, the kernel's line for the process.
std::optional<ProcessSample> ReadSample(pid_t pid) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/stat", static_cast<int>(pid));
  std::optional<ProcessSample> sample = ReadStatLine(pid, path.data());
  if (sample && sample->ended_leader && sample->threads > 1) ReadMemoryOfLivingThread(*sample);
  return sample;
}

}  // namespace

std::optional<ProcessSample> SampleOf(pid_t pid) { return ReadSample(pid); }

std::optional<std::int64_t> ProportionalSetKib(pid_t pid) {
  std::array<char, 64> path{};
  std::snprintf(path.data(), path.size(), "/proc/%d/smaps_rollup", static_cast<int>(pid));
  const int handle = open(path.data(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  const std::string text = ReadAll(handle);
  close(handle);
  const std::size_t at = text.find("\nPss:");
  if (at == std::string::npos) return std::nullopt;
  std::size_t digits = at + 5;
  while (digits < text.size() && text[digits] == ' ') ++digits;
  std::int64_t kib = 0;
  const auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), kib);
  if (error != std::errc()) return std::nullopt;
  return kib;
}

namespace {

// The table's entries for processes are named by their ids; the others by words.
std::optional<pid_t> ProcessId(std::string_view name) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The children of this process that the process table lists, ended ones not yet reaped too.
std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> children;
  DIR* table = opendir("/proc");
  if (table == nullptr) return children;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(table)) {
    const std::optional<pid_t> pid = ProcessId(entry->d_name);
    if (!pid) continue;
    const std::optional<ProcessSample> sample = ReadSample(*pid);
    if (sample && sample->parent == self) children.push_back(*pid);
  }
  closedir(table);
  return children;
}

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t pid) {
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return {};
  const std::string text = ReadAll(handle);
  close(handle);
  return ParseProcessIds(text);
}

std::vector<uid_t> UsersWithProcesses(uid_t first, uid_t last) {
  std::vector<uid_t> users;
  DIR* table = opendir("/proc");
  if (table == nullptr) return users;
  std::array<char, 4096> text{};
  while (const dirent* entry = readdir(table)) {
    if (!ProcessId(entry->d_name)) continue;
    // The status, not the entry's owner: a process that forbids inspection shows as root's.
    const std::string path = std::string("/proc/") + entry->d_name + "/status";
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) continue;
    const ssize_t got = read(handle, text.data(), text.size() - 1);
    close(handle);
    if (got <= 0) continue;
    const std::string_view status(text.data(), static_cast<std::size_t>(got));
    const std::size_t at = status.find("\nUid:\t");
    if (at == std::string_view::npos) continue;
    uid_t user = 0;
    const char* digits = status.data() + at + 6;
    if (std::from_chars(digits, status.data() + status.size(), user).ec != std::errc()) continue;
    if (user >= first && user <= last &&
        std::find(users.begin(), users.end(), user) == users.end()) {
      users.push_back(user);
    }
  }
  closedir(table);
  return users;
}

bool EndAllChildren() {
  bool killed = false;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0) continue;
    if (ended < 0 && errno == ECHILD) return killed;
    if (ended < 0 && errno == EINTR) continue;
    // Some child still runs: kill each with its group, then wait for one to end, which may hand
    // this process the orphans it leaves.
    for (const pid_t child : OwnChildren()) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL);
      killed = true;
    }
    waitpid(-1, &status, 0);
  }
}

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

bool IsStopSignal(int signal_number) {
  return std::find(std::begin(kStopSignals), std::end(kStopSignals), signal_number) !=
         std::end(kStopSignals);
}

HeldStopSignals::HeldStopSignals() {
  sigemptyset(&held_);
  sigaddset(&held_, SIGCHLD);
  for (const int number : kStopSignals) sigaddset(&held_, number);
  sigprocmask(SIG_BLOCK, &held_, &caller_mask_);
}

HeldStopSignals::~HeldStopSignals() { sigprocmask(SIG_SETMASK, &caller_mask_, nullptr); }

bool HeldStopSignals::WaitForStop(std::chrono::nanoseconds timeout) {
  const auto nanoseconds = std::max<std::int64_t>(timeout.count(), 0);
  const timespec wait_time{static_cast<time_t>(nanoseconds / 1'000'000'000),
                           static_cast<long>(nanoseconds % 1'000'000'000)};
  const int signal_number = sigtimedwait(&held_, nullptr, &wait_time);
  return IsStopSignal(signal_number);
}

std::vector<ProcessSample> ProcessTable::Members() {
  std::vector<ProcessSample> members;
  DIR* table = opendir("/proc");
  if (table == nullptr) return members;
  std::unordered_map<pid_t, ino_t> members_now;
  std::vector<std::pair<ProcessSample, ino_t>> undecided;
  const auto is_member_id = [&](pid_t pid) {
    return pid == root_ || members_now.count(pid) != 0 || members_.count(pid) != 0;
  };
  while (const dirent* entry = readdir(table)) {
    const std::optional<pid_t> pid = ProcessId(entry->d_name);
    if (!pid) continue;
    const auto outsider = outsiders_.find(*pid);
    if (outsider != outsiders_.end() && outsider->second == entry->d_ino) continue;
    const std::optional<ProcessSample> sample = ReadSample(*pid);
    if (!sample) continue;
    const bool member =
        by_descent_ ? *pid == root_ || is_member_id(sample->parent) : sample->group == root_;
    if (member) {
      members_now.emplace(*pid, entry->d_ino);
      members.push_back(*sample);
    } else {
      undecided.emplace_back(*sample, entry->d_ino);
    }
  }
  closedir(table);
  // A child listed before its parent is decided once the parent is known.
  for (bool changed = by_descent_; changed;) {
    changed = false;
    for (auto& [sample, entry] : undecided) {
      if (sample.pid == 0 || !is_member_id(sample.parent)) continue;
      members_now.emplace(sample.pid, entry);
      members.push_back(sample);
      sample.pid = 0;
      changed = true;
    }
  }
  for (const auto& [sample, entry] : undecided) {
    if (sample.pid != 0) outsiders_[sample.pid] = entry;
  }
  members_ = std::move(members_now);
  return members;
}

}  // namespace process
