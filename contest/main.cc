// contest_runner CONTEST.toml [OPTION...]: runs a whole contest, every contestant's program on
// every test of every task, in parallel boxes, resumable, and writes the standings.
#include <unistd.h>

#include <cstdio>

#include "contest/contest_run.h"
#include "textio/host.h"

int main(int argc, char** argv) {
  textio::StartHost();
  const auto parsed = contest::ParseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const auto host = contest::MakePosixProcessHost();
  return contest::RunContest(std::get<contest::Options>(parsed), *host, stdout, stderr,
                             ::isatty(STDERR_FILENO) == 1);
}
