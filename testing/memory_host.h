// A host that keeps its files in memory, for fuzz targets and benchmarks: no disk is touched, so
// a run costs only the kit's own work and a fuzz target can run thousands of inputs a second.
// Names match as the host spells them ("\" is "/"), exactly; a missing file is a missing
// directory (3) when no file lies in its directory. What the kit writes to standard output is
// kept for the caller, and reads can be cut short, so that any byte can fall on a block's edge.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scoped_host.h"
#include "textio/host.h"

namespace kit_testing {

class MemoryHost final : public textio::Host {
 public:
  /// Makes `bytes` readable under this name, replacing any file of that name.
  void AddFile(std::string_view kit_name, std::string bytes);
  /// The bytes of the file of this name, written or added; nullptr when there is none.
  const std::string* FindFile(std::string_view kit_name) const;
  /// How many files there are.
  std::size_t file_count() const { return files_.size(); }
  /// Standard output's bytes since the last call, which empties it.
  std::string TakeConsole();
  /// Every byte handed over by writes, to files and to standard output.
  std::size_t bytes_written() const { return bytes_written_; }
  /// 0: a read fills what it is given; otherwise it hands over at most `bytes` at a time.
  void SetReadChunk(std::size_t bytes) { read_chunk_ = bytes; }

  textio::HostOpen OpenForReading(std::string_view kit_name) override;
  textio::HostOpen OpenForWriting(std::string_view kit_name) override;
  textio::HostOpen OpenForUpdate(std::string_view kit_name) override;
  textio::HostTransfer Read(int handle, std::span<std::uint8_t> into) override;
  textio::IoCode Write(int handle, std::span<const std::uint8_t> bytes) override;
  textio::IoCode Close(int handle) override;
  textio::IoCode Sync(int handle) override;
  textio::IoCode Remove(std::string_view kit_name) override;
  textio::IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override;
  /// Directories are the prefixes of the files' names; there is none to make.
  textio::IoCode MakeDirectory(std::string_view kit_name) override;
  /// A file added or written is regular with one link; a prefix of one is a directory.
  textio::HostEntry Inspect(std::string_view kit_name, textio::HostLinks links) override;

 private:
  // Shared with the open files, so that a file removed while open stays readable, as on POSIX.
  using Bytes = std::shared_ptr<std::string>;

  struct OpenFile {
    Bytes bytes;  // nullptr: a free handle
    std::size_t position = 0;
  };

  textio::HostOpen Open(Bytes bytes, std::size_t position);
  OpenFile* Find(int handle);
  textio::IoCode MissingCode(const std::string& spelled) const;
  bool HoldsDirectory(std::string_view directory) const;

  std::map<std::string, Bytes, std::less<>> files_;
  std::vector<OpenFile> open_;  // indexed by handle - kFirstHandle
  std::string console_;
  std::size_t bytes_written_ = 0;
  std::size_t read_chunk_ = 0;
};

/// Makes a MemoryHost current for the lifetime of the guard.
using ScopedMemoryHost = ScopedHost<MemoryHost>;

}  // namespace kit_testing
