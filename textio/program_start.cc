/*
 * Sets up the host, standard handles, memory handler, arguments and program name in that order,
 * then either ends the process in Answer or returns to the caller. Answer writes through the host,
 * so it needs the host started.
 */
#include "textio/program_start.h"

#include <cstdlib>
#include <new>

#include "textio/arguments.h"
#include "textio/error_codes.h"
#include "textio/fatal_stop.h"
#include "textio/host.h"
#include "textio/stop_reason.h"

namespace textio {
namespace {

// Help and version go straight to the host: nothing of the grading run is set up for them.
[[noreturn]] void Answer(const std::string& text) {
  const IoCode code = CurrentHost().Write(
      kStandardOutputHandle, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  // _Exit runs no destructors and flushes no streams; a failed write shows only as the exit
  // status.
  std::_Exit(code == kNoError ? 0 : code);
}

}  // namespace

void StopForMemory() { FatalStop(kHeapOverflow); }

void StartProgram(int argc, char** argv, const ProgramText& text) {
  StartHost();
  ReserveStandardHandles();
  std::set_new_handler(StopForMemory);
  SetArguments(argc, argv);
  SetProgramName(text.name);
  if (argc == 2 && text.usage != nullptr && std::string_view(argv[1]) == "--help") {
    Answer(text.usage());
  }
  if (argc == 2 && text.version_line != nullptr && std::string_view(argv[1]) == "--version") {
    Answer(text.version_line() + "\n");
  }
  if (argc <= 1 && text.usage_when_bare && text.usage != nullptr) {
    WriteStandardError(text.usage());
  }
}

}  // namespace textio
