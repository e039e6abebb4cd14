/*
 * Hands out the version and commit set by the build and joins them into one line.
 */
#include "version/kit_version.h"

#include "version/kit_version_values.h"

namespace version {

std::string_view KitVersion() { return kVersion; }

std::string_view KitCommit() { return kCommit; }

std::string VersionLine(std::string_view program) {
  std::string line(program);
  line += ' ';
  line += KitVersion();
  // An empty commit drops the whole bracket, so the line never ends in "(commit )".
  if (!KitCommit().empty()) {
    line += " (commit ";
    line += KitCommit();
    line += ')';
  }
  return line;
}

}  // namespace version
