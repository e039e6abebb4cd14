/*
 * Reads a file of fixed-size records through the host, with a stored handle telling whether it is
 * open. Opening sets the record size and restarts the byte count, a successful read fills one
 * whole record, and failures become pending errors rather than return values.
 */
#include "textio/record_file.h"

#include <cassert>
#include <cstdio>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace textio {

RecordFile::~RecordFile() {
  if (IsOpen()) static_cast<void>(CurrentHost().Close(handle_));
}

void OpenRecords(RecordFile& file, std::string_view name, std::size_t record_size) {
  if (file.IsOpen()) CloseFile(file);
  file.name_ = UsedFileName(name);
  const HostOpen opened = CurrentHost().OpenForUpdate(file.name_);
  if (opened.code != kNoError) {
    SetFileError(opened.code, "open", file.role_, file.name_);
    return;
  }
  file.handle_ = opened.handle;
  file.record_size_ = record_size;
  file.bytes_read_ = 0;
}

void ReadRecord(RecordFile& file, std::span<std::uint8_t> target) {
  assert(target.size() == file.record_size_ && "target must hold exactly one record");
  if (!file.IsOpen()) {
    SetFileError(kFileNotOpen, "read", file.role_, file.name_, "it is not open");
    return;
  }
  // The host may deliver fewer bytes than asked, so reading goes on until the record is full. In a
  // 25-byte file with 10-byte records, the third call gets 5, then 0, and reports 25 bytes.
  while (!target.empty()) {
    const HostTransfer got = CurrentHost().Read(file.handle_, target);
    if (got.code != kNoError) {
      SetFileError(got.code, "read", file.role_, file.name_);
      return;
    }
    if (got.bytes == 0) {
      char reason[64];
      std::snprintf(reason, sizeof reason, "it holds only %zu bytes", file.bytes_read_);
      SetFileError(kDiskReadError, "read", file.role_, file.name_, reason);
      return;
    }
    file.bytes_read_ += got.bytes;
    target = target.subspan(got.bytes);
  }
}

void CloseFile(RecordFile& file) {
  if (!file.IsOpen()) {
    SetFileError(kFileNotOpen, "close", file.role_, file.name_, "it is not open");
    return;
  }
  const IoCode code = CurrentHost().Close(file.handle_);
  // Cleared even after a failed close, so the destructor does not close the handle again.
  file.handle_ = -1;
  if (code != kNoError) SetFileError(code, "close", file.role_, file.name_);
}

}  // namespace textio
