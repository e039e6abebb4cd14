/*
 * Each override first asks Due whether the planted failure falls on this call, and otherwise hands
 * the call to the operating system's host. FailCall and FailCallOn fill the same fields, so one
 * failure is planted at a time and a new one replaces the old. Except in Close, a call made to
 * fail never reaches the system, so a failed write or remove leaves the disk as it was.
 */
#include "testing/failing_host.h"

namespace kit_testing {
namespace {

// As the operating system's host maps each call's failures.
textio::HostAccess AccessOf(HostCall call) {
  switch (call) {
    case HostCall::kOpenForWriting:
    case HostCall::kWrite:
    case HostCall::kClose:
    case HostCall::kSync:
    case HostCall::kRemove:
    case HostCall::kRename:
    case HostCall::kMakeDirectory:
      return textio::HostAccess::kWrite;
    // Opening for update is mapped here with the reads and looks; a call added to HostCall lands
    // here too until it gets a case above.
    default:
      return textio::HostAccess::kRead;
  }
}

textio::Host& System() { return textio::OperatingSystemHost(); }

}  // namespace

void FailingHost::FailCall(HostCall call, int error_number, int skip) {
  call_ = call;
  error_number_ = error_number;
  skip_ = skip;
  name_ending_.clear();
}

void FailingHost::FailCallOn(HostCall call, int error_number, std::string name_ending) {
  // FailCall must come first, since it clears name_ending_. Read, Write, Close and Sync give Due
  // no name, so with a non-empty ending a failure planted on them never comes due.
  FailCall(call, error_number);
  name_ending_ = std::move(name_ending);
}

std::optional<textio::IoCode> FailingHost::Due(HostCall call, std::string_view name) {
  if (skip_ < 0 || call != call_ || !name.ends_with(name_ending_)) return std::nullopt;
  // Only calls that match in kind and name count down. With skip 2, two matching calls take skip_
  // to 1 and 0 and pass; the third takes it to -1 and fails, and -1 then lets everything through.
  if (skip_-- > 0) return std::nullopt;
  return textio::HostErrorCode(error_number_, AccessOf(call), true);
}

textio::HostOpen FailingHost::OpenForReading(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForReading, kit_name)) return {-1, *code};
  return System().OpenForReading(kit_name);
}

textio::HostOpen FailingHost::OpenForWriting(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForWriting, kit_name)) return {-1, *code};
  return System().OpenForWriting(kit_name);
}

textio::HostOpen FailingHost::OpenForUpdate(std::string_view kit_name) {
  if (auto code = Due(HostCall::kOpenForUpdate, kit_name)) return {-1, *code};
  return System().OpenForUpdate(kit_name);
}

textio::HostTransfer FailingHost::Read(int handle, std::span<std::uint8_t> into) {
  if (auto code = Due(HostCall::kRead)) return {0, *code};
  return System().Read(handle, into);
}

textio::IoCode FailingHost::Write(int handle, std::span<const std::uint8_t> bytes) {
  if (auto code = Due(HostCall::kWrite)) return *code;
  return System().Write(handle, bytes);
}

textio::IoCode FailingHost::Close(int handle) {
  const textio::IoCode closed = System().Close(handle);
  // The handle is released even when the close is made to fail, as a host would do.
  if (auto code = Due(HostCall::kClose)) return *code;
  return closed;
}

textio::IoCode FailingHost::Sync(int handle) {
  if (auto code = Due(HostCall::kSync)) return *code;
  return System().Sync(handle);
}

textio::IoCode FailingHost::Remove(std::string_view kit_name) {
  if (auto code = Due(HostCall::kRemove, kit_name)) return *code;
  return System().Remove(kit_name);
}

textio::IoCode FailingHost::Rename(std::string_view from_kit_name, std::string_view to_kit_name) {
  // Only the new name is matched: an ending ".KI" fails a rename from "A.TMP" to "A.KI", but not
  // one from "A.KI" to "A.TMP".
  if (auto code = Due(HostCall::kRename, to_kit_name)) return *code;
  return System().Rename(from_kit_name, to_kit_name);
}

textio::IoCode FailingHost::MakeDirectory(std::string_view kit_name) {
  if (auto code = Due(HostCall::kMakeDirectory, kit_name)) return *code;
  return System().MakeDirectory(kit_name);
}

textio::HostEntry FailingHost::Inspect(std::string_view kit_name, textio::HostLinks links) {
  if (auto code = Due(HostCall::kInspect, kit_name)) return {.code = *code};
  return System().Inspect(kit_name, links);
}

bool FailingHost::IsDirectory(std::string_view kit_name) {
  // A bool has no room for the code, so the planted error number makes no difference here; asking
  // Due still uses the failure up.
  if (Due(HostCall::kIsDirectory, kit_name)) return false;
  return System().IsDirectory(kit_name);
}

textio::HostDirectory FailingHost::LookUpDirectory(std::string_view kit_name) {
  if (Due(HostCall::kLookUpDirectory, kit_name)) return {};
  return System().LookUpDirectory(kit_name);
}

}  // namespace kit_testing
