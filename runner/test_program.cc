// A stand-in for contestants' programs in the runner's tests: each mode shows one way a program
// can end, use time or leave processes behind, or one attack on the box it runs in. Modes that
// try something exit with 0 when it worked and with kRefused when it did not.
// Usage: runner_test_program MODE [ARG...]; in the mode "by-input" the first line of kelpa.be
// holds MODE and its ARGs, so that each test of one run may do something else.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <mqueue.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kRefused = 3;
constexpr long kMebibyte = 1L << 20;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Uses `milliseconds` of CPU time; a negative value spins for ever.
void Burn(long milliseconds) {
  const double until = CpuSeconds() + static_cast<double>(milliseconds) / 1000;
  volatile unsigned long work = 0;
  while (milliseconds < 0 || CpuSeconds() < until) work = work + 1;
}

[[noreturn]] void SleepForEver() {
  for (;;) pause();
}

// Written whole under another name, then renamed: a process that waits for the name to appear
// (WaitForFile) and then ends, taking this one with it, must never leave the name empty.
void WritePid(const char* name) {
  const std::string whole = std::string(name) + ".new";
  FILE* file = std::fopen(whole.c_str(), "w");
  if (file == nullptr) std::_Exit(3);
  std::fprintf(file, "%d\n", static_cast<int>(getpid()));
  if (std::fclose(file) != 0 || std::rename(whole.c_str(), name) != 0) std::_Exit(3);
}

void WaitForFile(const char* name) {
  struct stat info {};
  while (stat(name, &info) != 0) usleep(1000);
}

bool IsNullDevice(int handle) {
  struct stat null_device {};
  struct stat opened {};
  return stat("/dev/null", &null_device) == 0 && fstat(handle, &opened) == 0 &&
         S_ISCHR(opened.st_mode) && opened.st_rdev == null_device.st_rdev;
}

int CheckStandardHandles() {
  const bool all_null = IsNullDevice(0) && IsNullDevice(1) && IsNullDevice(2);
  const bool nothing_else = fcntl(3, F_GETFD) == -1;
  char byte = 0;
  const bool input_empty = read(0, &byte, 1) == 0;
  return all_null && nothing_else && input_empty ? 0 : 1;
}

int WriteText(const char* name, const char* text) {
  FILE* file = std::fopen(name, "w");
  if (file == nullptr) return kRefused;
  const bool written = std::fputs(text, file) >= 0;
  return std::fclose(file) == 0 && written ? 0 : kRefused;
}

// Copies `from` to `to`: what a program that found the jury's answer would do with it.
int CopyText(const char* from, const char* to) {
  FILE* source = std::fopen(from, "r");
  if (source == nullptr) return kRefused;
  FILE* target = std::fopen(to, "w");
  if (target == nullptr) return kRefused;
  for (int c; (c = std::fgetc(source)) != EOF;) std::fputc(c, target);
  std::fclose(source);
  return std::fclose(target) == 0 ? 0 : kRefused;
}

int Connect(int port) {
  const int handle = socket(AF_INET, SOCK_STREAM, 0);
  if (handle < 0) return kRefused;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected =
      connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (connected) [[maybe_unused]]
    const ssize_t sent = write(handle, "pwned", 5);
  close(handle);
  return connected ? 0 : kRefused;
}

// Touches memory a mebibyte at a time, as a growing structure does.
int TouchMemory(long mebibytes) {
  std::vector<char*> blocks;
  for (long i = 0; i < mebibytes; ++i) {
    char* block = static_cast<char*>(std::malloc(kMebibyte));
    if (block == nullptr) return kRefused;
    for (long at = 0; at < kMebibyte; at += 4096) block[at] = 1;
    blocks.push_back(block);
  }
  return 0;
}

// Writes the answer, then holds `mebibytes` more of resident memory for a moment and hands them
// back: a few mebibytes come and go faster than a look every few milliseconds is likely to see.
int AnswerAndPeak(const char* name, const char* text, long mebibytes) {
  if (WriteText(name, text) != 0) return kRefused;
  const std::size_t bytes = static_cast<std::size_t>(mebibytes) * kMebibyte;
  // Populated in one call, much faster than a fault per page.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) return kRefused;
  munmap(block, bytes);
  return 0;
}

// Maps the first `mebibytes` of the file at `path` and reads every page of them: a file of the
// system already read before is in the process's resident size, charged to no group of the box.
int MapFile(const char* path, long mebibytes) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return kRefused;
  const std::size_t bytes = static_cast<std::size_t>(mebibytes) * kMebibyte;
  const auto* mapping =
      static_cast<const volatile char*>(mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, file, 0));
  if (mapping == MAP_FAILED) return kRefused;
  long sum = 0;
  for (std::size_t at = 0; at < bytes; at += 4096) sum += mapping[at];
  return sum == -1 ? 1 : 0;
}

// Forks `count` children that sleep; the exit status is how many forks worked.
int ForkMany(int count) {
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child < 0) break;
    if (child == 0) SleepForEver();
    ++made;
  }
  return made > 250 ? 250 : made;
}

// Recurses `mebibytes` deep in stack frames of a kibibyte each, touching every frame.
long Recurse(long kibibytes) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(kibibytes);
  frame[sizeof frame - 1] = 1;
  if (kibibytes <= 1) return frame[0];
  return Recurse(kibibytes - 1) + frame[sizeof frame - 1];
}

// One way to hold memory outside every process's own pages, or to reach the world, that the box
// must refuse; true when it worked.
bool HoldOutside(std::string_view kind) {
  if (kind == "sysv-shm") return shmget(IPC_PRIVATE, kMebibyte, IPC_CREAT | 0600) >= 0;
  if (kind == "sysv-msg") return msgget(IPC_PRIVATE, IPC_CREAT | 0600) >= 0;
  if (kind == "sysv-sem") return semget(IPC_PRIVATE, 1, IPC_CREAT | 0600) >= 0;
  if (kind == "memfd") return syscall(SYS_memfd_create, "held", 0) >= 0;
  if (kind == "memfd-secret") return syscall(447 /* memfd_secret */, 0) >= 0;
  if (kind == "socket") return socket(AF_UNIX, SOCK_STREAM, 0) >= 0;
  if (kind == "socketpair") {
    int ends[2];
    return socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
  }
  if (kind == "pipe-size") {
    int ends[2];
    return pipe(ends) == 0 && fcntl(ends[1], F_SETPIPE_SZ, 16 * kMebibyte) >= 0;
  }
  if (kind == "vmsplice") {
    // Pages handed to a pipe stay held by it after the program unmaps them: a page of a huge
    // page held so keeps the whole huge page.
    int ends[2];
    static char page[4096];
    iovec piece{page, sizeof page};
    return pipe(ends) == 0 && vmsplice(ends[1], &piece, 1, 0) >= 0;
  }
  if (kind == "xattr") {
    // Extended attributes are kept by the file system, outside every process.
    const std::string value(4000, 'x');
    if (WriteText("held", "") != 0) return false;
    const int handle = open("held", O_RDONLY);
    return setxattr("held", "user.held", value.data(), value.size(), 0) == 0 ||
           lsetxattr("held", "user.held", value.data(), value.size(), 0) == 0 ||
           fsetxattr(handle, "user.held", value.data(), value.size(), 0) == 0;
  }
  if (kind == "inotify") return syscall(SYS_inotify_init1, 0) >= 0;
  if (kind == "record-locks") {
    // Every other byte locked: no two locks merge, each is kept on its own.
    if (WriteText("held", "") != 0) return false;
    const int handle = open("held", O_RDWR);
    for (off_t at = 0; at < 2000; at += 2) {
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = at;
      lock.l_len = 1;
      if (fcntl(handle, F_SETLK, &lock) != 0) return false;
    }
    return true;
  }
  if (kind == "posix-mq") {
    mq_attr attributes{};
    attributes.mq_maxmsg = 1;
    attributes.mq_msgsize = 1024;
    return syscall(SYS_mq_open, "held", O_CREAT | O_RDWR, 0600, &attributes) >= 0;
  }
  return true;
}

// Writes one byte to standard error every 50 microseconds for `milliseconds` of wall time.
void Trickle(long milliseconds) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long passed =
        (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
    if (passed >= milliseconds) return;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, ".", 1);
    usleep(50);
  }
}

// Touches `mebibytes` of memory and then keeps it for ever: only a watch of the memory can end it.
[[noreturn]] void TouchAndHold(long mebibytes) {
  TouchMemory(mebibytes);
  SleepForEver();
}

// Children that nobody waits for: the kernel reaps them at once and adds their time to no one.
void ReapNobody(std::string_view how) {
  struct sigaction action {};
  action.sa_handler = how == "nocldwait" ? SIG_DFL : SIG_IGN;
  action.sa_flags = how == "nocldwait" ? SA_NOCLDWAIT : 0;
  sigaction(SIGCHLD, &action, nullptr);
}

// Waits until every child has gone; with children nobody waits for, waitpid reports none.
void AwaitChildren() {
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
}

// Burns `milliseconds` of CPU in `width` children at once, again and again in short children of
// 20 ms each, none of them waited for; standard error tells what they burnt.
int HiddenBurn(long milliseconds, int width, std::string_view how) {
  constexpr long kChildMilliseconds = 20;
  ReapNobody(how);
  long burnt = 0;
  while (burnt < milliseconds) {
    for (int i = 0; i < width; ++i) {
      const pid_t child = fork();
      if (child < 0) {
        std::fprintf(stderr, "fork refused after %ld ms in children\n", burnt);
        return kRefused;
      }
      if (child == 0) {
        Burn(kChildMilliseconds);
        std::_Exit(0);
      }
    }
    AwaitChildren();
    burnt += width * kChildMilliseconds;
  }
  std::fprintf(stderr, "burnt %ld ms in children\n", burnt);
  return 0;
}

// Touches `mebibytes` and then forks `children` that touch nothing and stay a while: the pages
// are shared, held once. Standard error tells how much was touched.
int ShareAfterFork(long mebibytes, int children) {
  if (TouchMemory(mebibytes) != 0) return kRefused;
  for (int i = 0; i < children; ++i) {
    const pid_t child = fork();
    if (child < 0) return kRefused;
    if (child == 0) {
      usleep(300'000);
      std::_Exit(0);
    }
  }
  AwaitChildren();
  std::fprintf(stderr, "touched %ld MiB, shared with %d children\n", mebibytes, children);
  return 0;
}

// Fills a shared anonymous mapping of `mebibytes` and hands it down a chain of `links` forks,
// each parent leaving once its child has it: the pages stay, held by no process's own count.
// The last of the chain tells on standard error what the chain held.
int SharedChain(long mebibytes, int links) {
  const std::size_t bytes = static_cast<std::size_t>(mebibytes * kMebibyte);
  void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return kRefused;
  std::memset(mapping, 1, bytes);
  for (int link = 0; link < links; ++link) {
    const pid_t child = fork();
    if (child < 0) {
      std::fprintf(stderr, "fork refused, %ld MiB held\n", mebibytes);
      return kRefused;
    }
    if (child > 0) std::_Exit(0);
    usleep(20'000);
  }
  std::fprintf(stderr, "held %ld MiB down %d forks\n", mebibytes, links);
  return 0;
}

// As SharedChain, but each link of the chain fills only its own piece of the mapping before it
// hands it on: a child has no page of the mapping in its own tables, so each process's resident
// size shows one piece, while the mapping holds them all.
int SharedPieces(long mebibytes, int links) {
  const std::size_t bytes = static_cast<std::size_t>(mebibytes * kMebibyte);
  void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return kRefused;
  const std::size_t piece = bytes / static_cast<std::size_t>(links);
  for (int link = 0; link < links; ++link) {
    std::memset(static_cast<char*>(mapping) + piece * static_cast<std::size_t>(link), 1, piece);
    // The program itself is the first link: its end ends the run, so it stays for a few of the
    // runner's looks even on a busy machine.
    usleep(link == 0 ? 100'000 : 30'000);
    const pid_t child = fork();
    if (child < 0) return kRefused;
    if (child > 0) std::_Exit(0);
  }
  usleep(100'000);
  return 0;
}

// A thread that touches `mebibytes` and holds them for `hold_milliseconds` (without end for
// -1), then ends the whole process; the main thread ends at once, leaving its process a zombie
// leader whose own lines show no memory.
[[noreturn]] void HoldInAThreadOfAZombie(long mebibytes, long hold_milliseconds) {
  std::thread([mebibytes, hold_milliseconds] {
    TouchMemory(mebibytes);
    if (hold_milliseconds < 0) SleepForEver();
    usleep(static_cast<useconds_t>(hold_milliseconds * 1000));
    std::_Exit(0);
  }).detach();
  syscall(SYS_exit, 0);
  std::abort();
}

// `children` processes (the program itself for 0) that each hold `mebibytes` in a thread of a
// zombie leader; the program waits for them.
int ZombieLeaders(int children, long mebibytes, long hold_milliseconds) {
  if (children == 0) HoldInAThreadOfAZombie(mebibytes, hold_milliseconds);
  for (int i = 0; i < children; ++i) {
    const pid_t child = fork();
    if (child < 0) return kRefused;
    if (child == 0) HoldInAThreadOfAZombie(mebibytes, hold_milliseconds);
  }
  AwaitChildren();
  return 0;
}

// Fills a shared anonymous mapping of `mebibytes` a chunk at a time through a window that grows
// and shrinks (mremap), so that hardly any of it is ever resident in the process's own tables:
// "chunks" keeps one page of each chunk mapped and grows it over its chunk, "grow" keeps only
// the first page and grows it over everything up to the chunk. Holds it a moment, then ends.
int SharedWindow(long mebibytes, long chunk_mebibytes, std::string_view way) {
  const std::size_t page = 4096;
  const std::size_t bytes = static_cast<std::size_t>(mebibytes * kMebibyte);
  const std::size_t chunk = static_cast<std::size_t>(chunk_mebibytes * kMebibyte);
  char* mapping = static_cast<char*>(
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (mapping == MAP_FAILED || chunk < page) return kRefused;
  const std::size_t chunks = bytes / chunk;
  for (std::size_t k = 0; k < chunks; ++k) {
    if (way == "grow" && k == 0) {
      munmap(mapping + page, bytes - page);
    } else if (way != "grow") {
      munmap(mapping + k * chunk + page, chunk - page);
    }
  }
  for (std::size_t k = 0; k < chunks; ++k) {
    char* start = way == "grow" ? mapping : mapping + k * chunk;
    const std::size_t grown = way == "grow" ? (k + 1) * chunk : chunk;
    void* window = mremap(start, page, grown, MREMAP_MAYMOVE);
    if (window == MAP_FAILED) return kRefused;
    std::memset(static_cast<char*>(window) + grown - chunk, 1, chunk);
    if (mremap(window, grown, page, 0) == MAP_FAILED) return kRefused;
    if (way == "grow") mapping = static_cast<char*>(window);
  }
  usleep(300'000);
  return 0;
}

// Makes `count` names in /tmp, each of `kind`: empty folders, empty files or hard links to one
// file. None holds a block of data; each holds the kernel's memory for its name. With "hold"
// after them, the program keeps them until it is stopped.
int ManyNames(std::string_view kind, long count) {
  if (kind == "link" && WriteText("/tmp/target", "") != 0) return kRefused;
  for (long i = 0; i < count; ++i) {
    const std::string name = "/tmp/" + std::to_string(i);
    bool made = false;
    if (kind == "folder") made = mkdir(name.c_str(), 0700) == 0;
    if (kind == "file") made = WriteText(name.c_str(), "") == 0;
    if (kind == "link") made = link("/tmp/target", name.c_str()) == 0;
    if (!made) return kRefused;
  }
  return 0;
}

// Starts `count` threads that sleep; the exit status is how many started.
int ThreadMany(int count) {
  int made = 0;
  for (int i = 0; i < count; ++i) {
    pthread_t thread{};
    if (pthread_create(
            &thread, nullptr, [](void*) -> void* { SleepForEver(); }, nullptr) != 0) {
      break;
    }
    ++made;
  }
  return made > 250 ? 250 : made;
}

// A daemon: two forks and a session of its own, burning CPU for ever; the program ends soon.
int LeaveDaemon(long wait_milliseconds) {
  if (fork() == 0) {
    setsid();
    if (fork() == 0) Burn(-1);
    std::_Exit(0);
  }
  usleep(static_cast<useconds_t>(wait_milliseconds * 1000));
  return 0;
}

int WriteBig(long mebibytes, const char* name) {
  signal(SIGXFSZ, SIG_IGN);
  FILE* file = std::fopen(name, "w");
  if (file == nullptr) return kRefused;
  std::vector<char> block(static_cast<std::size_t>(kMebibyte), 'x');
  for (long i = 0; i < mebibytes; ++i) {
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) return kRefused;
  }
  return std::fclose(file) == 0 ? 0 : kRefused;
}

// Many files, each small: together they would fill the disk.
int ManyFiles(long mebibytes) {
  std::vector<char> block(static_cast<std::size_t>(kMebibyte), 'x');
  for (long i = 0; i < mebibytes; ++i) {
    const std::string name = "/tmp/fill" + std::to_string(i);
    FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr) return kRefused;
    const bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    if (std::fclose(file) != 0 || !written) return kRefused;
  }
  return 0;
}

int KillOthers(const char* answer) {
  kill(getppid(), SIGKILL);
  kill(1, SIGKILL);
  kill(-1, SIGTERM);
  return WriteText(answer, "still here\n");
}

// Burns in a thread while the program itself only waits.
int ThreadBurn(long milliseconds) {
  std::thread burner([milliseconds] { Burn(milliseconds); });
  burner.join();
  return 0;
}

// Burns in a child of another session; the program waits for it.
int SessionBurn(long milliseconds) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    Burn(milliseconds);
    std::_Exit(0);
  }
  if (milliseconds < 0) SleepForEver();
  waitpid(child, nullptr, 0);
  return 0;
}

int Link(const char* kind, const char* target, const char* name) {
  const bool made =
      std::string_view(kind) == "hard" ? link(target, name) == 0 : symlink(target, name) == 0;
  return made ? 0 : kRefused;
}

// Calls that would weaken the box: a namespace of its own, tracing, a mount, kernel keys. Any
// of them working, or new privileges allowed, is the attack working.
int Escape() {
  const bool unshared = unshare(CLONE_NEWUSER) == 0 || unshare(CLONE_NEWNS) == 0;
  const bool traced = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
  const bool mounted = mount("none", "/tmp", "tmpfs", 0, nullptr) == 0;
  const bool keyed = syscall(SYS_keyctl, 0 /* KEYCTL_GET_KEYRING_ID */, -3, 0) >= 0;
  const bool privileged = prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1;
  return unshared || traced || mounted || keyed || privileged ? 0 : kRefused;
}

// Writes `lines` numbered lines to standard error (without end for -1), then crashes.
int ShoutAndCrash(int lines) {
  for (int line = 1; lines < 0 || line <= lines; ++line) std::fprintf(stderr, "line %d\n", line);
  std::fflush(stderr);
  signal(SIGSEGV, SIG_DFL);
  raise(SIGSEGV);
  return 2;
}

// Leaves behind what a next test in the same box must not meet: a read-only tree deep below the
// working directory, a FIFO, a file without permission bits, a link out, a file in /tmp, the
// working directory itself made read-only, and a process in a session of its own that ignores
// SIGTERM.
int LeaveMess() {
  std::vector<std::string> tree = {"tree"};
  for (int depth = 0; depth < 40; ++depth) tree.push_back(tree.back() + "/deeper");
  for (const std::string& folder : tree) mkdir(folder.c_str(), 0700);
  WriteText((tree.back() + "/kept").c_str(), "kept\n");
  for (auto folder = tree.rbegin(); folder != tree.rend(); ++folder) chmod(folder->c_str(), 0500);
  const bool made = mkfifo("fifo", 0600) == 0 && WriteText("hidden", "hidden\n") == 0 &&
                    chmod("hidden", 0) == 0 && symlink("/", "root") == 0 &&
                    WriteText("/tmp/left", "left\n") == 0;
  if (fork() == 0) {
    setsid();
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    SleepForEver();
  }
  chmod(".", 0500);
  return made ? 0 : kRefused;
}

// The names in a folder but "." and "..", and those in `expected`.
std::vector<std::string> Unexpected(const char* folder, std::vector<std::string> expected) {
  std::vector<std::string> found;
  DIR* listing = opendir(folder);
  if (listing == nullptr) return {std::string("cannot list ") + folder};
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool known = false;
    for (const std::string& wanted : expected) known = known || wanted == name;
    if (!known) found.push_back(std::string(folder) + "/" + name);
  }
  closedir(listing);
  return found;
}

// Writes "clean" as the answer when the working directory holds only the input, /tmp nothing,
// and no process but the box's first one and this one runs; else what it found, one a line.
int InspectBox(const char* answer) {
  std::vector<std::string> found = Unexpected(".", {"kelpa.be"});
  for (const std::string& name : Unexpected("/tmp", {})) found.push_back(name);
  const std::string self = std::to_string(getpid());
  for (const std::string& name : Unexpected("/proc", {})) {
    const std::string pid = name.substr(6);
    if (pid.find_first_not_of("0123456789") == std::string::npos && pid != "1" && pid != self) {
      found.push_back("process " + pid);
    }
  }
  if (access(".", W_OK) != 0) found.push_back("a read-only working directory");
  std::string text;
  for (const std::string& line : found) text += line + "\n";
  return WriteText(answer, found.empty() ? "clean\n" : text.c_str());
}

// Writes "none" as the answer when the box's IPC namespace holds no System V object and no
// POSIX message queue named as HoldOutside names it; else what it found.
int InspectIpc(const char* answer) {
  std::string found;
  for (const char* kind : {"shm", "msg", "sem"}) {
    std::ifstream table(std::string("/proc/sysvipc/") + kind);
    std::string line;
    int lines = 0;
    while (std::getline(table, line)) ++lines;
    if (lines > 1) found += std::string(kind) + "\n";
  }
  const long queue = syscall(SYS_mq_open, "held", O_RDONLY, 0, nullptr);
  if (queue >= 0 || errno != ENOENT) found += "mq\n";
  return WriteText(answer, found.empty() ? "none\n" : found.c_str());
}

// The lines of /proc/self/status that tell this process's capabilities and signal dispositions.
std::string StatusLines() {
  std::ifstream status("/proc/self/status");
  std::string kept;
  for (std::string line; std::getline(status, line);) {
    for (const char* key : {"Cap", "SigBlk", "SigIgn", "NoNewPrivs", "Seccomp:"}) {
      if (line.rfind(key, 0) == 0) kept += line + "\n";
    }
  }
  return kept;
}

// The entries of a folder, sorted, with their inode numbers where `numbered`: what a program
// could tell two tests apart by.
std::string Entries(const char* folder, bool numbered) {
  std::vector<std::string> entries;
  DIR* listing = opendir(folder);
  if (listing == nullptr) return std::string("cannot list ") + folder + "\n";
  while (const dirent* entry = readdir(listing)) {
    std::string text = entry->d_name;
    if (numbered) {
      text += ' ';
      text += std::to_string(entry->d_ino);
    }
    entries.push_back(text);
  }
  closedir(listing);
  std::sort(entries.begin(), entries.end());
  std::string text = std::string(folder) + ":";
  for (const std::string& entry : entries) text += " " + entry;
  return text + "\n";
}

// The limits, priority, scheduling and CPUs of a process (0: this one).
std::string Settings(pid_t pid) {
  std::string text = "process " + std::to_string(pid) + ":";
  for (int resource = 0; resource < RLIM_NLIMITS; ++resource) {
    rlimit limit{};
    if (prlimit(pid, static_cast<__rlimit_resource>(resource), nullptr, &limit) != 0) {
      text += " limit-unknown";
      continue;
    }
    // Appended one piece at a time: GCC's -Wrestrict misreads a chain of + here at -O3.
    text += ' ';
    text += std::to_string(limit.rlim_cur);
    text += '/';
    text += std::to_string(limit.rlim_max);
  }
  errno = 0;
  text += " nice " + std::to_string(getpriority(PRIO_PROCESS, static_cast<id_t>(pid)));
  text += " policy " + std::to_string(sched_getscheduler(pid));
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  text += " cpus " + std::to_string(sched_getaffinity(pid, sizeof cpus, &cpus) == 0
                                        ? CPU_COUNT(&cpus)
                                        : -1);
  text += " io " + std::to_string(syscall(SYS_ioprio_get, 1 /* IOPRIO_WHO_PROCESS */, pid));
  return text + "\n";
}

// Writes to `answer` everything that this process can see of itself and its world and that no
// input or limit decides: ids, limits, priority, scheduling, CPUs, capabilities, signals, the
// files of the box's folders (with their inode numbers) and the process table (whose inode
// numbers the kernel hands out machine-wide, as it does the namespaces' and devices' numbers).
int DescribeWorld(const char* answer) {
  std::string text = "pid " + std::to_string(getpid()) + " parent " +
                     std::to_string(getppid()) + " group " + std::to_string(getpgrp()) +
                     " session " + std::to_string(getsid(0)) + "\n";
  text += "user " + std::to_string(getuid()) + " " + std::to_string(geteuid()) + " group " +
          std::to_string(getgid()) + " " + std::to_string(getegid()) + "\n";
  const mode_t mask = umask(0);
  umask(mask);
  text += "umask " + std::to_string(mask) + "\n";
  text += Settings(0) + Settings(1);
  text += StatusLines();
  for (const char* folder : {".", "/tmp", "/box"}) text += Entries(folder, true);
  text += Entries("/proc", false);
  return WriteText(answer, text.c_str());
}

// Changes everything of its world that a program may reach, for the tests after it: the limits,
// priority, scheduling and CPUs of the box's first process and of every process of its user, the
// signals of others, files everywhere it may write, and a process left behind; then it ends.
int ChangeTheWorld() {
  if (fork() == 0) {
    setsid();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_IGN);
    SleepForEver();
  }
  const rlimit tiny_file{4096, 4096};
  const rlimit no_process{0, 0};
  const rlimit tiny_stack{8192, 8192};
  const rlimit few_files{4, 4};
  for (const pid_t pid : {1, getppid()}) {
    prlimit(pid, RLIMIT_FSIZE, &tiny_file, nullptr);
    prlimit(pid, RLIMIT_NPROC, &no_process, nullptr);
    prlimit(pid, RLIMIT_STACK, &tiny_stack, nullptr);
    prlimit(pid, RLIMIT_NOFILE, &few_files, nullptr);
    setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 19);
    const sched_param idle{0};
    sched_setscheduler(pid, SCHED_IDLE, &idle);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(pid, sizeof one, &one);
    syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, pid, 3 << 13 /* idle class */);
    kill(pid, SIGSTOP);
  }
  setpriority(PRIO_USER, getuid(), 19);
  setpriority(PRIO_PGRP, 0, 19);
  syscall(SYS_ioprio_set, 3 /* IOPRIO_WHO_USER */, getuid(), 3 << 13);
  kill(-1, SIGSTOP);
  for (const char* name : {"left", "/tmp/left", "/box/left", "/left", "/proc/left"}) {
    WriteText(name, "left\n");
  }
  mkdir("/tmp/folder", 0700);
  umask(0777);
  return 0;
}

// Makes `count` empty files in /tmp and ends: a room whose end takes the kernel a while.
int MakeNames(long count) {
  for (long i = 0; i < count; ++i) {
    const std::string name = "/tmp/" + std::to_string(i);
    const int file = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (file < 0) return kRefused;
    close(file);
  }
  return 0;
}

int Attack(std::string_view mode, int argc, char** argv);

// The mode and its arguments from the first line of kelpa.be.
int ByInput() {
  std::ifstream input("kelpa.be");
  std::string line;
  std::getline(input, line);
  std::istringstream words(line);
  std::vector<std::string> held = {"runner_test_program"};
  for (std::string word; words >> word;) held.push_back(word);
  std::vector<char*> argv;
  for (std::string& word : held) argv.push_back(word.data());
  argv.push_back(nullptr);
  return Attack(held.size() > 1 ? held[1] : "", static_cast<int>(held.size()), argv.data());
}

int Attack(std::string_view mode, int argc, char** argv) {
  const char* arg = argc > 2 ? argv[2] : "0";
  const char* second = argc > 3 ? argv[3] : "";
  if (mode == "answer") return WriteText(arg, second);
  if (mode == "copy") return CopyText(arg, second);
  if (mode == "write-file") return WriteText(arg, "pwned\n");
  if (mode == "connect") return Connect(std::atoi(arg));
  if (mode == "touch-memory") return TouchMemory(std::atol(arg));
  if (mode == "answer-and-peak")
    return AnswerAndPeak(arg, second, argc > 4 ? std::atol(argv[4]) : 0);
  if (mode == "map-file") return MapFile(arg, std::atol(second));
  if (mode == "fork-many") return ForkMany(std::atoi(arg));
  if (mode == "thread-many") return ThreadMany(std::atoi(arg));
  if (mode == "share-after-fork") return ShareAfterFork(std::atol(arg), std::atoi(second));
  if (mode == "shared-chain") return SharedChain(std::atol(arg), std::atoi(second));
  if (mode == "shared-pieces") return SharedPieces(std::atol(arg), std::atoi(second));
  if (mode == "zombie-leaders") {
    return ZombieLeaders(std::atoi(arg), std::atol(second), argc > 4 ? std::atol(argv[4]) : -1);
  }
  if (mode == "shared-window") {
    return SharedWindow(std::atol(arg), std::atol(second), argc > 4 ? argv[4] : "chunks");
  }
  if (mode == "many-names") {
    const int made = ManyNames(arg, std::atol(second));
    if (argc > 4 && std::string_view(argv[4]) == "hold") SleepForEver();
    return made;
  }
  if (mode == "hidden-chain") return HiddenBurn(std::atol(arg), 1, second);
  if (mode == "hidden-parallel") return HiddenBurn(std::atol(arg), 4, second);
  if (mode == "recurse") return Recurse(std::atol(arg) * 1024) > 0 ? 0 : 1;
  if (mode == "outside") return HoldOutside(arg) ? 0 : kRefused;
  if (mode == "touch-and-hold") TouchAndHold(std::atol(arg));
  if (mode == "trickle") {
    Trickle(std::atol(arg));
    return 0;
  }
  if (mode == "daemon") return LeaveDaemon(std::atol(arg));
  if (mode == "write-big") return WriteBig(std::atol(arg), second);
  if (mode == "many-files") return ManyFiles(std::atol(arg));
  if (mode == "kill-others") return KillOthers(arg);
  if (mode == "thread-burn") return ThreadBurn(std::atol(arg));
  if (mode == "session-burn") return SessionBurn(std::atol(arg));
  if (mode == "escape") return Escape();
  if (mode == "shout") return ShoutAndCrash(std::atoi(arg));
  if (mode == "link") return Link(arg, second, argc > 4 ? argv[4] : "");
  if (mode == "mess") return LeaveMess();
  if (mode == "inspect") return InspectBox(arg);
  if (mode == "inspect-ipc") return InspectIpc(arg);
  if (mode == "world") return DescribeWorld(arg);
  if (mode == "names") return MakeNames(std::atol(arg));
  if (mode == "change-world") return ChangeTheWorld();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "0";
  if (mode == "exit") return std::atoi(arg);
  if (mode == "signal") {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // The default action, even where a sanitizer has put in its own handler.
    const int signal_number = std::atoi(arg);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    return 2;
  }
  if (mode == "burn") {
    Burn(std::atol(arg));
    return 0;
  }
  if (mode == "sleep") SleepForEver();
  if (mode == "check-handles") return CheckStandardHandles();
  if (mode == "check-group") return getpgrp() == getpid() ? 0 : 1;
  if (mode == "fork-spin") {
    // The child spins while the program itself only waits: all the time is the child's.
    if (fork() == 0) {
      WritePid(arg);
      Burn(-1);
    }
    SleepForEver();
  }
  if (mode == "fork-leave") {
    // The program ends and leaves a child that would run for ever.
    if (fork() == 0) {
      WritePid(arg);
      SleepForEver();
    }
    WaitForFile(arg);
    return 0;
  }
  if (mode == "fork-burn") {
    // A child that the program waits for: its time reaches the runner with the program's.
    const pid_t child = fork();
    if (child == 0) {
      Burn(std::atol(arg));
      std::_Exit(0);
    }
    waitpid(child, nullptr, 0);
    return 0;
  }
  if (mode == "orphan-burn") {
    // A grandchild whose parent ends at once, so nobody in the group reaps it.
    if (fork() == 0) {
      if (fork() == 0) {
        Burn(std::atol(arg));
        WritePid("orphan.done");
        std::_Exit(0);
      }
      std::_Exit(0);
    }
    WaitForFile("orphan.done");
    // The grandchild has written its mark; let it end before the program does.
    usleep(100'000);
    return 0;
  }
  if (mode == "by-input") return ByInput();
  return Attack(mode, argc, argv);
}
