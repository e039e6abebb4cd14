/*
 * Builds the names of a run's files by joining their parts, with the test digit looked up in a
 * table.
 */
#include "test_files/test_files.h"

#include "textio/fatal_stop.h"

namespace test_files {
namespace {

constexpr std::size_t kMaxPrefixLength = 255;

}  // namespace

std::string TestDirectoryPrefix(std::string_view directory) {
  std::string prefix(directory);
  prefix += '\\';
  if (prefix.size() > kMaxPrefixLength) prefix.resize(kMaxPrefixLength);
  return prefix;
}

char TestDigit(int test) {
  // Keeps the index below inside the table: test 12 reads entry 11, "c".
  textio::RangeCheck(test, 1, kMaxTests);
  return kTestDigits[static_cast<std::size_t>(test - 1)];
}

std::string TestFileName(std::string_view prefix, std::string_view task, int test,
                         std::string_view extension) {
  std::string name(prefix);
  name += task;
  name += TestDigit(test);
  name += extension;
  return name;
}

std::string ContestantStem(std::string_view task) {
  std::string stem(task);
  for (char& c : stem) {
    // Changes only A..Z, so digits and "_" stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return stem;
}

}  // namespace test_files
