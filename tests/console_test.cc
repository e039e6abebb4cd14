// What a person at the terminal sees, against what a pipe or a file gets. On a terminal the
// graders show the console's code page 437 text in UTF-8 and end their output with a line end;
// through a pipe the bytes are the contract's, unchanged. A grader started with standard output
// or standard error closed opens none of its files on that handle: writing the console is then
// a failure of standard output, and nothing lands in a timing report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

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

struct Console {
  std::string bytes;
  int status = -1;
};

Console Wait(pid_t child, std::string bytes) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {std::move(bytes), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

std::string ReadAll(int handle) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(handle, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // A pseudo-terminal's reader gets EIO once the last writer is gone.
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  ::execv(pointers[0], pointers.data());
  ::_exit(127);
}

// The program on a pseudo-terminal in raw mode, so that the bytes read are the bytes written
// (no LF becomes CR LF on the way).
Console RunOnTerminal(const std::vector<std::string>& argv) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {};
  if (child == 0) {
    termios mode{};
    if (::tcgetattr(STDOUT_FILENO, &mode) == 0) {
      ::cfmakeraw(&mode);
      ::tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
    }
    Exec(argv);
  }
  std::string bytes = ReadAll(master);
  ::close(master);
  return Wait(child, std::move(bytes));
}

Console RunIntoPipe(const std::vector<std::string>& argv) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    Exec(argv);
  }
  ::close(ends[1]);
  std::string bytes = ReadAll(ends[0]);
  ::close(ends[0]);
  return Wait(child, std::move(bytes));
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
