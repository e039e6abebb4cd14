#include "published/test_maxima.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "test_files/test_files.h"
#include "textio/number_syntax.h"
#include "textio/number_token.h"

namespace published {
namespace {

constexpr int kBothPoints = 2;
constexpr std::int32_t kNoPath = -1;

// The first token of the file, as ReadNumber takes it: blanks are 0x00..0x20 but the end mark,
// and a token is at most 32 bytes above 0x20.
std::optional<std::int32_t> FirstNumber(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string token;
  for (char c; token.size() < textio::kMaxTokenBytes && in.get(c);) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (textio::IsTokenByte(byte)) {
      token += c;
    } else if (byte == textio::kEndMark || !token.empty()) {
      break;
    }
  }
  // An empty answer reads as 0.
  if (token.empty()) return 0;
  return textio::SpellNumber(token);
}

}  // namespace

std::vector<int> MostPoints(const contest::TaskSpec& task) {
  std::vector<int> most;
  for (int test = 1; test <= task.count; ++test) {
    const std::string answer = test_files::TestFileName("", task.name, test, ".KI");
    const bool no_path = task.name == "KELPA" && FirstNumber(task.tests / answer) == kNoPath;
    most.push_back(no_path ? 1 : kBothPoints);
  }
  return most;
}

}  // namespace published
