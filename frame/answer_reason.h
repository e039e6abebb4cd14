// Why a test's points were not earned, told by the task checker that withheld them: a second
// product of the same checks, never a second implementation of them. The graders hand in no
// sink, so their output stays what it was; the kit's own programs hand one in, and name the
// places in the contestant's answer by line and column for the person who reads the reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "test_files/test_files.h"

namespace frame {

/// Where in the contestant's answer a fault stands: the reading stood at byte `offset` (blanks
/// before a token included), and the fault is the token `tokens_after` tokens further on.
struct AnswerPlace {
  std::uint64_t offset = 0;
  std::uint32_t tokens_after = 0;
};

struct Reason {
  std::string text;                  // "value 3, expected 2"
  std::optional<AnswerPlace> place;  // nothing: the fault stands in no one place
  /// Said instead of `text` when the place is the end of the answer: a missing token reads as 0,
  /// and "the path starts at 0" would hide that there is no path.
  std::string at_end;
  /// The fault is that the line does not end at the place; an LF alone there is then the cause.
  bool line_should_end = false;
};

/// A fault in no one place: "the cuts cost 21, the value says 20".
inline Reason PlainReason(std::string text) {
  return Reason{std::move(text), std::nullopt, "", false};
}
/// A fault at a token, with the words for the end of the answer when they differ.
inline Reason ReasonAt(std::string text, AnswerPlace place, std::string at_end = "") {
  return Reason{std::move(text), place, std::move(at_end), false};
}
/// A line that should end at `place` but does not.
inline Reason LineRunsOn(std::string text, AnswerPlace place) {
  return Reason{std::move(text), place, "", true};
}

class ReasonSink {
 public:
  virtual ~ReasonSink() = default;
  /// Called at most once per test, for the first point the test does not earn.
  virtual void Tell(std::uint8_t test, Reason reason) = 0;
};

/// Keeps the first reason told for each test 1..15.
class ReasonLog final : public ReasonSink {
 public:
  void Tell(std::uint8_t test, Reason reason) override;
  /// Nothing when the test lost no point, or lost it where no checker looked.
  const std::optional<Reason>& Of(std::uint8_t test) const { return reasons_.at(test - 1U); }

 private:
  std::array<std::optional<Reason>, test_files::kMaxTests> reasons_;
};

/// A place for a person: lines end at LF, or at a CR that no LF follows; columns count bytes,
/// both from 1.
struct TextPlace {
  int line = 1;
  int column = 1;
};

struct DescribedReason {
  std::string text;
  std::optional<TextPlace> place;
  /// "no edge between 4 and 7 (line 2, column 9)".
  std::string WithPlace() const;
};

/// The reason as a person reads it, with its place found in `answer`, the bytes of the
/// contestant's answer. A line that should end but runs on past an LF alone becomes "line 1 ends
/// with LF, not CR LF".
DescribedReason DescribeReason(const Reason& reason, std::string_view answer);

}  // namespace frame
