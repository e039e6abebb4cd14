// Test support: a guard that makes a host double current for its lifetime and restores the
// operating system's host when it goes.
#pragma once

#include "textio/host.h"

namespace kit_testing {

template <typename HostDouble>
class ScopedHost {
 public:
  ScopedHost() { textio::SetHost(&host_); }
  ~ScopedHost() { textio::SetHost(nullptr); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;
  HostDouble& operator*() { return host_; }
  HostDouble* operator->() { return &host_; }

 private:
  HostDouble host_;
};

}  // namespace kit_testing
