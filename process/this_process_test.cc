// The questions this process answers of itself: what it may run and write, its cores and its
// environment.
#include "process/this_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace process {
namespace {

TEST(ThisProcess, AnswersWhatItMayDo) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("plain", "");
  EXPECT_TRUE(MayExecute("/bin/sh"));
  EXPECT_FALSE(MayExecute("plain"));
  EXPECT_FALSE(MayExecute("missing"));
  EXPECT_TRUE(MayWrite("plain"));
  EXPECT_FALSE(MayWrite("missing"));
  EXPECT_GE(UsableCores(), 1);
  ASSERT_EQ(::setenv("KIT_THIS_PROCESS_TEST", "", 1), 0);
  EXPECT_EQ(EnvironmentValue("KIT_THIS_PROCESS_TEST"), "") << "set, though empty";
  ASSERT_EQ(::unsetenv("KIT_THIS_PROCESS_TEST"), 0);
  EXPECT_EQ(EnvironmentValue("KIT_THIS_PROCESS_TEST"), std::nullopt);
}

}  // namespace
}  // namespace process
