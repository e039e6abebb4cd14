/*
 * Buffers text files over the current host, with one buffer per file serving either reading or
 * writing. Opening attaches a handle and empties the buffer; readers consume from `next_` to
 * `end_` and call Refill for more, while writers collect bytes with Put until HandOver passes them
 * to the host. Failures are not returned but set as the pending I/O error with a note, so callers
 * must check that code. Standard output is a special case: it is handed over after each write
 * step, converted to UTF-8 on a terminal, and kept open by CloseFile.
 */
#include "textio/text_file.h"

#include <algorithm>
#include <cstring>

#include "textio/code_page.h"
#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/stop_reason.h"

namespace textio {
namespace {

constexpr std::string_view kNotOpen = "it is not open";

// Stays null until StandardOutput is first called, so the hand-over routines below do nothing,
// rather than open it, in a run that has printed nothing.
TextFile* standard_output_in_use = nullptr;

}  // namespace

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
  read_before_ = 0;
  at_end_of_file_ = false;
}

void TextFile::Detach() {
  state_ = State::kClosed;
  handle_ = -1;
  next_ = end_ = buffer_.get();
  held_ = 0;
}

// False means either the end of the file or a failure; only a failure sets a code. Unread bytes
// make it return true without touching the buffer.
bool TextFile::Refill() {
  if (next_ < end_) return true;
  if (state_ != State::kReading) {
    SetFileError(kFileNotOpen, "read", role_, name_, kNotOpen);
    return false;
  }
  if (at_end_of_file_) return false;
  const HostTransfer got = CurrentHost().Read(handle_, {buffer_.get(), kTextBufferBytes});
  // Counts the block about to be overwritten, so `end_` must still have its old value. The first
  // call after opening adds 0.
  read_before_ += static_cast<std::uint64_t>(end_ - buffer_.get());
  next_ = buffer_.get();
  end_ = next_ + got.bytes;
  if (got.code != kNoError) {
    SetFileError(got.code, "read", role_, name_);
    return false;
  }
  at_end_of_file_ = got.bytes == 0;
  return !at_end_of_file_;
}

void TextFile::Put(std::string_view bytes) {
  if (state_ != State::kWriting) {
    SetFileError(kFileNotOpen, "write", role_, name_, kNotOpen);
    return;
  }
  while (!bytes.empty()) {
    // A buffer filled exactly stays held until more bytes arrive. HandOver empties it even when
    // the write fails, so the loop always gets room and ends.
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
  // The answer is kept per host, so it is asked again only after the current host has changed.
  // Files without step-wise hand-over keep their bytes unconverted.
  if (hands_over_each_step_ && terminal_decided_for_ != &CurrentHost()) {
    terminal_decided_for_ = &CurrentHost();
    to_terminal_ = CurrentHost().IsTerminal(handle_);
  }
  if (to_terminal_) {
    HandOverToTerminal();
    return;
  }
  const IoCode code = CurrentHost().Write(handle_, {buffer_.get(), held_});
  // Emptied before the code is looked at: bytes of a failed write are dropped, not tried again.
  held_ = 0;
  if (code != kNoError) SetFileError(code, "write", role_, name_);
}

void TextFile::HandOverToTerminal() {
  // In pieces through a buffer on the stack: no memory is asked for, even at a stop for lack of
  // it.
  constexpr std::size_t kPiece = 1024;
  char utf8[kPiece * kMaxUtf8Bytes];
  // Code page 437 has one byte per character, so a cut at any point is harmless: 2500 bytes go out
  // as 1024, 1024 and 452.
  for (std::size_t done = 0; done < held_; done += kPiece) {
    const std::span<const std::uint8_t> piece(buffer_.get() + done, std::min(kPiece, held_ - done));
    const std::size_t size = CodePage437ToUtf8(piece, utf8);
    const IoCode code =
        CurrentHost().Write(handle_, {reinterpret_cast<const std::uint8_t*>(utf8), size});
    if (code != kNoError) {
      held_ = 0;
      SetFileError(code, "write", role_, name_);
      return;
    }
  }
  // HandOver has ruled out an empty buffer, so the index is valid. EndConsoleLine relies on this
  // flag.
  line_open_ = buffer_[held_ - 1] != '\n';
  held_ = 0;
}

void TextFile::Open(State state, std::string_view name) {
  if (IsOpen()) CloseFile(*this);
  const std::string_view used = UsedFileName(name);
  const bool reading = state == State::kReading;
  const HostOpen opened =
      reading ? CurrentHost().OpenForReading(used) : CurrentHost().OpenForWriting(used);
  if (opened.code != kNoError) {
    // The note takes `used`, since `name_` still belongs to the file opened before.
    SetFileError(opened.code, reading ? "open" : "create", role_, used);
    return;
  }
  Attach(state, opened.handle, used);
}

void OpenForReading(TextFile& file, std::string_view name) {
  file.Open(TextFile::State::kReading, name);
}

void OpenForWriting(TextFile& file, std::string_view name) {
  file.Open(TextFile::State::kWriting, name);
}

void CloseFile(TextFile& file) {
  if (!file.IsOpen()) {
    SetFileError(kFileNotOpen, "close", file.role(), file.name(), kNotOpen);
    return;
  }
  // Held text must go out while the handle is still valid. Detach then runs whatever Close
  // returns, so the file counts as closed even after a failure; it leaves the name for the note.
  if (file.state() == TextFile::State::kWriting) file.HandOver();
  if (file.handle_ == kStandardOutputHandle) return;  // standard output stays open all run
  const IoCode code = CurrentHost().Close(file.handle_);
  file.Detach();
  if (code != kNoError) SetFileError(code, "close", file.role(), file.name());
}

TextFile& StandardOutput() {
  static TextFile standard_output("standard output");
  if (!standard_output.IsOpen()) {
    standard_output.Attach(TextFile::State::kWriting, kStandardOutputHandle, "");
    standard_output.hands_over_each_step_ = true;
    standard_output_in_use = &standard_output;
  }
  return standard_output;
}

void HandOverStandardOutput() {
  if (standard_output_in_use != nullptr) standard_output_in_use->HandOver();
}

void EndConsoleLine() {
  TextFile* const console = standard_output_in_use;
  if (console == nullptr) return;
  // Comes first because it settles both flags tested next. After a failed write nothing more is
  // sent, and a second call adds no further line end, as the first has closed the line.
  console->HandOver();
  if (!console->to_terminal_ || !console->line_open_ || IoErrorPending()) return;
  console->Put("\r\n");
  console->HandOver();
}

}  // namespace textio
