#include "textio/record_file.h"

#include <cassert>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace textio {

RecordFile::~RecordFile() {
  if (IsOpen()) static_cast<void>(CurrentHost().Close(handle_));
}

void OpenRecords(RecordFile& file, std::string_view name, std::size_t record_size) {
  if (file.IsOpen()) CloseFile(file);
  const HostOpen opened = CurrentHost().OpenForUpdate(UsedFileName(name));
  if (opened.code != kNoError) {
    SetIoError(opened.code);
    return;
  }
  file.handle_ = opened.handle;
  file.record_size_ = record_size;
}

void ReadRecord(RecordFile& file, std::span<std::uint8_t> target) {
  assert(target.size() == file.record_size_ && "target must hold exactly one record");
  if (!file.IsOpen()) {
    SetIoError(kFileNotOpen);
    return;
  }
  while (!target.empty()) {
    const HostTransfer got = CurrentHost().Read(file.handle_, target);
    if (got.code != kNoError) {
      SetIoError(got.code);
      return;
    }
    if (got.bytes == 0) {
      SetIoError(kDiskReadError);
      return;
    }
    target = target.subspan(got.bytes);
  }
}

void CloseFile(RecordFile& file) {
  if (!file.IsOpen()) {
    SetIoError(kFileNotOpen);
    return;
  }
  const IoCode code = CurrentHost().Close(file.handle_);
  file.handle_ = -1;
  if (code != kNoError) SetIoError(code);
}

}  // namespace textio
