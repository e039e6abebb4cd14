// Box numbers are the machine's: a runner holds its box number for its whole run, a second
// runner asking for the same number stops at once with the busy status and names the holder,
// and the first finishes as if it had been alone. Unconfined, so that it runs on any machine:
// the claim is the same with or without a box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "process/process.h"
#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/held_boxes.h"
#include "testing/progress_lines.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// The box number that `pid` holds, once it holds one.
std::optional<int> BoxHeldBy(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::map<pid_t, int> held = kit_testing::HeldBoxes();
    if (const auto box = held.find(pid); box != held.end()) return box->second;
    if (!process::Exists(pid)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

process::Started StartRunner(const std::vector<std::string>& options, const fs::path& folder) {
  process::StartRequest request;
  request.command = {TIMING_RUNNER, "--unconfined"};
  request.command.insert(request.command.end(), options.begin(), options.end());
  request.command.insert(request.command.end(),
                         {"KELPA", "../tests", "1", "50", "/bin/sleep", "1"});
  request.directory = folder.string();
  request.output = process::OpenOutputFile((folder / "progress.out").string());
  request.error = process::OpenOutputFile((folder / "errors.out").string());
  const process::Started started = process::Start(request);
  process::CloseHandle(request.output);
  process::CloseHandle(request.error);
  return started;
}

TEST(SharedBox, TheSecondRunnerOnABoxStopsAtOnceAndTheFirstFinishesAsIfAlone) {
  const kit_testing::ScratchDirectory scratch;
  fs::create_directories("tests");
  kit_testing::WriteBytes("tests/KELPA1.BE", "5 2\r\n");
  fs::create_directories("first");
  fs::create_directories("second");
  // The first takes a free number itself, as every runner without --box does.
  const process::Started first = StartRunner({}, "first");
  ASSERT_GT(first.pid, 0);
  const std::optional<int> box = BoxHeldBy(first.pid);
  ASSERT_TRUE(box) << "the first runner never claimed a box: "
                   << kit_testing::ReadBytes("first/errors.out")
                   << kit_testing::ReadBytes("first/progress.out");

  const process::Started second = StartRunner({"--box=" + std::to_string(*box)}, "second");
  const std::optional<process::Ended> second_end = process::WaitToEnd(second.pid);
  ASSERT_TRUE(second_end);
  EXPECT_TRUE(process::Exists(first.pid)) << "the second runner waited for the first";
  EXPECT_EQ(second_end->code, 75);
  EXPECT_EQ(kit_testing::ReadBytes("second/errors.out"),
            "timing_runner: box " + std::to_string(*box) + " is held by another runner (pid " +
                std::to_string(first.pid) + ")\n");
  EXPECT_EQ(kit_testing::ReadBytes("second/progress.out"), "");
  EXPECT_FALSE(fs::exists("second/KELPA1.STP"));

  const std::optional<process::Ended> first_end = process::WaitToEnd(first.pid);
  ASSERT_TRUE(first_end);
  EXPECT_FALSE(first_end->signalled);
  EXPECT_EQ(first_end->code, 0) << kit_testing::ReadBytes("first/errors.out");
  EXPECT_EQ(kit_testing::OutcomesOf(kit_testing::ReadBytes("first/progress.out")),
            "test  1: ok\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("first/errors.out"), "");
  // Its record's marker: exit status 0 (its CPU time is sleep's own, at most a tenth or so).
  const std::string record = kit_testing::ReadBytes("first/KELPA1.STP");
  EXPECT_EQ(record.size(), 8u);
  EXPECT_EQ(record.substr(4), std::string(4, '\0'));
}

}  // namespace
}  // namespace runner
