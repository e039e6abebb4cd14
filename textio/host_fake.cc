/*
 * Decides for each call whether a planted failure takes the place of the operating system's host.
 * The opens, Read and Write ask Due first and do not reach the real host when it answers with a
 * code, while Close asks only after the real close. Remove and Rename do not ask and pass straight
 * through. One plan is held at a time, so a second FailCall replaces the first.
 */
#include "textio/host_fake.h"

namespace textio {
namespace {

// The access changes the result for EIO alone, which HostErrorCode turns into kWriteFault for a
// write and kReadFault for a read.
HostAccess AccessOf(HostCall call) {
  return call == HostCall::kOpenForWriting || call == HostCall::kWrite ? HostAccess::kWrite
                                                                       : HostAccess::kRead;
}

}  // namespace

void FailingHost::FailCall(HostCall call, int error_number, int skip) {
  call_ = call;
  error_number_ = error_number;
  skip_ = skip;
}

std::optional<IoCode> FailingHost::Due(HostCall call) {
  if (skip_ < 0 || call != call_) return std::nullopt;
  // With a skip of 2 the counter reads 2 and 1 on the calls that pass and 0 on the one that fails,
  // which leaves it at -1 and so disarms the plan.
  if (skip_-- > 0) return std::nullopt;
  // The directory counts as existing, so a planted ENOENT gives kFileNotFound and not
  // kPathNotFound.
  return HostErrorCode(error_number_, AccessOf(call), true);
}

HostOpen FailingHost::OpenForReading(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForReading)) return {-1, *code};
  return OperatingSystemHost().OpenForReading(kit_name);
}

HostOpen FailingHost::OpenForWriting(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForWriting)) return {-1, *code};
  return OperatingSystemHost().OpenForWriting(kit_name);
}

HostOpen FailingHost::OpenForUpdate(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForUpdate)) return {-1, *code};
  return OperatingSystemHost().OpenForUpdate(kit_name);
}

HostTransfer FailingHost::Read(int handle, std::span<std::uint8_t> into) {
  if (auto code = Due(HostCall::kRead)) return {0, *code};
  return OperatingSystemHost().Read(handle, into);
}

IoCode FailingHost::Write(int handle, std::span<const std::uint8_t> bytes) {
  if (auto code = Due(HostCall::kWrite)) return *code;
  return OperatingSystemHost().Write(handle, bytes);
}

IoCode FailingHost::Close(int handle) {
  const IoCode closed = OperatingSystemHost().Close(handle);
  // The handle is released even when the close is made to fail, as a host would do.
  if (auto code = Due(HostCall::kClose)) return *code;
  return closed;
}

IoCode FailingHost::Remove(std::string_view kit_name) {
  return OperatingSystemHost().Remove(kit_name);
}

IoCode FailingHost::Rename(std::string_view from_kit_name, std::string_view to_kit_name) {
  return OperatingSystemHost().Rename(from_kit_name, to_kit_name);
}

}  // namespace textio
