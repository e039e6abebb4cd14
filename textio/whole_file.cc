// The one way the kit replaces a file whole, and reads one whole, built on the current host's
// calls so that a test double can fail each of them.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "textio/durable_renames.h"
#include "textio/host.h"

namespace textio {
namespace {

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

IoCode Refuse(std::string_view kit_name, std::string_view reason) {
  NoteHostFailure(HostSpelling(kit_name), reason);
  return kAccessDenied;
}

// A device or a FIFO takes the bytes as they come; there is no old file to keep.
IoCode WriteInPlace(Host& host, std::string_view kit_name, std::string_view bytes) {
  const HostOpen opened = host.OpenForWriting(kit_name);
  if (opened.code != kNoError) return opened.code;
  const IoCode written = host.Write(opened.handle, BytesOf(bytes));
  const IoCode closed = host.Close(opened.handle);
  return written != kNoError ? written : closed;
}

// Removes what is left of the new file, keeping the note of the failure that came first.
void DiscardNewFile(Host& host, const std::string& new_name) {
  const HostFailure first = TakeHostFailure();
  const std::string name(first.name);
  const std::string reason(first.reason);
  static_cast<void>(host.Remove(new_name));
  static_cast<void>(TakeHostFailure());
  if (!name.empty() || !reason.empty()) NoteHostFailure(name, reason);
}

IoCode WriteNewFile(Host& host, const std::string& new_name, std::string_view bytes,
                    WholeWrite how) {
  const HostOpen opened = host.OpenForWriting(new_name);
  if (opened.code != kNoError) return opened.code;
  IoCode code = host.Write(opened.handle, BytesOf(bytes));
  // On the disk before it takes the name: a power cut leaves the old file or the whole new one.
  if (code == kNoError && how == WholeWrite::kDurable) code = host.Sync(opened.handle);
  const IoCode closed = host.Close(opened.handle);
  return code != kNoError ? code : closed;
}

// What stands in the file's place decides first: a directory or a read-only file is refused, a
// device or a FIFO is written in place; nothing when a new file beside it is to take its name.
std::optional<IoCode> WrittenWithoutNewFile(Host& host, std::string_view kit_name,
                                            std::string_view bytes) {
  const HostEntry target = host.Inspect(kit_name, HostLinks::kFollow);
  if (target.Is(HostKind::kDirectory)) return Refuse(kit_name, "it is a directory");
  if (target.Is(HostKind::kOther)) return WriteInPlace(host, kit_name, bytes);
  if (target.Is(HostKind::kRegular) && target.read_only) return Refuse(kit_name, kReadOnlyReason);
  return std::nullopt;
}

}  // namespace

std::string NewNameBeside(std::string_view kit_name) {
  static const std::uint64_t kThisProcess = [] {
    try {
      std::random_device source;
      return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    } catch (const std::exception&) {
      // No source of randomness: the clock and where the stack lies tell processes apart.
      const int here = 0;
      return static_cast<std::uint64_t>(
                 std::chrono::steady_clock::now().time_since_epoch().count()) ^
             reinterpret_cast<std::uintptr_t>(&here);
    }
  }();
  static std::atomic<std::uint64_t> written{0};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string unique;
  for (int shift = 60; shift >= 0; shift -= 4) unique += kDigits[(kThisProcess >> shift) & 0xF];
  return std::string(kit_name) + ".new-" + unique + "-" + std::to_string(written++);
}

IoCode WriteFileWhole(std::string_view kit_name, std::string_view bytes, WholeWrite how) {
  Host& host = CurrentHost();
  if (const std::optional<IoCode> code = WrittenWithoutNewFile(host, kit_name, bytes)) return *code;
  const std::string new_name = NewNameBeside(kit_name);
  IoCode code = WriteNewFile(host, new_name, bytes, how);
  if (code == kNoError) code = host.Rename(new_name, kit_name);
  if (code != kNoError) DiscardNewFile(host, new_name);
  return code;
}

IoCode WriteFileWholeLater(std::string_view kit_name, std::string_view bytes,
                           DurableRenames& renames, std::size_t tag) {
  Host& host = CurrentHost();
  if (const std::optional<IoCode> code = WrittenWithoutNewFile(host, kit_name, bytes)) return *code;
  const std::string new_name = NewNameBeside(kit_name);
  const IoCode code = WriteNewFile(host, new_name, bytes, WholeWrite::kAtomic);
  if (code != kNoError) {
    DiscardNewFile(host, new_name);
    return code;
  }
  renames.Hand(HostSpelling(new_name), HostSpelling(kit_name), tag);
  return kNoError;
}

std::optional<std::string> ReadFileWhole(std::string_view kit_name) {
  Host& host = CurrentHost();
  const HostOpen opened = host.OpenForReading(kit_name);
  std::optional<std::string> bytes;
  if (opened.code == kNoError) {
    bytes.emplace();
    std::array<std::uint8_t, 65536> block{};
    for (;;) {
      const HostTransfer got = host.Read(opened.handle, block);
      if (got.code != kNoError) bytes.reset();
      if (got.code != kNoError || got.bytes == 0) break;
      bytes->append(reinterpret_cast<const char*>(block.data()), got.bytes);
    }
    static_cast<void>(host.Close(opened.handle));
  }
  static_cast<void>(TakeHostFailure());
  return bytes;
}

}  // namespace textio
