#include "textio/durable_renames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "textio/host.h"

namespace textio {
namespace {

// Syncs the file systems that hold the files, each once: the errno of each file's sync, or 0.
// Every file was written whole before this began.
std::vector<int> SyncFileSystems(const std::vector<std::string>& files) {
  std::vector<int> errors(files.size(), 0);
  std::vector<std::pair<dev_t, int>> synced;  // a file system, and how its sync went
  for (std::size_t n = 0; n < files.size(); ++n) {
    const int handle = ::open(files[n].c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (handle < 0 || ::fstat(handle, &status) != 0) {
      errors[n] = errno;
      if (handle >= 0) ::close(handle);
      continue;
    }
    auto done = std::find_if(synced.begin(), synced.end(),
                             [&](const auto& entry) { return entry.first == status.st_dev; });
    if (done == synced.end()) {
      synced.emplace_back(status.st_dev, ::syncfs(handle) == 0 ? 0 : errno);
      done = synced.end() - 1;
    }
    errors[n] = done->second;
    ::close(handle);
  }
  return errors;
}

// The same through a test's host, whose planted failures a test provokes.
IoCode SyncThroughHost(Host& host, const std::string& written) {
  const HostOpen opened = host.OpenForReading(written);
  if (opened.code != kNoError) return opened.code;
  const IoCode synced = host.Sync(opened.handle);
  const IoCode closed = host.Close(opened.handle);
  return synced != kNoError ? synced : closed;
}

}  // namespace

DurableRenames::~DurableRenames() { static_cast<void>(Finish()); }

void DurableRenames::Hand(std::string written, std::string name, std::size_t tag) {
  Handed file{std::move(written), std::move(name), tag};
  if (&CurrentHost() != &OperatingSystemHost()) {
    handed_through_host_.push_back(std::move(file));
    return;
  }
  const std::lock_guard lock(mutex_);
  queue_.push_back(std::move(file));
  if (!thread_.joinable()) {
    // Signals stay with the caller: the thread is started with every one of them held.
    sigset_t all;
    sigset_t caller_mask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &caller_mask);
    thread_ = std::thread([this] { Serve(); });
    pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
  }
  changed_.notify_all();
}

std::vector<DurableRenames::Failure> DurableRenames::TakeFailures() {
  if (std::chrono::steady_clock::now() >= last_host_batch_ + kSyncInterval) ServeThroughHost();
  const std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

std::vector<DurableRenames::Failure> DurableRenames::Finish() {
  ServeThroughHost();
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  lock.lock();
  stopping_ = false;
  return std::exchange(failures_, {});
}

void DurableRenames::Serve() {
  for (;;) {
    std::deque<Handed> batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      // The files of the next interval share one sync; a finish takes them at once.
      changed_.wait_until(lock, last_sync_ + kSyncInterval, [this] { return stopping_; });
      batch.swap(queue_);
    }
    // One sync of each file system for all of them: a sync of each file on its own has the disk
    // flush its cache for each, and holds up every other writer of the same folders meanwhile
    // (measured: a contest of 400 fast pairs on 15 cores took half as long again).
    std::vector<std::string> written;
    for (const Handed& file : batch) written.push_back(file.written);
    const std::vector<int> errors = SyncFileSystems(written);
    last_sync_ = std::chrono::steady_clock::now();
    std::vector<Failure> failures;
    for (std::size_t n = 0; n < batch.size(); ++n) {
      const Handed& file = batch[n];
      std::string failure;
      if (errors[n] != 0) {
        failure = "cannot sync " + file.written + ": " + std::strerror(errors[n]);
      } else if (std::rename(file.written.c_str(), file.name.c_str()) != 0) {
        failure = "cannot rename " + file.written + " to " + file.name + ": " + std::strerror(errno);
      }
      if (failure.empty()) continue;
      ::unlink(file.written.c_str());
      failures.push_back({file.tag, failure});
    }
    const std::lock_guard lock(mutex_);
    failures_.insert(failures_.end(), failures.begin(), failures.end());
  }
}

void DurableRenames::ServeThroughHost() {
  if (handed_through_host_.empty()) return;
  Host& host = CurrentHost();
  for (const Handed& file : std::exchange(handed_through_host_, {})) {
    const IoCode synced = SyncThroughHost(host, file.written);
    static_cast<void>(TakeHostFailure());
    if (synced != kNoError) {
      Fail(file, "cannot sync " + file.written);
    } else if (host.Rename(file.written, file.name) != kNoError) {
      static_cast<void>(TakeHostFailure());
      Fail(file, "cannot rename " + file.written + " to " + file.name);
    }
  }
  last_host_batch_ = std::chrono::steady_clock::now();
}

void DurableRenames::Fail(const Handed& file, const std::string& reason) {
  static_cast<void>(CurrentHost().Remove(file.written));
  static_cast<void>(TakeHostFailure());
  const std::lock_guard lock(mutex_);
  failures_.push_back({file.tag, reason});
}

}  // namespace textio
