#include "textio/arguments.h"

#include "textio/number_syntax.h"

namespace textio {
namespace {

int argument_count = 0;
const char* const* argument_values = nullptr;

}  // namespace

void SetArguments(int argc, const char* const* argv) {
  argument_count = argc;
  argument_values = argv;
}

std::string ArgumentText(int n) {
  if (n < 1 || n >= argument_count || argument_values[n] == nullptr) return {};
  return argument_values[n];
}

std::int32_t ParseNumber(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  return SpellNumber(text.substr(first)).value_or(0);
}

}  // namespace textio
