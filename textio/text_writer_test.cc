// The writers' exact bytes: fields right-aligned in their width, fixed-point rounding, and
// silence while an I/O error is pending.
#include "textio/text_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"

namespace textio {
namespace {

// One row: `write` makes a single write to a new file, `bytes` is all that the file must then
// hold, and `what` names the row when it fails.
struct WriterCase {
  const char* what;
  std::function<void(TextFile&)> write;
  std::string bytes;
};

TEST(Writers, WriteTheirFieldsExactly) {
  // The fixed-point rows follow FixedText: 0.125 with 2 decimals scales to exactly 12.5, rounds to
  // 13 and gives "0.13". For 0.0 the fraction is "0" and is padded to "00". 214748364.7 scales to
  // 21474836470, which needs more than 32 bits but stays below the 9.0e18 limit.
  const WriterCase cases[] = {
      {"negative number in a wider field", [](TextFile& f) { WriteNumber(f, -5, 4); }, "  -5"},
      {"number wider than its field", [](TextFile& f) { WriteNumber(f, 123, 2); }, "123"},
      {"zero in width 0", [](TextFile& f) { WriteNumber(f, 0, 0); }, "0"},
      {"the most negative number", [](TextFile& f) { WriteNumber(f, INT32_MIN, 1); },
       "-2147483648"},
      {"point in width 3", [](TextFile& f) { WriteNumber(f, 1, 3); }, "  1"},
      {"space in width 0", [](TextFile& f) { WriteChar(f, ' ', 0); }, " "},
      {"char in width 3", [](TextFile& f) { WriteChar(f, 'x', 3); }, "  x"},
      {"text in width 5", [](TextFile& f) { WriteText(f, "ab", 5); }, "   ab"},
      {"text wider than its field", [](TextFile& f) { WriteText(f, "abc", 1); }, "abc"},
      {"line end", [](TextFile& f) { WriteLineEnd(f); }, "\r\n"},
      {"12.3 seconds", [](TextFile& f) { WriteFixed(f, 12.3, 6, 2); }, " 12.30"},
      {"0.7 seconds", [](TextFile& f) { WriteFixed(f, 0.7, 6, 2); }, "  0.70"},
      {"no time", [](TextFile& f) { WriteFixed(f, 0.0, 6, 2); }, "  0.00"},
      {"1000 seconds", [](TextFile& f) { WriteFixed(f, 1000.0, 6, 2); }, "1000.00"},
      {"123.4 seconds", [](TextFile& f) { WriteFixed(f, 123.4, 6, 2); }, "123.40"},
      {"negative time", [](TextFile& f) { WriteFixed(f, -0.5, 6, 2); }, " -0.50"},
      {"half rounds away from zero", [](TextFile& f) { WriteFixed(f, 2.5, 0, 0); }, "3"},
      {"negative half", [](TextFile& f) { WriteFixed(f, -2.5, 3, 0); }, " -3"},
      {"exact binary half", [](TextFile& f) { WriteFixed(f, 0.125, 0, 2); }, "0.13"},
      {"largest stopwatch time", [](TextFile& f) { WriteFixed(f, 214748364.7, 6, 2); },
       "214748364.70"},
  };
  // Each row gets its own directory and file, so text from one row cannot reach the next. The
  // bytes are read only after CloseFile, because until then the short text is still held in the
  // buffer.
  for (const WriterCase& c : cases) {
    kit_testing::ScratchDirectory scratch;
    TextFile file;
    OpenForWriting(file, "out");
    c.write(file);
    CloseFile(file);
    EXPECT_EQ(TakeIoError(), 0) << c.what;
    EXPECT_EQ(kit_testing::ReadBytes("out"), c.bytes) << c.what;
  }
}

TEST(Writers, WriteNothingWhileAnErrorIsPending) {
  kit_testing::ScratchDirectory scratch;
  TextFile file;
  OpenForWriting(file, "out");
  WriteText(file, "kept", 0);
  // "kept" is still in the buffer when the code is set. The pending code silences the writers
  // after it, but CloseFile hands held text over all the same.
  SetIoError(kInvalidNumber);
  WriteLineEnd(file);
  WriteNumber(file, 5, 3);
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), kInvalidNumber) << "closing does not clear the pending code";
  EXPECT_EQ(kit_testing::ReadBytes("out"), "kept");
}

TEST(Writers, LongTextPassesThroughTheBuffer) {
  kit_testing::ScratchDirectory scratch;
  std::string text;
  // The pattern repeats every 251 bytes, which does not divide the 65536 bytes of a buffer, so a
  // block lost, doubled or swapped would change the result.
  for (int i = 0; text.size() < 3 * kTextBufferBytes; ++i) text += static_cast<char>(i % 251);
  TextFile file;
  OpenForWriting(file, "out");
  // These 100 bytes leave the buffer partly filled, so the long text after them starts in the
  // middle of it and has to cross its end several times.
  WriteText(file, text.substr(0, 100), 0);
  WriteText(file, text.substr(100), 0);
  CloseFile(file);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(kit_testing::ReadBytes("out"), text);
}

TEST(Writers, AFullDiskShowsAtTheClose) {
  kit_testing::ScratchDirectory scratch;
  TextFile file;
  // On Linux /dev/full opens like any file but fails every write with "no space left".
  OpenForWriting(file, "/dev/full");
  ASSERT_EQ(TakeIoError(), 0);
  WriteText(file, "Futasi ido: ", 0);
  WriteLineEnd(file);
  EXPECT_EQ(TakeIoError(), 0) << "the line is still held";
  // The 14 bytes reach the host only now, so this is the first chance for the device to refuse
  // them.
  CloseFile(file);
  EXPECT_EQ(TakeIoError(), kDiskWriteError);
}

}  // namespace
}  // namespace textio
