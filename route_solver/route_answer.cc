/*
 * Turns a solved route into text in one forward pass, checking for I/O errors between stages.
 */
#include "route_solver/route_answer.h"

#include <cstddef>

#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace route_solver {

void WriteRouteAnswer(std::string_view file_name, const RouteAnswer& answer) {
  textio::TextFile file;
  textio::OpenForWriting(file, file_name);
  textio::CheckIo();
  textio::WriteNumber(file, answer.changes, 0);
  textio::WriteLineEnd(file);
  textio::CheckIo();
  // When start equals goal, changes is 0 and path holds one vertex, so a second line with that
  // lone number still follows.
  if (answer.changes != kNoPath) {
    for (std::size_t i = 0; i < answer.path.size(); ++i) {
      if (i > 0) textio::WriteChar(file, ' ', 0);
      textio::WriteNumber(file, answer.path[i], 0);
      textio::CheckIo();
    }
    textio::WriteLineEnd(file);
    textio::CheckIo();
  }
  // Closing can fail too, so one more check follows.
  textio::CloseFile(file);
  textio::CheckIo();
}

}  // namespace route_solver
