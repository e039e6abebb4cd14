// Record files: fixed-size binary records read from the start of an existing file that is
// opened with read and write access, so a read-only file cannot be opened as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace textio {

class RecordFile {
 public:
  RecordFile() = default;
  /// `role` names the file in reasons: "the stopwatch record". It must live for the whole run.
  explicit RecordFile(std::string_view role) : role_(role) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool IsOpen() const { return handle_ >= 0; }

 private:
  friend void OpenRecords(RecordFile&, std::string_view, std::size_t);
  friend void ReadRecord(RecordFile&, std::span<std::uint8_t>);
  friend void CloseFile(RecordFile&);

  int handle_ = -1;
  std::size_t record_size_ = 0;
  std::string_view role_ = "the file";
  std::string name_;
  std::size_t bytes_read_ = 0;
};

/// Opens an existing file for reading and writing; failures as for OpenForReading, and a
/// read-only file fails with code 5. An open record file is closed first.
void OpenRecords(RecordFile& file, std::string_view name, std::size_t record_size);
/// Reads the next record into `target` (record-size bytes), whether or not a code is pending.
/// Fewer bytes left than a record: code 100.
void ReadRecord(RecordFile& file, std::span<std::uint8_t> target);
/// Closes the file; a file that is not open sets code 103.
void CloseFile(RecordFile& file);

}  // namespace textio
