/*
 * Serves named strings as files. Opening adds a table entry and returns its index plus 3 as the
 * handle; Read and Close turn the handle back into that index. Each entry has its own position, so
 * one file can be open twice independently.
 */
#include "bench/memory_host.h"

#include <algorithm>
#include <cstring>

namespace bench {
namespace {

// Above standard input, output and error, as the operating system would hand them out.
constexpr int kFirstHandle = 3;

}  // namespace

void MemoryHost::AddFile(const std::string& kit_name, std::string bytes) {
  files_[kit_name] = std::move(bytes);
}

textio::HostOpen MemoryHost::OpenForReading(std::string_view kit_name) {
  const auto found = files_.find(kit_name);
  if (found == files_.end()) return {-1, textio::kFileNotFound};
  // The pointer stays valid while other files are added, since a std::map does not move its
  // elements.
  open_.push_back({true, &found->second, 0});
  return {kFirstHandle + static_cast<int>(open_.size()) - 1, textio::kNoError};
}

textio::HostOpen MemoryHost::OpenForWriting(std::string_view) {
  open_.push_back({true, nullptr, 0});
  return {kFirstHandle + static_cast<int>(open_.size()) - 1, textio::kNoError};
}

// A missing name fails here instead of being created, and writes leave the stored bytes unchanged.
textio::HostOpen MemoryHost::OpenForUpdate(std::string_view kit_name) {
  return OpenForReading(kit_name);
}

textio::HostTransfer MemoryHost::Read(int handle, std::span<std::uint8_t> into) {
  OpenFile& file = open_.at(static_cast<std::size_t>(handle - kFirstHandle));
  if (file.bytes == nullptr) return {0, textio::kGeneralFailure};
  // At the end of the file this is 0, reported without an error.
  const std::size_t count = std::min(into.size(), file.bytes->size() - file.position);
  std::memcpy(into.data(), file.bytes->data() + file.position, count);
  file.position += count;
  return {count, textio::kNoError};
}

textio::IoCode MemoryHost::Write(int, std::span<const std::uint8_t> bytes) {
  bytes_written_ += bytes.size();
  return textio::kNoError;
}

textio::IoCode MemoryHost::Close(int handle) {
  // The entry is blanked, not erased: with 3 and 4 open, erasing 3 would shift the entry that 4
  // refers to.
  open_.at(static_cast<std::size_t>(handle - kFirstHandle)) = {};
  // Handles are reused once every file is closed, as a benchmark opens and closes in turn.
  if (std::all_of(open_.begin(), open_.end(), [](const OpenFile& f) { return !f.open; })) {
    open_.clear();
  }
  return textio::kNoError;
}

textio::IoCode MemoryHost::Remove(std::string_view) { return textio::kNoError; }

textio::IoCode MemoryHost::Rename(std::string_view, std::string_view) { return textio::kNoError; }

}  // namespace bench
