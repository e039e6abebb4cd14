/*
 * Writes both lines of the score table through one helper, which takes a pointer to the member to
 * print, so the two lines cannot differ in form.
 */
#include "frame/score_table.h"

#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace frame {
namespace {

constexpr int kPointWidth = 3;  // two blanks and the digit

void WritePointLine(textio::TextFile& file, const ScoreTable& table, int test_count,
                    std::uint8_t TestPoints::*point) {
  // RunGrading keeps test_count within 0..kMaxTests; above that, PointsOf would throw. With no
  // tests the line is empty, and points 1, 0, 1 give "  1  0  1".
  for (int test = 1; test <= test_count; ++test) {
    textio::WriteNumber(file, table.PointsOf(static_cast<std::uint8_t>(test)).*point, kPointWidth);
    textio::CheckIo();
  }
  textio::WriteLineEnd(file);
  textio::CheckIo();
}

}  // namespace

void WriteScoreTable(const ScoreTable& table, int test_count, std::string_view file_name) {
  textio::TextFile file("the score table");
  textio::OpenForWriting(file, file_name);
  textio::CheckIo();
  WritePointLine(file, table, test_count, &TestPoints::first);
  WritePointLine(file, table, test_count, &TestPoints::second);
  textio::CloseFile(file);
  textio::CheckIo();
}

}  // namespace frame
