// bench_plain_runner TASK TESTDIR COUNT PROGRAM [ARG...]: the least that a timing runner does.
// For each test d it copies TESTDIR/TASKd.BE to the input name (the task in lower case, ".be"),
// forks, executes PROGRAM and waits for it, moves the answer (".ki") to TASKd.KI when there is
// one, and writes the 8-byte stopwatch record TASKd.STP: no box, no limit, no watching.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "stopwatch/stopwatch_record.h"
#include "test_files/test_files.h"
#include "version/kit_version.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
using test_files::kTestDigits;
constexpr int kCannotExecute = 127;  // as shells report it
constexpr std::int64_t kMicrosecondsPerTenth = 100'000;
constexpr const char* kUsage = "usage: bench_plain_runner TASK TESTDIR COUNT PROGRAM [ARG...]\n";

bool CopyWhole(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY);
  if (source < 0) return false;
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (target < 0) {
    ::close(source);
    return false;
  }
  static char block[kBlockBytes];
  ssize_t got;
  bool written = true;
  while (written && (got = ::read(source, block, sizeof block)) != 0) {
    if (got < 0) {
      written = errno == EINTR;
      continue;
    }
    written = ::write(target, block, static_cast<std::size_t>(got)) == got;
  }
  ::close(source);
  return ::close(target) == 0 && written;
}

// The record's bytes as the runner writes them, with one plain write.
bool WriteRecord(const std::string& name, std::int32_t tenths, std::int32_t marker) {
  const std::string bytes = stopwatch::RecordBytes({tenths, marker});
  const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (handle < 0) return false;
  const bool written =
      ::write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(handle) == 0 && written;
}

std::int64_t Microseconds(const timeval& time) {
  return std::int64_t{time.tv_sec} * 1'000'000 + time.tv_usec;
}

// Runs the program to its end; false when it could not be forked or waited for.
bool RunProgram(char** command, std::int32_t& tenths, std::int32_t& marker) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::execv(command[0], command);
    ::_exit(kCannotExecute);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return false;
  }
  tenths = static_cast<std::int32_t>((Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime)) /
                                     kMicrosecondsPerTenth);
  marker =
      WIFEXITED(status) ? WEXITSTATUS(status) : stopwatch::kSignalMarkerBase + WTERMSIG(status);
  return true;
}

bool RunTest(const std::string& task, const std::string& test_directory, char digit,
             char** command) {
  std::string stem = task;
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string test = task + digit;
  if (!CopyWhole(test_directory + "/" + test + ".BE", stem + ".be")) return false;
  std::int32_t tenths = 0;
  std::int32_t marker = 0;
  if (!RunProgram(command, tenths, marker)) return false;
  if (::rename((stem + ".ki").c_str(), (test + ".KI").c_str()) != 0 && errno != ENOENT) {
    return false;
  }
  return WriteRecord(test + ".STP", tenths, marker);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts(version::VersionLine("bench_plain_runner").c_str());
    return 0;
  }
  char* end = nullptr;
  const long count = argc >= 5 ? std::strtol(argv[3], &end, 10) : -1;
  if (argc < 5 || end == argv[3] || *end != '\0' || count < 0 ||
      count > static_cast<long>(kTestDigits.size())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (long test = 0; test < count; ++test) {
    if (!RunTest(argv[1], argv[2], kTestDigits[static_cast<std::size_t>(test)], argv + 4)) {
      std::fprintf(stderr, "bench_plain_runner: test %ld: %s\n", test + 1, std::strerror(errno));
      return 1;
    }
  }
  return 0;
}
