/*
 * Holds the command line by pointer, as main received it, and hands out its words as text or
 * numbers.
 */
#include "textio/arguments.h"

#include "textio/number_syntax.h"
#include "textio/stop_reason.h"

namespace textio {
namespace {

int argument_count = 0;
// Borrowed, not copied: the array must outlive every later ArgumentText call.
const char* const* argument_values = nullptr;

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  argument_count = argc;
  argument_values = argv;
  if (ProgramName().empty() && argc > 0 && argv[0] != nullptr) {
    const std::string_view path = argv[0];
    // Without a slash, npos + 1 wraps to 0 and the whole of argument 0 is the name.
    SetProgramName(path.substr(path.find_last_of('/') + 1));
  }
}

int ArgumentCount() { return argument_count > 0 ? argument_count - 1 : 0; }

std::string ArgumentText(int n) {
  if (n < 1 || n >= argument_count || argument_values[n] == nullptr) return {};
  return argument_values[n];
}

std::int32_t ParseNumber(std::string_view text) { return SpelledNumber(text).value_or(0); }

std::optional<std::int32_t> SpelledNumber(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return SpellNumber(text.substr(first));
}

}  // namespace textio
