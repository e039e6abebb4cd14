#include "textio/text_file.h"

#include <algorithm>
#include <cstring>

#include "textio/host.h"
#include "textio/io_error.h"

namespace textio {
std::string_view UsedFileName(std::string_view name) {
  return name.substr(0, std::min(name.size(), kMaxFileNameLength));
}

TextFile::~TextFile() {
  // Only a fatal stop or a test leaves a file open here; its held text is dropped on purpose.
  if (IsOpen() && handle_ != kStandardOutputHandle) {
    static_cast<void>(CurrentHost().Close(handle_));
  }
}

void TextFile::Attach(State state, int handle, std::string_view name) {
  // Never zeroed: only bytes the host has filled are ever looked at.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kTextBufferBytes);
  state_ = state;
  handle_ = handle;
  name_ = name;
  next_ = end_ = buffer_.get();
  held_ = 0;
  at_end_of_file_ = false;
}

void TextFile::Detach() {
  state_ = State::kClosed;
  handle_ = -1;
  next_ = end_ = buffer_.get();
  held_ = 0;
}

bool TextFile::Refill() {
  if (next_ < end_) return true;
  if (state_ != State::kReading) {
    SetIoError(kFileNotOpen);
    return false;
  }
  if (at_end_of_file_) return false;
  const HostTransfer got = CurrentHost().Read(handle_, {buffer_.get(), kTextBufferBytes});
  next_ = buffer_.get();
  end_ = next_ + got.bytes;
  if (got.code != kNoError) {
    SetIoError(got.code);
    return false;
  }
  at_end_of_file_ = got.bytes == 0;
  return !at_end_of_file_;
}

void TextFile::Put(std::string_view bytes) {
  if (state_ != State::kWriting) {
    SetIoError(kFileNotOpen);
    return;
  }
  while (!bytes.empty()) {
    if (held_ == kTextBufferBytes) HandOver();
    const std::size_t room = std::min(bytes.size(), kTextBufferBytes - held_);
    std::memcpy(buffer_.get() + held_, bytes.data(), room);
    held_ += room;
    bytes.remove_prefix(room);
  }
}

void TextFile::Put(char byte) { Put(std::string_view(&byte, 1)); }

void TextFile::EndWriteStep() {
  if (hands_over_each_step_) HandOver();
}

void TextFile::HandOver() {
  if (state_ != State::kWriting || held_ == 0) return;
  const IoCode code = CurrentHost().Write(handle_, {buffer_.get(), held_});
  held_ = 0;
  if (code != kNoError) SetIoError(code);
}

void OpenForReading(TextFile& file, std::string_view name) {
  if (file.IsOpen()) CloseFile(file);
  const HostOpen opened = CurrentHost().OpenForReading(UsedFileName(name));
  if (opened.code != kNoError) {
    SetIoError(opened.code);
    return;
  }
  file.Attach(TextFile::State::kReading, opened.handle, UsedFileName(name));
}

void OpenForWriting(TextFile& file, std::string_view name) {
  if (file.IsOpen()) CloseFile(file);
  const HostOpen opened = CurrentHost().OpenForWriting(UsedFileName(name));
  if (opened.code != kNoError) {
    SetIoError(opened.code);
    return;
  }
  file.Attach(TextFile::State::kWriting, opened.handle, UsedFileName(name));
}

void CloseFile(TextFile& file) {
  if (!file.IsOpen()) {
    SetIoError(kFileNotOpen);
    return;
  }
  if (file.state() == TextFile::State::kWriting) file.HandOver();
  if (file.handle_ == kStandardOutputHandle) return;  // standard output stays open all run
  const IoCode code = CurrentHost().Close(file.handle_);
  file.Detach();
  if (code != kNoError) SetIoError(code);
}

TextFile& StandardOutput() {
  static TextFile standard_output;
  if (!standard_output.IsOpen()) {
    standard_output.Attach(TextFile::State::kWriting, kStandardOutputHandle, "");
    standard_output.hands_over_each_step_ = true;
  }
  return standard_output;
}

}  // namespace textio
