#include <signal.h>

#include <atomic>

#include "process/yield_request.h"

namespace process {
namespace {

// Set by the handler, read between two pieces of work: a lock-free atomic is safe in a handler.
std::atomic<bool> yield_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler sets it");

void TakeYieldRequest(int) { yield_requested.store(true); }

}  // namespace

void HoldYieldRequests() {
  struct sigaction action {};
  action.sa_handler = TakeYieldRequest;
  sigemptyset(&action.sa_mask);
  // Restarted, so that no read or wait of the runner's fails with EINTR for it.
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
  // A request that came before, held by whoever started this process, is taken now.
  sigset_t yield;
  sigemptyset(&yield);
  sigaddset(&yield, SIGUSR1);
  sigprocmask(SIG_UNBLOCK, &yield, nullptr);
}

bool YieldRequested() { return yield_requested.load(); }

}  // namespace process
