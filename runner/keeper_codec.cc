/*
 * Turns keys and values into lines of text closed by an end line, and reads such text back only
 * when it is whole. The writer adds values as they are, so they must hold no line break. The
 * reader keeps its own copies, so lookups outlive the text.
 */
#include "runner/keeper_codec.h"

#include <algorithm>
#include <charconv>

namespace runner {
namespace {

constexpr std::string_view kEnd = "end";

}  // namespace

void FieldWriter::Add(std::string_view key, std::string_view value) {
  text_.append(key).append(" ").append(value).append("\n");
}

void FieldWriter::Add(std::string_view key, std::int64_t value) { Add(key, std::to_string(value)); }

std::string FieldWriter::Text() const { return text_ + std::string(kEnd) + "\n"; }

std::optional<Fields> Fields::Read(std::string_view text, std::span<const std::string_view> keys) {
  Fields fields;
  bool ended = false;
  while (!text.empty() && !ended) {
    const std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, line_end);
    text.remove_prefix(line_end + 1);
    if (line == kEnd) {
      ended = true;
      continue;
    }
    // Only the first blank splits the line, so a value may be empty or hold blanks itself.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return std::nullopt;
    if (!fields.values_.emplace(key, line.substr(space + 1)).second) return std::nullopt;
  }
  // Unknown and repeated keys were refused above, so equal counts mean that no key is missing,
  // provided that keys itself has no repeats.
  if (!ended || !text.empty() || fields.values_.size() != keys.size()) return std::nullopt;
  return fields;
}

const std::string& Fields::Text(std::string_view key) const {
  static const std::string* const none = new std::string;
  const auto found = values_.find(key);
  return found == values_.end() ? *none : found->second;
}

std::optional<std::int64_t> Fields::Number(std::string_view key) const {
  const std::string& text = Text(key);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace runner
