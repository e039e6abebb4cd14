#include "textio/text_writer.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "textio/io_error.h"

namespace textio {
namespace {

// Writes one field: blanks on the left up to the width, then the text. One write step.
void WriteField(TextFile& file, std::string_view text, int width) {
  if (IoErrorPending()) return;
  if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
    file.Put(std::string(static_cast<std::size_t>(width) - text.size(), ' '));
  }
  file.Put(text);
  file.EndWriteStep();
}

constexpr int kMaxDecimals = 9;  // the most that WriteFixed supports
// The longest text of the C library's "%.*f": a sign, the 309 digits of the largest double, the
// point and the decimals, and the terminating NUL.
constexpr std::size_t kLongestFixedText =
    1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + kMaxDecimals + 1;

std::string FixedText(double value, int decimals) {
  assert(decimals >= 0 && decimals <= kMaxDecimals && "decimals out of the supported range");
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double scaled = std::fabs(value) * static_cast<double>(scale);
  if (!(scaled < 9.0e18)) {  // beyond 64 bits (or not a number): the C library's rounding
    char text[kLongestFixedText];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }
  const auto rounded = static_cast<std::int64_t>(std::llround(scaled));  // halves away from 0
  std::string text = value < 0 ? "-" : "";
  text += std::to_string(rounded / scale);
  if (decimals > 0) {
    const std::string fraction = std::to_string(rounded % scale);
    text += '.';
    text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
}

}  // namespace

void WriteNumber(TextFile& file, std::int32_t value, int width) {
  char digits[12];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  static_cast<void>(error);
  WriteField(file, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

void WriteChar(TextFile& file, char character, int width) {
  WriteField(file, std::string_view(&character, 1), width);
}

void WriteText(TextFile& file, std::string_view text, int width) { WriteField(file, text, width); }

void WriteFixed(TextFile& file, double value, int width, int decimals) {
  WriteField(file, FixedText(value, decimals), width);
}

void WriteLineEnd(TextFile& file) { WriteField(file, "\r\n", 0); }

}  // namespace textio
