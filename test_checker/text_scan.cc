/*
 * Walks the bytes of one test file the way the graders read numbers and lines, and reports what
 * they would skip or misread. The constructor notes where lines start and where reading stops, and
 * checks the line ends; Next, SkipLine and ExpectEnd then move one shared offset forward, so
 * callers must use them in the order of the file's fields. Findings go to the FileFindings passed
 * in, which must outlive the scan. ReadWholeFile fetches a file's bytes through the kit's own text
 * files.
 */
#include "test_checker/text_scan.h"

#include <algorithm>

#include "textio/io_error.h"
#include "textio/number_syntax.h"
#include "textio/number_token.h"
#include "textio/text_file.h"

namespace test_checker {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

bool IsBlank(char byte) {
  // char may be signed: without the cast, bytes from 0x80 up would be negative and pass as blanks.
  const auto value = static_cast<std::uint8_t>(byte);
  return value <= 0x20 && value != textio::kEndMark;
}

// The form every reader and writer of the kit agrees on: an optional "-", then digits without
// a leading zero (a single 0 for zero, never "-0").
bool IsPlainDecimal(std::string_view token) {
  const bool negative = !token.empty() && token.front() == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty() ||
      !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  if (token == "0") return !negative;
  return token.front() != '0';
}

}  // namespace

TextScan::TextScan(std::string bytes, FileFindings& findings)
    : bytes_(std::move(bytes)), findings_(findings) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // A CR followed by LF does not start a line itself; the LF after it does, so the pair counts
    // once.
    const bool lone_cr = bytes_[i] == kCr && (i + 1 == bytes_.size() || bytes_[i + 1] != kLf);
    if (bytes_[i] == kLf || lone_cr) line_starts_.push_back(i + 1);
  }
  // find gives npos when there is no mark, and min turns that into the file's size. A mark as the
  // last byte gives no warning; one at offset 12 of 15 bytes does, since 13 < 15.
  readable_ = std::min(bytes_.find(static_cast<char>(textio::kEndMark)), bytes_.size());
  if (readable_ + 1 < bytes_.size()) {
    findings_.Warning(PlaceOf(readable_),
                      "an end mark (0x1A) before the end of the file: nothing after it is read");
  }
  CheckLineEnds();
}

void TextScan::CheckLineEnds() {
  std::size_t cr_lf = 0;
  std::optional<std::size_t> first_lf_alone;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] != kLf) continue;
    if (i > 0 && bytes_[i - 1] == kCr) {
      ++cr_lf;
    } else if (!first_lf_alone) {
      first_lf_alone = i;
    }
  }
  if (!first_lf_alone) return;
  // Every line read as one explains whatever else is found in the file: it is said first.
  if (cr_lf == 0) {
    findings_.LeadingWarning(PlaceOf(*first_lf_alone),
                             "lines end in LF alone, not CR LF: the graders read the whole file "
                             "as one line; add the CRs (sed -i 's/$/\\r/' " +
                                 findings_.FileName() + ") and check again");
    return;
  }
  findings_.Warning(PlaceOf(*first_lf_alone),
                    "a line ends in LF alone among lines ended by CR LF: the readers end a line "
                    "only at CR");
}

Place TextScan::PlaceOf(std::size_t offset) const {
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - line_starts_.begin());
  return {static_cast<int>(line), static_cast<int>(offset - line_starts_[line - 1] + 1)};
}

std::size_t TextScan::NextTokenStart() const {
  std::size_t i = at_;
  while (i < readable_ && IsBlank(bytes_[i])) ++i;
  return i;
}

bool TextScan::TokenLeft() const { return NextTokenStart() < readable_; }

ScannedToken TextScan::Next() {
  at_ = NextTokenStart();
  ScannedToken token;
  token.place = PlaceOf(at_);
  // At the end of the readable bytes the token carries only its place, for a finding about what is
  // missing.
  if (at_ == readable_) return token;
  std::size_t end = at_;
  while (end < readable_ && !IsBlank(bytes_[end]) && end - at_ < textio::kMaxTokenBytes) ++end;
  token.present = true;
  token.bytes = std::string_view(bytes_).substr(at_, end - at_);
  token.value = textio::SpellNumber(token.bytes);
  // The rest of an overlong token stays unread, and the following call returns it as the next
  // token.
  const bool cut = end < readable_ && !IsBlank(bytes_[end]);
  at_ = end;
  if (cut) {
    findings_.Warning(token.place, "a token longer than 32 bytes is read as several numbers");
  } else if (token.value && !IsPlainDecimal(token.bytes)) {
    // Appended piece by piece: g++ -O3 sees an overlap in chained concatenation that is not.
    std::string message = "'";
    message.append(token.bytes);
    message += "' is not a plain decimal: it reads as ";
    message += std::to_string(*token.value);
    findings_.Warning(token.place, message);
  }
  return token;
}

// Moves past blanks, and LF is one of them: after the count in "1\n1 2" the scan goes on to 2:1
// and finds text there, not a line's end.
bool TextScan::LineEnds() {
  while (at_ < readable_ && IsBlank(bytes_[at_]) && bytes_[at_] != kCr) ++at_;
  return at_ == readable_ || bytes_[at_] == kCr;
}

void TextScan::SkipLine(std::string_view what) {
  if (!LineEnds()) {
    findings_.Warning(Here(), std::string(what) + " on its line is not read");
  }
  while (at_ < readable_ && bytes_[at_] != kCr) ++at_;
  if (at_ < readable_) ++at_;
  if (at_ < readable_ && bytes_[at_] == kLf) ++at_;
}

void TextScan::ExpectEnd(std::string_view what) {
  if (!TokenLeft()) return;
  at_ = NextTokenStart();
  findings_.Warning(Here(), std::string(what) + " is not read");
}

std::optional<std::string> ReadWholeFile(std::string_view kit_name) {
  textio::TextFile file;
  textio::OpenForReading(file, kit_name);
  std::string bytes;
  // The error state is taken before each Refill, so nothing is read after a failed open.
  while (textio::TakeIoError() == textio::kNoError && file.Refill()) {
    bytes.append(file.next(), file.end());
    file.ConsumeTo(file.end());
  }
  textio::CloseFile(file);
  if (textio::TakeIoError() != textio::kNoError) return std::nullopt;
  return bytes;
}

}  // namespace test_checker
