// Making written files durable without waiting for the disk. A file already written whole under a
// name of its own is handed over; a thread syncs it to the disk and only then gives it its final
// name, in the order the files were handed over. A sync writes everything the file system holds
// unwritten (the boxes' files too) and has the disk flush its cache, so the files handed over
// within a second share one: a file takes its name up to a second after it was handed over. The caller goes on meanwhile: a sync waits a
// millisecond and more for the disk, while the contest driver's boxes wait on it for their next
// pair. A power cut leaves a file under its final name only once its bytes are on the disk.
//
// The thread makes its own system calls and none through the host layer, whose notes belong to
// the caller's thread. With a test double as the current host, the files are synced and renamed
// on the caller's thread and through that host, so that a test can fail either step, batched as
// the thread batches them: the files handed over within a second of the last batch wait for the
// next look at the failures a second later, or for the finish.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace textio {

class DurableRenames {
 public:
  struct Failure {
    std::size_t tag = 0;
    std::string reason;  // "cannot sync results/anna/KELPA/result.new: no space left on the device"
  };

  DurableRenames() = default;
  /// Waits for every file handed over.
  ~DurableRenames();
  DurableRenames(const DurableRenames&) = delete;
  DurableRenames& operator=(const DurableRenames&) = delete;

  /// `written`, a file written whole, is synced to the disk and then renamed to `name`, replacing
  /// a file of that name. On a failure `written` is removed and the failure told with `tag`.
  void Hand(std::string written, std::string name, std::size_t tag);
  /// The failures since the last look, without waiting for the files still on their way.
  std::vector<Failure> TakeFailures();
  /// Waits until every file handed over is done; the failures not yet taken.
  std::vector<Failure> Finish();

 private:
  struct Handed {
    std::string written;
    std::string name;
    std::size_t tag = 0;
  };

  void Serve();
  // Syncs and renames the files handed over while a test double was the host.
  void ServeThroughHost();
  void Fail(const Handed& file, const std::string& reason);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Handed> queue_;
  // Once a second at most, so that the disk's writing does not hold up the boxes' own.
  static constexpr std::chrono::milliseconds kSyncInterval{1000};
  std::chrono::steady_clock::time_point last_sync_{};
  std::vector<Failure> failures_;
  // The caller's thread alone touches these two.
  std::vector<Handed> handed_through_host_;
  std::chrono::steady_clock::time_point last_host_batch_{};
  bool stopping_ = false;  // the thread ends once the queue is empty
  std::thread thread_;     // started with the first file
};

}  // namespace textio
