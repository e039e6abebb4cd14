// A strict reading of a jury's text file beside the kit's own readers. It takes tokens, line
// ends and the end mark exactly as they do, but knows where each token stands, so that it can
// say where a reader stops and warn of what the readers accept quietly but a jury almost never
// means: lines ended by LF alone, an end mark before the end, numbers in a form other than
// plain decimals, text that is skipped or never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_checker/findings.h"

namespace test_checker {

struct ScannedToken {
  bool present = false;  // false at the end of the text or in front of the end mark
  std::string_view bytes;
  Place place;
  std::optional<std::int32_t> value;  // nothing when the token spells no number
  /// What the readers take for it: its value, 0 when it is missing or spells no number.
  std::int32_t Read() const { return value.value_or(0); }
};

class TextScan {
 public:
  /// Scans `bytes` and warns in `findings` of the line ends and of an early end mark.
  TextScan(std::string bytes, FileFindings& findings);

  /// The next token, as ReadNumber takes it. Warns of a number in a form other than a plain
  /// decimal and of a token longer than the readers take.
  ScannedToken Next();
  /// As SeekLineEnd: passes blanks other than CR and tells whether the line ends here.
  bool LineEnds();
  /// As SkipLine; when it passes over a token, warns "<what> on its line is not read".
  void SkipLine(std::string_view what);
  /// Warns "<what> is not read" when a token is left before the end of the text.
  void ExpectEnd(std::string_view what);
  /// Whether a token is left before the end of the text; nothing is consumed.
  bool TokenLeft() const;

  Place Here() const { return PlaceOf(at_); }
  FileFindings& findings() { return findings_; }

 private:
  Place PlaceOf(std::size_t offset) const;
  void CheckLineEnds();
  std::size_t NextTokenStart() const;

  std::string bytes_;
  std::size_t at_ = 0;
  std::size_t readable_ = 0;  // the bytes before the end mark
  std::vector<std::size_t> line_starts_;
  FileFindings& findings_;
};

/// The whole file through the host, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(std::string_view kit_name);

}  // namespace test_checker
