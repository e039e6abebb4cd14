// A host for tests that fails on demand: it passes every call to the operating system's host
// until a planted failure comes due, then fails that one call with the code the given errno
// maps to, exactly as the real host would report it. Every call of the host can be made to fail.
#pragma once

#include <optional>
#include <string>

#include "testing/scoped_host.h"
#include "textio/host.h"

namespace kit_testing {

enum class HostCall {
  kOpenForReading,
  kOpenForWriting,
  kOpenForUpdate,
  kRead,
  kWrite,
  kClose,
  kSync,
  kRemove,
  kRename,
  kMakeDirectory,
  kInspect,          // a failing look finds nothing, with the code
  kIsDirectory,      // a failing lookup finds no directory
  kLookUpDirectory,  // likewise
};

/// Every call, for tests that go through them all.
inline constexpr HostCall kEveryHostCall[] = {
    HostCall::kOpenForReading, HostCall::kOpenForWriting, HostCall::kOpenForUpdate,
    HostCall::kRead,           HostCall::kWrite,          HostCall::kClose,
    HostCall::kSync,           HostCall::kRemove,         HostCall::kRename,
    HostCall::kMakeDirectory,  HostCall::kInspect,        HostCall::kIsDirectory,
    HostCall::kLookUpDirectory};

class FailingHost final : public textio::Host {
 public:
  /// The next `skip`+1-th call of this kind fails with `error_number`; later ones pass again.
  void FailCall(HostCall call, int error_number, int skip = 0);
  /// The next call of this kind on a name that ends with `name_ending` (for a rename, the name
  /// it gives) fails with `error_number`: one file among many, whatever their order.
  void FailCallOn(HostCall call, int error_number, std::string name_ending);

  textio::HostOpen OpenForReading(std::string_view kit_name) override;
  textio::HostOpen OpenForWriting(std::string_view kit_name) override;
  textio::HostOpen OpenForUpdate(std::string_view kit_name) override;
  textio::HostTransfer Read(int handle, std::span<std::uint8_t> into) override;
  textio::IoCode Write(int handle, std::span<const std::uint8_t> bytes) override;
  textio::IoCode Close(int handle) override;
  textio::IoCode Sync(int handle) override;
  textio::IoCode Remove(std::string_view kit_name) override;
  textio::IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override;
  textio::IoCode MakeDirectory(std::string_view kit_name) override;
  textio::HostEntry Inspect(std::string_view kit_name, textio::HostLinks links) override;
  bool IsDirectory(std::string_view kit_name) override;
  textio::HostDirectory LookUpDirectory(std::string_view kit_name) override;

 private:
  // The planted failure's code when this call is the one to fail.
  std::optional<textio::IoCode> Due(HostCall call, std::string_view name = {});

  HostCall call_ = HostCall::kRead;
  int error_number_ = 0;
  int skip_ = -1;  // -1: nothing planted
  std::string name_ending_;  // empty: any name
};

/// Makes a FailingHost current for the lifetime of the guard.
using ScopedFailingHost = ScopedHost<FailingHost>;

}  // namespace kit_testing
