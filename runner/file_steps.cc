#include "runner/file_steps.h"

#include <string>

#include "process/process.h"
#include "textio/fatal_stop.h"
#include "textio/file_ops.h"
#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace runner {
namespace {

// A missing file is what these steps expect often (no stale answer, no answer written); any
// other code is a fault of the runner's own directory.
bool TakeMissingOrStop(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  const textio::IoCode code = textio::TakeIoError();
  if (code == textio::kFileNotFound) return true;
  if (code != textio::kNoError) textio::FatalStop(code, file, line);
  return false;
}

// Hands each block of the open `source` to `take`, until the end, a failed read (which sets the
// pending error) or `take` answers false. A test input can be hundreds of megabytes: it is never
// held whole.
template <typename Take>
void PassBlocks(textio::TextFile& source, Take take) {
  while (source.Refill()) {
    const std::string_view block(reinterpret_cast<const char*>(source.next()),
                                 static_cast<std::size_t>(source.end() - source.next()));
    source.ConsumeTo(source.end());
    if (!take(block)) return;
  }
}

}  // namespace

void CopyFile(std::string_view from, std::string_view to) {
  textio::TextFile source("the test input");
  textio::TextFile target("the program's input");
  textio::OpenForReading(source, from);
  textio::CheckIo();
  textio::OpenForWriting(target, to);
  textio::CheckIo();
  // A failed write stops the copy at once.
  PassBlocks(source, [&target](std::string_view block) {
    target.Put(block);
    return !textio::IoErrorPending();
  });
  textio::CheckIo();
  textio::CloseFile(target);
  textio::CheckIo();
  textio::CloseFile(source);
  textio::CheckIo();
}

int CopyIntoMemoryFile(std::string_view from, std::int64_t& bytes) {
  textio::TextFile source("the test input");
  textio::OpenForReading(source, from);
  textio::CheckIo();
  const int copy = process::MakeMemoryFile("test-input");
  if (copy < 0) textio::FatalStop(textio::kHeapOverflow);
  bytes = 0;
  PassBlocks(source, [copy, &bytes](std::string_view block) {
    if (!process::WriteAll(copy, block)) textio::FatalStop(textio::kHeapOverflow);
    bytes += static_cast<std::int64_t>(block.size());
    return true;
  });
  textio::CheckIo();
  textio::CloseFile(source);
  textio::CheckIo();
  process::Rewind(copy);
  return copy;
}

void WriteWholeFile(std::string_view role, std::string_view name, std::string_view bytes) {
  const std::string_view used = textio::UsedFileName(name);
  // Not synced: a test's files are made again whenever its run is, and a sync costs about as
  // much as the rest of the runner's work on a test.
  const textio::IoCode code = textio::WriteFileWhole(used, bytes, textio::WholeWrite::kAtomic);
  if (code != textio::kNoError) textio::SetFileError(code, "write", role, used);
  textio::CheckIo();
}

void WriteFileFrom(std::string_view role, std::string_view name, int from) {
  constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  textio::TextFile target(role);
  textio::OpenForWriting(target, name);
  textio::CheckIo();
  for (;;) {
    const std::string block = process::ReadAvailable(from, kBlockBytes);
    if (block.empty()) break;
    target.Put(block);
    textio::CheckIo();
  }
  textio::CloseFile(target);
  textio::CheckIo();
}

void EraseIfPresent(std::string_view name) {
  textio::EraseFile(name);
  TakeMissingOrStop();
}

bool MoveIfPresent(std::string_view from, std::string_view to) {
  textio::RenameFile(from, to);
  return !TakeMissingOrStop();
}

bool KeepOnlyPlainFile(std::string_view name) {
  const textio::HostEntry entry = textio::CurrentHost().Inspect(name, textio::HostLinks::kKeep);
  if (entry.Is(textio::HostKind::kMissing)) return false;
  if (entry.Is(textio::HostKind::kRegular) && entry.links == 1) return true;
  // A directory cannot pass for an answer, and removing its contents is not the runner's job.
  if (!entry.Is(textio::HostKind::kDirectory)) EraseIfPresent(name);
  return false;
}

}  // namespace runner
