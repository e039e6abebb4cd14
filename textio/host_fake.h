// A host for tests that fails on demand: it passes every call to the operating system's host
// until a planted failure comes due, then fails that one call with the code the given errno
// maps to, exactly as the real host would report it.
#pragma once

#include <optional>

#include "textio/host.h"

namespace textio {

enum class HostCall { kOpenForReading, kOpenForWriting, kOpenForUpdate, kRead, kWrite, kClose };

class FailingHost final : public Host {
 public:
  /// The next `skip`+1-th call of this kind fails with `error_number`; later ones pass again.
  void FailCall(HostCall call, int error_number, int skip = 0);

  HostOpen OpenForReading(std::string_view kit_name) override;
  HostOpen OpenForWriting(std::string_view kit_name) override;
  HostOpen OpenForUpdate(std::string_view kit_name) override;
  HostTransfer Read(int handle, std::span<std::uint8_t> into) override;
  IoCode Write(int handle, std::span<const std::uint8_t> bytes) override;
  IoCode Close(int handle) override;
  IoCode Remove(std::string_view kit_name) override;
  IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override;

 private:
  // The planted failure's code when this call is the one to fail.
  std::optional<IoCode> Due(HostCall call);

  HostCall call_ = HostCall::kRead;
  int error_number_ = 0;
  int skip_ = -1;  // -1: nothing planted
};

/// Makes a FailingHost current for the lifetime of the guard.
class ScopedFailingHost {
 public:
  ScopedFailingHost() { SetHost(&host_); }
  ~ScopedFailingHost() { SetHost(nullptr); }
  FailingHost& operator*() { return host_; }
  FailingHost* operator->() { return &host_; }

 private:
  FailingHost host_;
};

}  // namespace textio
