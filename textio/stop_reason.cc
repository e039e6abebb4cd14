/*
 * Composes the one-line explanation of a stop in fixed buffers, without using the heap. A failing
 * file step goes through SetFileError, which sets the pending code and fills the single `note`;
 * ReasonLine later uses that note if its code matches the stop's, and otherwise falls back on the
 * innermost Activity and the reason passed in. Activities form a stack linked through the objects
 * themselves, so they must end in the reverse order of their creation. The note, the activity
 * pointer and the reason line are shared without locking, so these routines belong to one thread.
 */
#include "textio/stop_reason.h"

#include <algorithm>
#include <cstring>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace textio {
namespace {

// A line of text built in place: a reason must be told when the heap has nothing left. What
// does not fit is cut off.
template <std::size_t Room>
class FixedText {
 public:
  void Add(std::string_view text) {
    // `size_` never exceeds Room, so the subtraction cannot wrap; a full buffer gives length 0.
    const std::size_t length = std::min(text.size(), Room - size_);
    if (length == 0) return;  // an empty view may hold no pointer, which memcpy must not get
    std::memcpy(bytes_ + size_, text.data(), length);
    size_ += length;
  }
  /// The kit's name as the host spells it: every "\" becomes "/".
  void AddHostName(std::string_view kit_name) {
    for (const char c : kit_name) {
      if (size_ == Room) return;
      bytes_[size_++] = c == '\\' ? '/' : c;
    }
  }
  // Digits come out lowest first and are then added backwards: 201 is stored as 1, 0, 2. Negating
  // the unsigned copy also works for the lowest 64-bit value, whose positive counterpart does not
  // fit in int64_t. At most 20 digits arise, so 24 places suffice.
  void AddNumber(std::int64_t value) {
    char digits[24];
    std::size_t count = 0;
    const bool negative = value < 0;
    auto magnitude = static_cast<std::uint64_t>(value);
    if (negative) magnitude = ~magnitude + 1;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) Add("-");
    while (count > 0) Add(std::string_view(&digits[--count], 1));
  }
  void Clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[Room];
  std::size_t size_ = 0;
};

std::string_view program_name;

// The texts are copies, so the note stays valid after the file object and the caller's strings are
// gone.
struct FailureNote {
  IoCode code = kNoError;  // kNoError: no note
  FixedText<128> what;     // "cannot open the jury's answer"
  FixedText<512> name;     // as the host looked it up
  FixedText<192> reason;
};

FailureNote note;
Activity* innermost_activity = nullptr;

}  // namespace

void SetProgramName(std::string_view name) { program_name = name; }

std::string_view ProgramName() { return program_name; }

// Resetting the code is enough: ReasonLine looks at the texts only when the code is set.
void ForgetFailureNote() { note.code = kNoError; }

void SetFileError(IoCode code, std::string_view operation, std::string_view role,
                  std::string_view kit_name, std::string_view reason) {
  // Must come before the note is filled, because SetIoError drops the current note.
  SetIoError(code);
  const HostFailure host = TakeHostFailure();
  note.code = code;
  note.what.Clear();
  note.what.Add("cannot ");
  note.what.Add(operation);
  note.what.Add(" ");
  note.what.Add(role);
  note.name.Clear();
  // A name from the host is already in its own spelling and is copied unchanged; the kit's name
  // still needs its backslashes turned.
  if (host.name.empty()) {
    note.name.AddHostName(kit_name);
  } else {
    note.name.Add(host.name);
  }
  note.reason.Clear();
  note.reason.Add(!host.reason.empty() ? host.reason
                  : !reason.empty()    ? reason
                                       : CodeDescription(code));
}

// `outer_` saves the previous activity before the body replaces it, and the destructor puts it
// back. The file is held by pointer and must outlive this object.
Activity::Activity(std::string_view operation, const TextFile& file)
    : operation_(operation), file_(&file), outer_(innermost_activity) {
  innermost_activity = this;
}

Activity::~Activity() { innermost_activity = outer_; }

std::string_view ReasonLine(IoCode code, std::string_view reason) {
  static FixedText<1024> line;
  line.Clear();
  line.Add(program_name);
  line.Add(": ");
  // The codes must agree, or an old note would explain an unrelated stop: a note for code 2 is
  // passed over when a range check stops with 201. When the note is used, the `reason` argument is
  // ignored.
  if (note.code != kNoError && note.code == code) {
    line.Add(note.what.View());
    if (!note.name.empty()) {
      line.Add(" ");
      line.Add(note.name.View());
    }
    line.Add(": ");
    line.Add(note.reason.View());
  } else {
    if (const Activity* activity = innermost_activity) {
      line.Add("cannot ");
      line.Add(activity->operation_);
      line.Add(" ");
      line.Add(activity->file_->role());
      line.Add(" ");
      line.AddHostName(activity->file_->name());
      line.Add(": ");
    }
    line.Add(reason.empty() ? CodeDescription(code) : reason);
  }
  line.Add(" (run-time error ");
  line.AddNumber(code);
  line.Add(")\n");
  return line.View();
}

std::string_view CodeDescription(IoCode code) {
  switch (code) {
    case kFileNotFound:
      return "no such file";
    case kPathNotFound:
      return "no such directory";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    case kDiskReadError:
      return "the file ends inside a record";
    case kDiskWriteError:
      return "the disk is full";
    case kFileNotOpen:
      return "the file is not open";
    case kInvalidNumber:
      return "a token that is not a number";
    case kWriteProtected:
      return "the file system is read-only";
    case kDriveNotReady:
      return "no such device";
    case kWriteFault:
      return "a device error while writing";
    case kReadFault:
      return "a device error while reading";
    case kRangeCheck:
      return "a value out of range";
    case kHeapOverflow:
      return "out of memory: a memory request failed";
    case kArithmeticOverflow:
      return "arithmetic overflow";
    default:
      return "a failure of the host";
  }
}

void Warn(std::string_view text) {
  // A buffer of its own, so that a warning does not overwrite a line that ReasonLine has returned.
  FixedText<1024> line;
  line.Add(program_name);
  line.Add(": warning: ");
  line.Add(text);
  line.Add("\n");
  WriteStandardError(line.View());
}

std::string_view Printable(std::string_view text, char* into, std::size_t limit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t size = 0;
  for (const char c : text.substr(0, limit)) {
    // Where char is signed, 0xA0 would be negative and index outside kHex; as unsigned it gives A
    // and 0, hence \xA0. `limit` counts bytes of the source, each of which may take four in the
    // output.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      into[size++] = c;
      continue;
    }
    into[size++] = '\\';
    into[size++] = 'x';
    into[size++] = kHex[byte >> 4];
    into[size++] = kHex[byte & 0xF];
  }
  into[size] = '\0';
  return {into, size};
}

}  // namespace textio
