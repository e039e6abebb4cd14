/*
 * Keeps files in memory, in an ordered map from the host spelling of a name to shared bytes.
 * Directories are not stored: one exists as long as some file's name begins with it. An open
 * handle shares ownership of the bytes and has its own position, so it goes on working after
 * Remove or Rename. Writes to the standard output handle gather in console_ until TakeConsole
 * empties it.
 */
#include "testing/memory_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kit_testing {
namespace {

// Above standard input, output and error, as the operating system would hand them out.
constexpr int kFirstHandle = 3;

}  // namespace

void MemoryHost::AddFile(std::string_view kit_name, std::string bytes) {
  files_[textio::HostSpelling(kit_name)] = std::make_shared<std::string>(std::move(bytes));
}

const std::string* MemoryHost::FindFile(std::string_view kit_name) const {
  const auto found = files_.find(textio::HostSpelling(kit_name));
  return found == files_.end() ? nullptr : found->second.get();
}

std::string MemoryHost::TakeConsole() { return std::exchange(console_, std::string()); }

// `directory` ends with "/".
bool MemoryHost::HoldsDirectory(std::string_view directory) const {
  // Names that share a prefix are neighbours in the ordered map, so the first name not below the
  // prefix decides. The closing slash matters: "a/" matches "a/b" but not "ab".
  const auto next = files_.lower_bound(directory);
  return next != files_.end() && next->first.starts_with(directory);
}

textio::IoCode MemoryHost::MissingCode(const std::string& spelled) const {
  const std::size_t slash = spelled.find_last_of('/');
  if (slash == std::string::npos) return textio::kFileNotFound;
  const std::string_view directory(spelled.data(), slash + 1);
  // For a missing "a/b" the file is what is not found if anything else lies below "a/"; otherwise
  // it is the path.
  return HoldsDirectory(directory) ? textio::kFileNotFound : textio::kPathNotFound;
}

textio::HostOpen MemoryHost::Open(Bytes bytes, std::size_t position) {
  // A slot without bytes is a closed one. Slots are reused but not erased, because a handle is its
  // slot's index plus kFirstHandle, and erasing one would renumber the handles after it.
  auto free = std::find_if(open_.begin(), open_.end(), [](const OpenFile& f) { return !f.bytes; });
  if (free == open_.end()) free = open_.insert(open_.end(), OpenFile{});
  *free = OpenFile{std::move(bytes), position};
  return {kFirstHandle + static_cast<int>(free - open_.begin()), textio::kNoError};
}

MemoryHost::OpenFile* MemoryHost::Find(int handle) {
  const auto index = static_cast<std::size_t>(handle - kFirstHandle);
  // A handle below kFirstHandle wraps to a huge index in the cast above, so it is turned away
  // before the index is used. A closed slot has no bytes, so closing a handle twice fails the
  // second time.
  if (handle < kFirstHandle || index >= open_.size() || !open_[index].bytes) return nullptr;
  return &open_[index];
}

textio::HostOpen MemoryHost::OpenForReading(std::string_view kit_name) {
  const std::string spelled = textio::HostSpelling(kit_name);
  const auto found = files_.find(spelled);
  if (found == files_.end()) return {-1, MissingCode(spelled)};
  return Open(found->second, 0);
}

textio::HostOpen MemoryHost::OpenForWriting(std::string_view kit_name) {
  // Creates the entry when the name is new. No directory is checked, so opening for writing
  // succeeds under a path that held nothing before.
  Bytes& bytes = files_[textio::HostSpelling(kit_name)];
  // A new file rather than an emptied one: a reader still holding the old bytes keeps them.
  bytes = std::make_shared<std::string>();
  return Open(bytes, 0);
}

textio::HostOpen MemoryHost::OpenForUpdate(std::string_view kit_name) {
  const std::string spelled = textio::HostSpelling(kit_name);
  const auto found = files_.find(spelled);
  if (found == files_.end()) return {-1, MissingCode(spelled)};
  // Shares the bytes with the map, so what is written through this handle is seen at once by later
  // opens and by FindFile.
  return Open(found->second, 0);
}

textio::HostTransfer MemoryHost::Read(int handle, std::span<std::uint8_t> into) {
  OpenFile* const file = Find(handle);
  if (file == nullptr) return {0, textio::kGeneralFailure};
  // A non-zero read_chunk_ caps each read, so a caller gets short reads well before the end of the
  // file and has to keep asking.
  if (read_chunk_ != 0) into = into.first(std::min(into.size(), read_chunk_));
  // The inner min keeps the unsigned subtraction from wrapping. At the end of the file nothing is
  // left, and the read gives 0 bytes without an error.
  const std::size_t left = file->bytes->size() - std::min(file->position, file->bytes->size());
  const std::size_t count = std::min(into.size(), left);
  std::memcpy(into.data(), file->bytes->data() + file->position, count);
  file->position += count;
  return {count, textio::kNoError};
}

textio::IoCode MemoryHost::Write(int handle, std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (handle == textio::kStandardOutputHandle) {
    console_ += text;
  } else {
    OpenFile* const file = Find(handle);
    if (file == nullptr) return textio::kGeneralFailure;
    // Overwrites in place and grows at the end, since replace cuts its count to what is there:
    // "XY" written to "abcd" at position 1 gives "aXYd", at position 3 "abcXY".
    file->bytes->replace(std::min(file->position, file->bytes->size()), text.size(), text);
    file->position += text.size();
  }
  // Counts console and file output together; a write to a bad handle has returned before this.
  bytes_written_ += bytes.size();
  return textio::kNoError;
}

textio::IoCode MemoryHost::Close(int handle) {
  OpenFile* const file = Find(handle);
  if (file == nullptr) return textio::kGeneralFailure;
  *file = OpenFile{};
  return textio::kNoError;
}

textio::IoCode MemoryHost::Sync(int handle) {
  return Find(handle) == nullptr ? textio::kGeneralFailure : textio::kNoError;
}

// There is nothing to record, since a directory shows only through the files below it.
textio::IoCode MemoryHost::MakeDirectory(std::string_view /*kit_name*/) { return textio::kNoError; }

textio::HostEntry MemoryHost::Inspect(std::string_view kit_name, textio::HostLinks /*links*/) {
  const std::string spelled = textio::HostSpelling(kit_name);
  if (const auto found = files_.find(spelled); found != files_.end()) {
    return {.kind = textio::HostKind::kRegular, .links = 1, .bytes = found->second->size()};
  }
  // An empty name and "." stand for the root, which counts as a directory even when no file
  // exists.
  if (spelled.empty() || spelled == "." || HoldsDirectory(spelled + "/")) {
    return {.kind = textio::HostKind::kDirectory, .links = 1};
  }
  return {.code = MissingCode(spelled)};
}

textio::IoCode MemoryHost::Remove(std::string_view kit_name) {
  const std::string spelled = textio::HostSpelling(kit_name);
  if (files_.erase(spelled) == 0) return MissingCode(spelled);
  return textio::kNoError;
}

textio::IoCode MemoryHost::Rename(std::string_view from_kit_name, std::string_view to_kit_name) {
  const std::string from = textio::HostSpelling(from_kit_name);
  const auto found = files_.find(from);
  if (found == files_.end()) return MissingCode(from);
  // The bytes are taken out before the old entry is erased and the new one set, so renaming a file
  // to its own name keeps it. A file already under the new name is replaced.
  Bytes bytes = std::move(found->second);
  files_.erase(found);
  files_[textio::HostSpelling(to_kit_name)] = std::move(bytes);
  return textio::kNoError;
}

}  // namespace kit_testing
