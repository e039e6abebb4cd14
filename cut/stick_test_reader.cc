#include "cut/stick_test_reader.h"

#include <cstddef>

#include "test_files/test_files.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace cut {

namespace {

// The first token of a line and the skip of the rest of it, as one checked step.
std::int32_t ReadLeadingNumber(textio::TextFile& file) {
  const std::int32_t value = textio::ReadNumber(file);
  textio::SkipLine(file);
  textio::CheckIo();
  return value;
}

std::int32_t ReadPositionCount(textio::TextFile& file) {
  const std::int32_t count = textio::ReadNumber(file);
  // Checked before anything else: a count the tables cannot hold must not reach the loop.
  // A token that is no number reads as 0, passes here and stops at CheckIo with 106.
  textio::RangeCheck("the number of positions", count, 0, MaxPositionCount);
  textio::SkipLine(file);
  textio::CheckIo();
  return count;
}

}  // namespace

void ReadStickTest(std::string_view test_prefix, std::uint8_t test, StickTest& stick) {
  textio::TextFile input("the test input");
  textio::OpenForReading(input, test_files::TestFileName(test_prefix, kTaskName, test, ".BE"));
  textio::CheckIo();
  // A position count out of range names the test input it came from.
  const textio::Activity reading("read", input);

  stick.StickLength = ReadLeadingNumber(input);
  stick.PositionCount = ReadPositionCount(input);
  for (std::int32_t i = 0; i < stick.PositionCount; ++i) {
    stick.Positions[static_cast<std::size_t>(i)] = textio::ReadNumber(input);
    textio::CheckIo();
  }

  textio::CloseFile(input);
  textio::CheckIo();
}

}  // namespace cut
