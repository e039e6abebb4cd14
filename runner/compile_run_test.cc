// The runner's compile mode as the contest driver uses it: the real timing_runner compiles a
// source in a scratch directory with a real compiler or a shell standing in for one, and each
// test checks the exit status, the messages on standard output byte for byte, the line on
// standard error and the program left. Skipped where no box can be made.
#include "runner/compile_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"
#include "testing/progress_lines.h"
#include "testing/scratch_directory.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// How one run of the runner ended, as Run gathers it: the status it returned and the two streams
// it wrote.
struct CompileEnd {
  // The exit status, or 128 plus the signal number if the runner was killed, so signal 9 reads as
  // 137.
  int status = -1;
  std::string messages;  // standard output
  std::string why;       // standard error
};

// Each test gets a new fixture and so a scratch directory of its own. Tests mix relative names
// with Absolute(), so both must mean the same directory: Run has messages.out written by its
// absolute path and reads it back by its bare name.
class Compile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box's user reaches a bound file only through folders that everyone may search.
    ::chmod(directory_.path().c_str(), 0755);
    kit_testing::WriteBytes("probe.c", "int main(void) { return 0; }\n");
    // This compile is not meant to succeed: `true` leaves no program, which counts as a failed
    // compile. Only status 69 matters here, and a skip in SetUp keeps the test's body from
    // running.
    const CompileEnd probe = Run({}, "probe.c", "probe", {"true", "{program}"});
    if (probe.status == 69) GTEST_SKIP() << "no box can be made on this machine";
  }

  // Runs the real runner in compile mode, in the order its command line needs: options, source,
  // program, then the compiler's command. The two streams go to separate files so that tests can
  // tell the compiler's messages from the runner's own line. The 120 seconds only end a hung
  // runner; the limits under test are far shorter.
  CompileEnd Run(std::vector<std::string> options, const std::string& source,
                 const std::string& program, const std::vector<std::string>& command) {
    std::vector<std::string> argv = {TIMING_RUNNER, "--compile"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {source, program});
    argv.insert(argv.end(), command.begin(), command.end());
    const kit_testing::ChildRun run =
        kit_testing::RunChild(argv, directory_.path(), Absolute("messages.out"),
                              {.wall_seconds = 120}, Absolute("why.out"));
    return {run.exited ? run.status : 128 + run.signal, kit_testing::ReadBytes("messages.out"),
            kit_testing::ReadBytes("why.out")};
  }

  std::string Absolute(const std::string& name) { return directory_.path() + "/" + name; }

  const kit_testing::ScratchDirectory directory_;
};

// Needs no box, hence no fixture: it only looks at the command that would be run. The source loses
// its folder and keeps its file name, so a path ending in kelpa.pas becomes /box/work/kelpa.pas.
TEST(CompileCommand, SourceAndProgramAreNamedInsideTheBoxWhereverTheyStand) {
  CompileOptions options;
  options.source = "/jury/anna/kelpa.pas";
  options.program = "kelpa";
  // The last word shows that a placeholder is replaced wherever it occurs inside a word, even
  // twice.
  options.command = {"fpc", "-o{program}", "{source}", "{source}{source}"};
  // The second "sh" fills $0, so "$@" starts at fpc. The redirection sends standard output into
  // standard error, which keeps both in one order, and exec leaves the compiler's exit status as
  // the shell's.
  EXPECT_EQ(
      BoxCompileCommand(options),
      (std::vector<std::string>{"sh", "-c", "exec \"$@\" >&2", "sh", "fpc", "-o/box/work/kelpa",
                                "/box/work/kelpa.pas", "/box/work/kelpa.pas/box/work/kelpa.pas"}));
  // A command makes a program if {program} occurs in it, even inside a longer word such as
  // -o{program}. Without it, the source itself serves as the program.
  EXPECT_TRUE(MakesProgram(options.command));
  EXPECT_FALSE(MakesProgram({"python3", "-m", "py_compile", "{source}"}));
}

TEST_F(Compile, ACompiledProgramIsTakenOutAndRuns) {
  kit_testing::WriteBytes("kelpa.c", "#include <stdio.h>\nint main(void) { puts(\"hi\"); }\n");
  const CompileEnd end =
      Run({}, "kelpa.c", "kelpa", {"gcc", "-O2", "-static", "-o", "{program}", "{source}"});
  ASSERT_EQ(end.status, 0) << end.messages << end.why;
  EXPECT_EQ(end.messages, "");
  EXPECT_EQ(end.why, "");
  ::chmod("kelpa", 0755);
  const kit_testing::ConsoleRun ran = kit_testing::RunForConsole({Absolute("kelpa")});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.console, "hi\n");
}

// Unlike the test before, nothing sets the execute bit here: the runner gets the file through
// --program, and {program} stands for it in the command.
TEST_F(Compile, ARunTakesTheCompiledProgramAsItIsLeftWithoutAnExecuteBit) {
  kit_testing::WriteBytes("kelpa.c",
                          "#include <stdio.h>\nint main(void) {\n"
                          "  FILE* f = fopen(\"kelpa.ki\", \"w\"); fputs(\"9\\r\\n\", f);\n}\n");
  ASSERT_EQ(Run({}, "kelpa.c", "kelpa", {"gcc", "-static", "-o", "{program}", "{source}"}).status,
            0);
  fs::create_directory("tests");
  kit_testing::WriteBytes("tests/KELPA1.BE", "1 1\r\n");
  const kit_testing::ChildRun run = kit_testing::RunChild(
      {TIMING_RUNNER, "--program=kelpa", "KELPA", "tests", "1", "10", "{program}"},
      directory_.path(), Absolute("progress.out"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(kit_testing::OutcomesOf(kit_testing::ReadBytes("progress.out")), "test  1: ok\r\n");
  EXPECT_EQ(kit_testing::ReadBytes("KELPA1.KI"), "9\r\n");
}

TEST_F(Compile, ACheckOnlyCommandLeavesTheSourceAsTheProgram) {
  // The carriage return would expose a copy that changes line ends.
  const std::string script = "print('x')\r\n";
  kit_testing::WriteBytes("kelpa.py", script);
  // The first word after the script becomes $0, so the shell only checks that the source can be
  // read in the box.
  const CompileEnd end = Run({}, "kelpa.py", "kelpa", {"sh", "-c", "test -r \"$0\"", "{source}"});
  ASSERT_EQ(end.status, 0) << end.messages << end.why;
  EXPECT_EQ(kit_testing::ReadBytes("kelpa"), script);
}

TEST_F(Compile, MessagesAreBothStreamsInTheirOrderAndOfAFloodItsTwoEndsAreKept) {
  kit_testing::WriteBytes("kelpa.c", "");
  // The script never uses {program}; the word is there so that the command counts as one that
  // makes a program.
  const CompileEnd together =
      Run({}, "kelpa.c", "kelpa",
          {"sh", "-c", "echo one; echo two >&2; echo three; exit 3", "{program}"});
  EXPECT_EQ(together.status, kNotCompiled);
  EXPECT_EQ(together.messages, "one\ntwo\nthree\n");
  EXPECT_EQ(together.why, "timing_runner: not compiled: exit 3\n");
  EXPECT_FALSE(kit_testing::FileExists("kelpa"));

  // 100000 lines of "nnnnn\n": far more than is kept.
  const CompileEnd flood =
      Run({}, "kelpa.c", "kelpa", {"sh", "-c", "seq -w 0 99999 >&2; exit 1", "{program}"});
  EXPECT_EQ(flood.status, kNotCompiled);
  // The first lines (the first errors) and the last (why it stopped), whole lines only, and
  // where the rest was, told.
  EXPECT_TRUE(flood.messages.starts_with("00000\n00001\n")) << flood.messages.substr(0, 80);
  EXPECT_TRUE(flood.messages.ends_with("99998\n99999\n"));
  // Every line is 6 bytes, so line ends stand at offsets 5, 11, 17 and so on. A cut at a line end
  // therefore leaves 5 when divided by 6.
  const std::size_t cut = flood.messages.find("\n[... ");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(cut % 6, 5u) << "the head ends at a line end";
  // The text sought is 14 bytes long, so what follows it is the kept tail, which must be a
  // multiple of 6 bytes to hold whole lines only.
  const std::size_t after = flood.messages.find("are kept ...]\n", cut);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ((flood.messages.size() - after - 14) % 6, 0u) << "the tail starts a line";
  // The 100 bytes leave room for the notice between head and tail.
  EXPECT_LE(flood.messages.size(), kCompileHeadBytes + kCompileTailBytes + 100);
}

TEST_F(Compile, WhatACompileCannotReachOrDoFailsIt) {
  kit_testing::WriteBytes("secret", "the jury's answer\n");
  kit_testing::WriteBytes("host.c", "#include \"/etc/hostname\"\nint main(void) {}\n");
  kit_testing::WriteBytes("jury.c", "#include \"" + Absolute("secret") + "\"\nint main(void) {}\n");
  kit_testing::WriteBytes("up.c", "#include \"../secret\"\nint main(void) {}\n");
  kit_testing::WriteBytes("kelpa.c", "int main(void) {}\n");
  struct Case {
    std::vector<std::string> options;
    const char* source;
    std::vector<std::string> command;
    const char* why;  // the end of the line on standard error
  };
  // First come files out of the box's reach, by include and by cp. Then come compilers that exit
  // with 0 but leave nothing, or a symbolic link, which is not accepted as a program. Last come
  // the limits: the busy loop uses up CPU time, while sleep uses almost none and only the wall
  // clock can stop it.
  const Case cases[] = {
      {{}, "host.c", {"gcc", "-o", "{program}", "{source}"}, "exit 1\n"},
      {{}, "jury.c", {"gcc", "-o", "{program}", "{source}"}, "exit 1\n"},
      {{}, "up.c", {"gcc", "-o", "{program}", "{source}"}, "exit 1\n"},
      {{}, "kelpa.c", {"cp", Absolute("secret"), "{program}"}, "exit 1\n"},
      {{}, "kelpa.c", {"true", "{program}"}, "the compiler left no plain file kelpa\n"},
      {{},
       "kelpa.c",
       {"ln", "-s", "/etc/passwd", "{program}"},
       "the compiler left no plain file kelpa\n"},
      {{"--cpu=3"}, "kelpa.c", {"sh", "-c", "while :; do :; done", "{program}"}, "time limit"},
      {{"--wall=3"}, "kelpa.c", {"sh", "-c", "sleep 10", "{program}"}, "wall limit"},
      {{"--output=1"},
       "kelpa.c",
       {"sh", "-c", "head -c 2000000 /dev/zero >\"$0\"", "{program}"},
       "output limit"},
  };
  for (const Case& c : cases) {
    const CompileEnd end = Run(c.options, c.source, "kelpa", c.command);
    EXPECT_EQ(end.status, kNotCompiled) << c.source << " " << c.command[0] << ": " << end.why;
    EXPECT_TRUE(end.why.starts_with("timing_runner: not compiled: ")) << end.why;
    // The text may stand anywhere in the line, so "time limit" matches whatever follows it.
    EXPECT_NE(end.why.find(c.why), std::string::npos) << c.command[0] << ": " << end.why;
    // Holds for the output case too, where the command had begun writing the program before it was
    // stopped.
    EXPECT_FALSE(kit_testing::FileExists("kelpa")) << c.source << " " << c.command[0];
  }
}

TEST_F(Compile, ABoundFileIsVisibleReadOnlyAndNothingElseOfTheHost) {
  kit_testing::WriteBytes("compiler.cfg", "units here\n");
  kit_testing::WriteBytes("kelpa.c", "");
  // Here $0 is the configuration file and $1 the program. The script succeeds only if the copy
  // works and the append is then refused, so status 0 proves both reading and write protection.
  const std::vector<std::string> copy = {"sh", "-c",
                                         "cp \"$0\" \"$1\" && ! echo x >>\"$0\" 2>/dev/null",
                                         Absolute("compiler.cfg"), "{program}"};
  const CompileEnd bound = Run({"--bind=" + Absolute("compiler.cfg")}, "kelpa.c", "kelpa", copy);
  ASSERT_EQ(bound.status, 0) << bound.messages << bound.why;
  EXPECT_EQ(kit_testing::ReadBytes("kelpa"), "units here\n");
  EXPECT_EQ(kit_testing::ReadBytes("compiler.cfg"), "units here\n");
  fs::remove("kelpa");
  // The same command without --bind fails at the copy, so it was the option that made the file
  // visible.
  EXPECT_EQ(Run({}, "kelpa.c", "kelpa", copy).status, kNotCompiled);
}

TEST_F(Compile, MistakesInTheCommandLineAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    const char* names;
  };
  // Source and program may not share a name, since both are placed in /box/work.
  const Case cases[] = {
      {{"kelpa.c"}, "missing PROGRAM"},
      {{"kelpa.c", "kelpa"}, "missing COMMAND"},
      {{"kelpa.c", "kelpa.c", "gcc"}, "names of their own"},
      {{"--bind=etc/x", "kelpa.c", "kelpa", "gcc"}, "absolute"},
      {{"--cpu=0", "kelpa.c", "kelpa", "gcc"}, "cpu"},
      {{"--bogus", "kelpa.c", "kelpa", "gcc"}, "--bogus"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TIMING_RUNNER, "--compile"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    // No test file kelpa.c is written here, so a missing source must not hide the mistake in the
    // command line.
    const kit_testing::ChildRun run =
        kit_testing::RunChild(argv, directory_.path(), Absolute("out"), {}, Absolute("err"));
    EXPECT_EQ(run.status, kUsageError) << c.names;
    EXPECT_NE(kit_testing::ReadBytes("err").find(c.names), std::string::npos)
        << kit_testing::ReadBytes("err");
  }
}

}  // namespace
}  // namespace runner
