#include "runner/seccomp_filter.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>

#include <string>

#include "process/process.h"

namespace runner {
namespace {

// clone() may make threads and processes, but no namespace of its own.
constexpr unsigned long kNamespaceFlags[] = {CLONE_NEWNS,  CLONE_NEWCGROUP, CLONE_NEWUTS,
                                             CLONE_NEWIPC, CLONE_NEWUSER,   CLONE_NEWPID,
                                             CLONE_NEWNET, CLONE_NEWTIME};

// The fcntl commands that set a record lock, classic or of the open file.
constexpr unsigned long kRecordLockCommands[] = {F_SETLK, F_SETLKW, F_OFD_SETLK, F_OFD_SETLKW};

bool DenyAll(scmp_filter_ctx filter) {
  for (const std::string_view name : DeniedSystemCalls()) {
    const int number = seccomp_syscall_resolve_name(std::string(name).c_str());
    // A call this machine's kernel headers do not know cannot be made here either.
    if (number == __NR_SCMP_ERROR) continue;
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), number, 0) != 0) return false;
  }
  for (const unsigned long flag : kNamespaceFlags) {
    const scmp_arg_cmp has_flag{0, SCMP_CMP_MASKED_EQ, flag, flag};
    if (seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, &has_flag) != 0) {
      return false;
    }
  }
  // clone3 passes its flags in memory, where no filter can read them; the C library then falls
  // back to clone, whose flags are checked above.
  if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0) return false;
  // A pipe enlarged beyond its 64 KiB holds memory of no process too.
  const scmp_arg_cmp is_set_pipe_size{1, SCMP_CMP_EQ, F_SETPIPE_SZ, 0};
  if (seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(fcntl), 1,
                             &is_set_pipe_size) != 0) {
    return false;
  }
  // A record lock of a file's byte range is kept by the kernel, and a file takes any number of
  // them: the box has none to give, as a system whose lock table is full (flock, one lock per
  // open file, stays).
  for (const unsigned long command : kRecordLockCommands) {
    const scmp_arg_cmp is_record_lock{1, SCMP_CMP_EQ, command, 0};
    if (seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(ENOLCK), SCMP_SYS(fcntl), 1,
                               &is_record_lock) != 0) {
      return false;
    }
  }
  // Pushing bytes into a terminal's input would type commands for whoever owns the terminal.
  const scmp_arg_cmp is_tiocsti{1, SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, TIOCSTI};
  return seccomp_rule_add_array(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ioctl), 1, &is_tiocsti) ==
         0;
}

}  // namespace

const std::vector<std::string_view>& DeniedSystemCalls() {
  static const auto* const names = new std::vector<std::string_view>{
      // Looking into or steering other processes.
      "ptrace", "process_vm_readv", "process_vm_writev", "kcmp", "pidfd_getfd",
      // Mounts and the file-system tree.
      "mount", "umount2", "pivot_root", "chroot", "mount_setattr", "move_mount", "open_tree",
      "fsopen", "fsconfig", "fsmount", "fspick", "name_to_handle_at", "open_by_handle_at",
      // Namespaces.
      "unshare", "setns",
      // Kernel keys, programs, modules and the machine itself.
      "keyctl", "add_key", "request_key", "bpf", "perf_event_open", "userfaultfd", "io_uring_setup",
      "io_uring_enter", "io_uring_register", "init_module", "finit_module", "delete_module",
      "kexec_load", "kexec_file_load", "reboot", "swapon", "swapoff", "acct", "quotactl", "syslog",
      "settimeofday", "clock_settime", "clock_adjtime", "adjtimex", "iopl", "ioperm",
      "lookup_dcookie", "vhangup", "nfsservctl",
      // Memory that belongs to no process, so that no count of a process's memory shows it:
      // System V shared memory, message queues and semaphores, memory files, and the buffers of
      // sockets of every family.
      "shmget", "shmat", "shmdt", "shmctl", "msgget", "msgsnd", "msgrcv", "msgctl", "semget",
      "semop", "semtimedop", "semctl", "memfd_create", "memfd_secret", "socket", "socketpair",
      // Pages handed to a pipe by reference stay held by it once the program unmaps them, a
      // piece of a huge page holding the whole huge page; extended attributes are kept by the
      // file system beside its files, counted neither as their data nor as any process's.
      // Reading and removing attributes hold nothing and stay allowed. A watch on a file's
      // changes costs the kernel a kibibyte or so, and the box shows every file of /usr.
      "vmsplice", "setxattr", "lsetxattr", "fsetxattr", "setxattrat", "inotify_init",
      "inotify_init1", "inotify_add_watch"};
  return *names;
}

int MakeFilterProgram() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return -1;
  int program = -1;
  // A tree of the calls rather than a list: the kernel runs the filter through every call
  // number when it takes it, at each test's start, and a list is as long as the calls it denies.
  // A library that cannot build the tree builds the list, which denies the same.
  seccomp_attr_set(filter, SCMP_FLTATR_CTL_OPTIMIZE, 2);
  if (DenyAll(filter)) {
    program = process::MakeMemoryFile("box-filter");
    if (program >= 0 && seccomp_export_bpf(filter, program) != 0) {
      process::CloseHandle(program);
      program = -1;
    }
  }
  seccomp_release(filter);
  if (program >= 0) process::Rewind(program);
  return program;
}

}  // namespace runner
