// Writing text. Every writer right-aligns its text in a field of the given width with blanks on
// the left; text longer than the width is written whole. While an I/O error is pending, every
// writer writes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/text_file.h"

namespace textio {

/// Decimal, "-" for a negative value, never "+", no leading zeros.
void WriteNumber(TextFile& file, std::int32_t value, int width);
void WriteChar(TextFile& file, char character, int width);
void WriteText(TextFile& file, std::string_view text, int width);
/// Fixed-point notation rounded to `decimals` places, halves away from zero.
void WriteFixed(TextFile& file, double value, int width, int decimals);
/// CR LF: no other writer writes a line end.
void WriteLineEnd(TextFile& file);

}  // namespace textio
