// One field of an RFC 4180 file: quoted when it holds a comma, a quote or a line end, with its
// quotes doubled; as it is otherwise.
#pragma once

#include <string>
#include <string_view>

namespace published {

inline std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace published
