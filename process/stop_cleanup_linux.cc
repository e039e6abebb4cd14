#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "process/stop_cleanup.h"

namespace process {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A group's processes die within milliseconds of cgroup.kill; its folders are removed once it
// is empty. Past 2 s (2000 tries, 1 ms apart) the process dies anyway: the next runner on the
// box number ends and removes what is left.
constexpr int kRemoveTries = 2000;
constexpr long kRetryNanoseconds = 1'000'000;

// What the handler reads: plain arrays, filled before a hold is marked used, so that a signal
// sees either no hold or a whole one. Program-wide because a signal handler reaches nothing else.
struct Hold {
  std::atomic<bool> used;
  char kill[PATH_MAX];
  char folders[kStopFolders][PATH_MAX];
  int folder_count;
  bool last_is_shared;  // the last folder is tried once
};
Hold holds[kStopGroups];
std::atomic<bool> installed{false};

bool CopyPath(const std::string& path, char (&into)[PATH_MAX]) {
  if (path.size() >= PATH_MAX) return false;
  memcpy(into, path.c_str(), path.size() + 1);
  return true;
}

void EndGroup(Hold& hold) {
  const int handle = open(hold.kill, O_WRONLY | O_CLOEXEC);
  if (handle >= 0) {
    static_cast<void>(write(handle, "1", 1));
    close(handle);
  }
  for (int f = 0; f < hold.folder_count; ++f) {
    const timespec pause{0, kRetryNanoseconds};
    // EBUSY while the group still holds a dying process; anything else will not change. A
    // shared folder that holds other runners' groups is EBUSY as long as they run.
    const bool once = hold.last_is_shared && f == hold.folder_count - 1;
    const int tries = once ? 1 : kRemoveTries;
    for (int t = 0; t < tries && rmdir(hold.folders[f]) != 0 && errno == EBUSY; ++t) {
      if (t + 1 < tries) nanosleep(&pause, nullptr);
    }
  }
}

void OnStop(int signal_number) {
  const int saved = errno;
  for (Hold& hold : holds) {
    if (hold.used.exchange(false)) EndGroup(hold);
  }
  errno = saved;
  // Dies of the signal as it would have: delivered once this handler returns.
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void InstallOnce() {
  if (installed.exchange(true)) return;
  for (const int signal_number : kStopSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
      continue;  // ignored or handled by the program: not ours to change
    }
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigfillset(&action.sa_mask);  // one stop at a time, whichever signal comes second
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

int RemoveOnStop(const std::string& group, const std::vector<std::string>& own_folders,
                 const std::string& shared_folder) {
  std::vector<std::string> folders = own_folders;
  if (!shared_folder.empty()) folders.push_back(shared_folder);
  if (folders.size() > static_cast<std::size_t>(kStopFolders)) return -1;
  InstallOnce();
  for (int n = 0; n < kStopGroups; ++n) {
    Hold& hold = holds[n];
    if (hold.used.load()) continue;
    bool fits = CopyPath(group + "/cgroup.kill", hold.kill);
    for (std::size_t f = 0; f < folders.size(); ++f)
      fits = fits && CopyPath(folders[f], hold.folders[f]);
    if (!fits) return -1;
    hold.folder_count = static_cast<int>(folders.size());
    hold.last_is_shared = !shared_folder.empty();
    hold.used.store(true);
    return n;
  }
  return -1;
}

void ReleaseOnStop(int hold) {
  if (hold >= 0 && hold < kStopGroups) holds[hold].used.store(false);
}

}  // namespace process
