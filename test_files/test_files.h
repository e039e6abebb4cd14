// How the files of one test are named: task name + test digit + extension, the jury's behind the
// test directory prefix; the contestant's program and its files take the task's name in lower
// case. Tests 1..9 take the digits 1..9, tests 10..15 the letters a..f, and so
// the digits set the most tests a run may have: every program that counts tests takes its limit
// from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test_files {

inline constexpr std::string_view kTestDigits = "123456789abcdef";
/// The most tests of a run: one per test digit.
inline constexpr int kMaxTests = static_cast<int>(kTestDigits.size());

/// The test directory prefix: the directory as given, then "\" (so a trailing "\" doubles),
/// cut at 255 characters.
std::string TestDirectoryPrefix(std::string_view directory);

/// The test digit of test 1..15; any other test number is a fatal stop with code 201.
char TestDigit(int test);

/// prefix + task + test digit + extension, for example "tests\" "RUX" 12 ".BE" -> "tests\RUXc.BE".
std::string TestFileName(std::string_view prefix, std::string_view task, int test,
                         std::string_view extension);

/// The task name in lower case: the stem of the names the contestant's program uses ("kelpa"
/// reads kelpa.be and writes kelpa.ki) and the program's own name unless the contest names
/// another.
std::string ContestantStem(std::string_view task);

}  // namespace test_files
