// What a person at the terminal sees, against what a pipe or a file gets. On a terminal the
// graders show the console's code page 437 text in UTF-8 and end their output with a line end;
// through a pipe the bytes are the contract's, unchanged. A grader started with standard output
// or standard error closed opens none of its files on that handle: writing the console is then
// a failure of standard output, and nothing lands in a timing report.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process/process.h"
#include "testing/child_run.h"
#include "testing/scratch_directory.h"

namespace {

const std::string kRouteGrader = std::string(KIT_BIN_DIR) + "/route_grader";

// Test 1 has no answer (the missing-answer line), test 2 earns both points and ends with the
// mark "2 .", which no line end follows.
void LayOutTwoTests() {
  std::filesystem::create_directory("tests");
  const std::string graph = "5 2\r\n1 2 3 0\r\n4 5 0\r\n4\r\n1 2\r\n2 3\r\n3 4\r\n4 5\r\n1 5\r\n";
  const std::string_view stopwatch{"\x0A\0\0\0\0\0\0\0", 8};
  for (const char* test : {"1", "2"}) {
    kit_testing::WriteBytes(std::string("tests/KELPA") + test + ".BE", graph);
    kit_testing::WriteBytes(std::string("tests/KELPA") + test + ".KI", "1\r\n");
    kit_testing::WriteBytes(std::string("KELPA") + test + ".STP", stopwatch);
  }
  kit_testing::WriteBytes("KELPA2.KI", "1\r\n1 2 3 4 5\r\n");
}

const std::vector<std::string> kArguments = {kRouteGrader, "tests", "2", "50"};
const std::string kScoreTable = "  0  1\r\n  0  1\r\n";

// This process's standard error, which the program shares when nothing else is asked for.
constexpr int kOwnStandardError = 2;

struct Console {
  std::string bytes;
  int status = -1;
};

// Runs the program with standard output on `output` (with `all_handles`, standard input and
// error too), reads what the other end `reader` gets until the last writer is gone, and waits
// for the program's end.
Console ReadRun(const std::vector<std::string>& argv, int output, int reader, bool all_handles) {
  process::StartRequest request;
  request.command = argv;
  request.output = output;
  request.input = all_handles ? output : -1;
  request.error = all_handles ? output : kOwnStandardError;
  const process::Started started = process::Start(request);
  process::CloseHandle(output);
  // A pseudo-terminal's reader gets EIO once the last writer is gone: the end of the bytes.
  std::string bytes = process::ReadAll(reader);
  process::CloseHandle(reader);
  if (started.pid < 0) return {};
  const std::optional<process::Ended> ended = process::WaitToEnd(started.pid);
  if (!ended) return {};
  return {std::move(bytes), ended->signalled ? 128 + ended->code : ended->code};
}

// The program on a pseudo-terminal in raw mode, so that the bytes read are the bytes written
// (no LF becomes CR LF on the way).
Console RunOnTerminal(const std::vector<std::string>& argv) {
  int reader = -1;
  int terminal = -1;
  if (::openpty(&reader, &terminal, nullptr, nullptr, nullptr) != 0) return {};
  termios mode{};
  if (::tcgetattr(terminal, &mode) == 0) {
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
  }
  return ReadRun(argv, terminal, reader, true);
}

Console RunIntoPipe(const std::vector<std::string>& argv) {
  const process::Pipe pipe = process::MakePipe();
  if (pipe.read < 0) return {};
  return ReadRun(argv, pipe.write, pipe.read, false);
}

TEST(Console, OnATerminalShowsUtf8AndEndsTheLastLine) {
  const kit_testing::ScratchDirectory scratch;
  LayOutTwoTests();
  const Console console = RunOnTerminal(kArguments);
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.bytes,
            "KELPA1.KI \xC3\xA1llom\xC3\xA1ny nem tal\xC3\xA1lhat\xC3\xB3!\r\n"
            "2 .\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), kScoreTable);
}

TEST(Console, ThroughAPipeKeepsTheCodePageBytesExactly) {
  const kit_testing::ScratchDirectory scratch;
  LayOutTwoTests();
  const Console console = RunIntoPipe(kArguments);
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.bytes, "KELPA1.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n2 .");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), kScoreTable);
}

constexpr std::string_view kEarlierScoreTable = "earlier run\r\n";

// The first console text fails as a write to a closed handle does (162): the run stops before
// the timing report's text is written, and neither the report nor the score table gets a mark.
TEST(ClosedStandardOutput, IsAFailureOfStandardOutputNotAWriteIntoAFile) {
  const kit_testing::ScratchDirectory scratch;
  LayOutTwoTests();
  kit_testing::WriteBytes("KELPA.ERT", kEarlierScoreTable);
  const kit_testing::ChildRun run = kit_testing::RunChild(kArguments, ".", "-", {}, "console.err");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 162);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.IDO"), "");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA.ERT"), kEarlierScoreTable);
  EXPECT_EQ(kit_testing::ReadBytes("console.err"),
            "route_grader: cannot write standard output: it is closed (run-time error 162)\n");
}

// The warning and the reason of the stop go nowhere; the timing report open at the stop, which
// would sit on the closed handle otherwise, must not be where they go.
TEST(ClosedStandardError, TakesNoFileOfTheGrader) {
  const kit_testing::ScratchDirectory scratch;
  LayOutTwoTests();
  const kit_testing::ChildRun run =
      kit_testing::RunChild({kRouteGrader, "nowhere", "2", "50"}, ".", "console.out", {}, "-");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.IDO"), "Futasi ido:   1.00 mp\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA2.IDO"), "");
  EXPECT_EQ(kit_testing::ReadBytes("console.out").substr(0, 56),
            "KELPA1.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\nRuntime error 003 at ");
}

}  // namespace
