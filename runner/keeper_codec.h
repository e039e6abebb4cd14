// The one form of everything that passes between the runner and a box's keeper, either way:
// "key value" lines closed by a line "end". A text is taken only whole: with every key expected,
// each once, no other, and its end, so that a keeper killed while it wrote, or orders of another
// version of the runner, never pass for what they are not.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace runner {

class FieldWriter {
 public:
  void Add(std::string_view key, std::string_view value);
  void Add(std::string_view key, std::int64_t value);
  /// The lines written so far and the end.
  std::string Text() const;

 private:
  std::string text_;
};

class Fields {
 public:
  /// Nothing unless `text` holds exactly the `keys`, each once, and then its end.
  static std::optional<Fields> Read(std::string_view text, std::span<const std::string_view> keys);

  const std::string& Text(std::string_view key) const;
  /// Nothing when the value is not a whole number.
  std::optional<std::int64_t> Number(std::string_view key) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace runner
