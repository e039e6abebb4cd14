// A host for the micro benchmarks that keeps files in memory: a read copies the next block of
// the named bytes as the operating system copies from its page cache, and written bytes are
// counted and dropped. A benchmark then times the kit's own work, not the disk.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "textio/host.h"

namespace bench {

class MemoryHost final : public textio::Host {
 public:
  /// Makes `bytes` readable under exactly this kit name ("mem\KELPA1.BE").
  void AddFile(const std::string& kit_name, std::string bytes);
  std::size_t bytes_written() const { return bytes_written_; }

  textio::HostOpen OpenForReading(std::string_view kit_name) override;
  textio::HostOpen OpenForWriting(std::string_view kit_name) override;
  textio::HostOpen OpenForUpdate(std::string_view kit_name) override;
  textio::HostTransfer Read(int handle, std::span<std::uint8_t> into) override;
  textio::IoCode Write(int handle, std::span<const std::uint8_t> bytes) override;
  textio::IoCode Close(int handle) override;
  textio::IoCode Remove(std::string_view kit_name) override;
  textio::IoCode Rename(std::string_view from_kit_name, std::string_view to_kit_name) override;

 private:
  struct OpenFile {
    bool open = false;
    const std::string* bytes = nullptr;  // nullptr: a file open for writing
    std::size_t position = 0;
  };

  std::map<std::string, std::string, std::less<>> files_;
  std::vector<OpenFile> open_;  // indexed by handle - kFirstHandle
  std::size_t bytes_written_ = 0;
};

/// Makes a MemoryHost current for the lifetime of the guard.
class ScopedMemoryHost {
 public:
  ScopedMemoryHost() { textio::SetHost(&host_); }
  ~ScopedMemoryHost() { textio::SetHost(nullptr); }
  ScopedMemoryHost(const ScopedMemoryHost&) = delete;
  ScopedMemoryHost& operator=(const ScopedMemoryHost&) = delete;
  MemoryHost* operator->() { return &host_; }

 private:
  MemoryHost host_;
};

}  // namespace bench
