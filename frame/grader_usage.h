// What a grader tells the person who calls it: the usage that --help prints (and a call without
// arguments shows on standard error), and the warnings for arguments that the grading run takes
// in its own quiet way (a COUNT that is no number counts as 0). A call with the right arguments
// gets no warning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frame {

/// Where a grader finds its arguments: TESTDIR COUNT LIMIT, and nothing after them counts.
enum GraderArgument { kTestDirectoryArgument = 1, kTestCountArgument, kTimeLimitArgument };

/// The usage of a grader of `task` ("KELPA"), whose answers are `witness` ("a path").
std::string GraderUsage(std::string_view program, std::string_view task, std::string_view witness);

/// Warns about the grader's arguments as they were given: a test directory that does not exist
/// while tests are to be graded, a COUNT or LIMIT missing or not a number, a negative LIMIT,
/// extra arguments. Nothing for a call without any argument, which shows the usage instead.
void WarnAboutArguments(int test_count);

}  // namespace frame
