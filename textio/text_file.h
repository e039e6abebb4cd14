// Text files: opened by name for reading or for writing, read and written through a large
// buffer so that a file of hundreds of megabytes costs one host call per block, not per byte.
// Bytes pass through unchanged in both directions. A name is cut to its first 79 characters
// when the file is opened. Opening and closing report failures through the pending I/O error,
// with a note that names the file by its role ("the jury's answer") for the person at the
// terminal. On a terminal, standard output shows the console's code page 437 text in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace textio {

class TextFile {
 public:
  enum class State { kClosed, kReading, kWriting };

  TextFile() = default;
  /// `role` names the file in reasons: "the jury's answer". It must live for the whole run.
  explicit TextFile(std::string_view role) : role_(role) {}
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  State state() const { return state_; }
  bool IsOpen() const { return state_ != State::kClosed; }
  const std::string& name() const { return name_; }
  std::string_view role() const { return role_; }

  // Reading. The bytes fetched from the host and not yet consumed are [next(), end()).
  const std::uint8_t* next() const { return next_; }
  const std::uint8_t* end() const { return end_; }
  void ConsumeTo(const std::uint8_t* position) { next_ = position; }
  /// Bytes consumed since the file was opened: where the next read starts.
  std::uint64_t ReadOffset() const {
    return read_before_ + static_cast<std::uint64_t>(next_ - buffer_.get());
  }
  /// Fetches the next block once everything held is consumed. False at the end of the file and
  /// after a failed read, which sets the pending I/O error.
  bool Refill();

  // Writing. Text is held until the buffer is full, the file is closed or, for standard output,
  // the write step ends.
  void Put(std::string_view bytes);
  void Put(char byte);
  /// Ends one write operation: standard output hands its held text to the host here.
  void EndWriteStep();
  /// Hands the held text to the host; a failure sets the pending I/O error.
  void HandOver();

 private:
  friend void OpenForReading(TextFile&, std::string_view);
  friend void OpenForWriting(TextFile&, std::string_view);
  friend void CloseFile(TextFile&);
  friend TextFile& StandardOutput();
  friend void EndConsoleLine();

  // Reading or writing: the one open step of both, closing an open file first.
  void Open(State state, std::string_view name);
  void Attach(State state, int handle, std::string_view name);
  void Detach();

  // Standard output to a terminal: the code page 437 text is handed over in UTF-8.
  void HandOverToTerminal();

  State state_ = State::kClosed;
  int handle_ = -1;
  bool hands_over_each_step_ = false;
  std::string_view role_ = "the file";
  // For standard output: whether it goes to a terminal, decided for the host current then.
  const void* terminal_decided_for_ = nullptr;
  bool to_terminal_ = false;
  bool line_open_ = false;  // text since the last LF was handed over
  std::string name_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::size_t held_ = 0;           // bytes of text waiting to be written
  std::uint64_t read_before_ = 0;  // bytes of the blocks before the one held
  bool at_end_of_file_ = false;
};

/// Longest name that an open uses; the rest of a longer name is cut off.
inline constexpr std::size_t kMaxFileNameLength = 79;
/// 64 KiB: a contestant's answer of hundreds of megabytes is read in a few thousand host calls.
inline constexpr std::size_t kTextBufferBytes = 64 * 1024;

/// The part of a name that an open uses.
std::string_view UsedFileName(std::string_view name);

/// Opens an existing file for reading. On failure the file stays closed and the pending error
/// takes the host's code; on success a pending code stays as it was. An open file is closed
/// first.
void OpenForReading(TextFile& file, std::string_view name);
/// Creates the file, or empties it when it exists. Failure as for OpenForReading.
void OpenForWriting(TextFile& file, std::string_view name);
/// Hands held text over and closes the file, whether or not a code is pending. Closing a file
/// that is not open sets code 103.
void CloseFile(TextFile& file);

/// Standard output, open for writing for the whole run.
TextFile& StandardOutput();

/// Hands standard output's held text over, if anything was ever written to it. A fatal stop
/// calls it: it obtains no buffer, so it works when the heap has nothing left.
void HandOverStandardOutput();

/// On a terminal, ends the console's last line when text stands on it, so that the shell's
/// prompt starts a line of its own. To a file or a pipe, nothing: the bytes stay the contract's.
void EndConsoleLine();

}  // namespace textio
