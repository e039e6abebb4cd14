/*
 * Keeps the first reason told for each test and turns a reason into words with a line and column.
 * DescribeReason cuts the answer at the end mark, looks for a lone LF if the line should have
 * ended, and otherwise finds the faulty token by passing blanks and tokens.
 */
#include "frame/answer_reason.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "textio/number_token.h"

namespace frame {
namespace {

bool IsBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 && byte != textio::kEndMark;
}

// The readers see no text after the end mark.
std::string_view ReadableText(std::string_view answer) {
  return answer.substr(0, answer.find(static_cast<char>(textio::kEndMark)));
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Passing 3 tokens from offset 3 of "1\r\n1 22 333 4" ends at offset 12, the "4". If the text runs
// out first, the result is its size.
std::size_t TokenStart(std::string_view text, const AnswerPlace& place) {
  std::size_t at = SkipBlanks(text, std::min<std::size_t>(place.offset, text.size()));
  for (std::uint32_t n = 0; n < place.tokens_after && at < text.size(); ++n) {
    // A run longer than a token is read as several.
    const std::size_t token_end = std::min(text.size(), at + textio::kMaxTokenBytes);
    while (at < token_end && textio::IsTokenByte(static_cast<std::uint8_t>(text[at]))) ++at;
    at = SkipBlanks(text, at);
  }
  return at;
}

// Needs an offset no greater than the text's size. The CR of a CR LF only adds a column; the LF
// after it starts the new line.
TextPlace PlaceOf(std::string_view text, std::size_t offset) {
  TextPlace place;
  for (std::size_t at = 0; at < offset; ++at) {
    const bool line_ends =
        text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'));
    if (line_ends) {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

// The LF alone among the blanks that seeking the line end passes over from `offset`, if any.
std::optional<std::size_t> LoneLineFeed(std::string_view text, std::size_t offset) {
  // Stopping at a CR keeps the LF of a CR LF from being taken for a lone one.
  for (std::size_t at = offset; at < text.size() && IsBlank(text[at]) && text[at] != '\r'; ++at) {
    if (text[at] == '\n') return at;
  }
  return std::nullopt;
}

}  // namespace

void ReasonLog::Tell(std::uint8_t test, Reason reason) {
  // Test 0 wraps to a huge index, and at() throws for it as for a test past the last slot.
  std::optional<Reason>& kept = reasons_.at(test - 1U);
  if (!kept) kept = std::move(reason);
}

std::string DescribedReason::WithPlace() const {
  if (!place) return text;
  return text + " (line " + std::to_string(place->line) + ", column " +
         std::to_string(place->column) + ")";
}

DescribedReason DescribeReason(const Reason& reason, std::string_view answer) {
  if (!reason.place) return {reason.text, std::nullopt};
  const std::string_view text = ReadableText(answer);
  const std::size_t offset = std::min<std::size_t>(reason.place->offset, text.size());
  if (reason.line_should_end) {
    if (const auto line_feed = LoneLineFeed(text, offset)) {
      // The LF itself is not yet counted, so this is the number of the line it ends.
      const int line = PlaceOf(text, *line_feed).line;
      return {"line " + std::to_string(line) + " ends with LF, not CR LF", std::nullopt};
    }
  }
  const std::size_t start = TokenStart(text, *reason.place);
  const bool at_end = start >= text.size();
  return {at_end && !reason.at_end.empty() ? reason.at_end : reason.text, PlaceOf(text, start)};
}

}  // namespace frame
