/*
 * Adds a plain "s" for every count but 1, even -1.
 */
#include "cli/counted.h"

namespace cli {

std::string Counted(std::int64_t count, std::string_view singular) {
  std::string text = std::to_string(count) + " ";
  text += singular;
  if (count != 1) text += "s";
  return text;
}

}  // namespace cli
